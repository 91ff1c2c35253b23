/*
 * Moves a panel towards its closed or its offset position each frame, whichever the parent door's
 * `opened` flag asks for.
 */
#include "session/SlidingDoorPanel.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "math/MathUtil.h"
#include "session/InteriorDoor.h"

void SlidingDoorPanel::Describe(engine::TypeBuilder<SlidingDoorPanel>& t) {
    t.Field("openOffset", &SlidingDoorPanel::openOffset);
    t.Field("slideSpeed", &SlidingDoorPanel::slideSpeed);
}

void SlidingDoorPanel::OnStart() {
    door_ = engine::Handle<InteriorDoor>(gameObject().GetComponentInParent<InteriorDoor>(true));
    // The position at start counts as closed, so the panel has to be placed shut.
    closed_ = transform().localPosition();
}

void SlidingDoorPanel::OnFrame() {
    const InteriorDoor* door = door_.Get();
    if (!door) return;
    const engine::Vec3 target = door->opened ? closed_ + openOffset : closed_;
    const engine::Vec3 at = transform().localPosition();
    // With slideSpeed 4 and a 0.02 s frame the step is 0.08 units.
    if (at != target)
        transform().SetLocalPosition(engine::MathUtil::MoveTowards(at, target, slideSpeed * engine::Time::deltaTime()));
}
