#pragma once
// The panel of an interior door: it slides by `openOffset` (in its parent's space) while the door
// above it in the hierarchy stands open, and back when the door closes.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"

class InteriorDoor;

class SlidingDoorPanel : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SlidingDoorPanel>& t);
    std::string_view TypeName() const override { return "SlidingDoorPanel"; }

    engine::Vec3 openOffset{0, 0, 1}; // units, parent space: where the open panel rests from the closed one
    float slideSpeed = 4.0f;          // units per game second

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Handle<InteriorDoor> door_;
    engine::Vec3 closed_{0};
};
