/*
 * Turns experience points into a bar that fills smoothly and a level number. UpdateXp sets
 * targetFill; OnFrame then moves smoothFill towards it, draws it and rewrites the text when
 * ShownLevel changes.
 */
#include "progression/XpBar.h"

#include <algorithm>

#include <fmt/format.h>

#include "animation/AnimationController.h"
#include "core/Time.h"
#include "progression/PerkManager.h"
#include "services/Util.h"
#include "ui/Image.h"
#include "ui/Text.h"

void XpBar::Describe(engine::TypeBuilder<XpBar>& t) {
    DescribeSingleton(t);
    t.Field("fillImg", &XpBar::fillImg);
    t.Field("anim", &XpBar::anim);
    t.Field("level", &XpBar::level);
}

void XpBar::UpdateXp(int32_t xp, int32_t curLevelXp, int32_t nextLevelXp) {
    // Equal thresholds would divide by zero, so they give an empty bar. 150 points between 100 and
    // 200 give 0.5.
    targetFill = curLevelXp == nextLevelXp
                     ? 0.0f
                     : std::clamp(static_cast<float>(xp - curLevelXp) / static_cast<float>(nextLevelXp - curLevelXp),
                                  0.0f, 1.0f);
    Util::LogFormat("Update {0}, {1}, {2}, {3}", xp, curLevelXp, nextLevelXp, targetFill);
    if (targetFill >= 1)
        if (engine::AnimationController* a = anim.Get()) a->SetTrigger("LevelUp");
}

int32_t XpBar::ShownLevel() const {
    const PerkManager* pm = PerkManager::Instance();
    const int32_t idx = pm ? pm->curLevelIdx : -1;
    return idx + 1 + (targetFill >= 1 ? 1 : 0);
}

void XpBar::OnFrame() {
    if (smoothFill != targetFill) {
        // A lower target is taken at once, so the bar does not drain; a rise closes part of the
        // gap, 0.1 of it in a 0.02 s frame.
        if (smoothFill > targetFill) smoothFill = targetFill;
        else smoothFill += (targetFill - smoothFill) * std::clamp(engine::Time::deltaTime() * kFillSpeed, 0.0f, 1.0f);
    }
    // smoothFill starts at -1, below the drawable range, hence the clamp.
    if (engine::Image* img = fillImg.Get()) img->fillAmount = std::clamp(smoothFill, 0.0f, 1.0f);
    const int32_t shown = ShownLevel();
    if (shown != levelShown_)
        if (engine::Text* t = level.Get()) {
            t->SetText(fmt::format("{0}", shown));
            levelShown_ = shown;
        }
}
