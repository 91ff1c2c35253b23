#pragma once
// A cover object: its direct children are points where an enemy can hide from the player behind the
// piece. Enabled pieces are listed in activeCoverPieces, so pieces of hidden rooms are not offered.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "math/Types.h"

namespace engine {
class Transform;
}

class CoverPiece : public engine::Component {
public:
    // An enemy is using this piece.
    bool isClaimed = false;

    // Every enabled cover piece, in the order they were enabled.
    static inline std::vector<CoverPiece*> activeCoverPieces;

    static void Describe(engine::TypeBuilder<CoverPiece>& t);
    std::string_view TypeName() const override { return "CoverPiece"; }

    void Claim() { isClaimed = true; }
    void Release() { isClaimed = false; }

    // The nearest free cover point to the coveree, within range (units) of it, whose piece stands
    // between the point and the opponent (under 90 degrees); only the two positions are used. False,
    // with coverPoint zero and coverPiece null, when none is usable.
    static bool GetBestCoverPoint(const engine::Transform* coveree, const engine::Transform* opponent, float range,
                                  engine::Vec3& coverPoint, CoverPiece*& coverPiece);

protected:
    void OnEnable() override;
    void OnDisable() override;
};
