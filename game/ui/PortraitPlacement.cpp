/*
 * Does for transforms what PortraitLayout does for interface rectangles: a change between tall and
 * wide captures the authored local placement once, then writes either the portrait or the authored
 * one to each living target.
 */
#include "ui/PortraitPlacement.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "input/Input.h"
#include "math/Rotation.h"

void PortraitPlacement::OnEnable() { Arrange(engine::Input::screenSize()); }

void PortraitPlacement::OnFrame() { Arrange(engine::Input::screenSize()); }

void PortraitPlacement::Arrange(engine::Vec2 screen) {
    const bool tall = screen.y > screen.x;
    // Between turns nothing is written, so other code may move these objects without being
    // overruled each frame.
    if (tall == portrait_) return;
    if (authored_.size() != parts.size()) {
        // First turn upright: remember every object's own place (the map starts wide).
        authored_.assign(parts.size(), Authored{});
        for (size_t i = 0; i < parts.size(); ++i)
            if (const engine::GameObject* o = parts[i].target.Get()) {
                const engine::Transform& t = o->transform();
                authored_[i] = {t.localPosition(), t.localRotation(), t.localScale()};
            }
    }
    portrait_ = tall;
    for (size_t i = 0; i < parts.size(); ++i) {
        engine::GameObject* o = parts[i].target.Get();
        if (!o) continue;
        const Part& p = parts[i];
        const Authored& a = authored_[i];
        engine::Transform& t = o->transform();
        t.SetLocalPosition(tall ? p.position : a.position);
        t.SetLocalRotation(tall ? engine::Rotation::Euler(p.eulerAngles) : a.rotation);
        // Only a scale of zero on all three axes means keep: an authored 1.5 stays 1.5, while (0,
        // 2, 2) is applied as given.
        t.SetLocalScale(tall && p.scale != engine::Vec3(0.0f) ? p.scale : a.scale);
    }
}
