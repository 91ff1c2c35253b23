#pragma once
// A room that holds a mid-level or end-of-level boss. Showing it holds gameplay back; after the
// transition the camera swings to the first registered enemy, lets it play its introduction and
// swings back, and only then are the enemies released and the player can move.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Sequence.h"
#include "math/Types.h"
#include "session/LevelRoom.h"

class IEnemy;

class BossRoom : public LevelRoom {
public:
    static void Describe(engine::TypeBuilder<BossRoom>& t);
    std::string_view TypeName() const override { return "BossRoom"; }

    // The field of view of the first introduction's close-up, as a fraction of the one before it.
    static constexpr float kFirstIntroZoom = 0.8f;

    bool midRoom = false;
    bool endRoom = false;

    void Show() override;
    engine::Sequence WaitForIntro();
    engine::Sequence FeatureEnemy(IEnemy* enemy, bool first);
    // Swings the rig back to `cameraEndPos` and the camera's field of view back to `endFov`.
    engine::Sequence Return(engine::Vec3 cameraEndPos, float endFov);

private:
    std::vector<IEnemy*> released_; // the enemies being released, sized as the room is shown
};
