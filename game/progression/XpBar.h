#pragma once
// The heads-up experience bar: fills towards the next level's threshold and shows the level number.
// The number counts from the run's level index (-1 at the start, so it reads 0) and steps up as soon
// as the bar is full, before the perk is picked.
#include <cstdint>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "services/Singleton.h"

namespace engine {
class AnimationController;
class Image;
class Text;
} // namespace engine

class XpBar : public Singleton<XpBar> {
public:
    static void Describe(engine::TypeBuilder<XpBar>& t);
    std::string_view TypeName() const override { return "XpBar"; }

    static constexpr float kFillSpeed = 5.0f; // share of the gap closed per second (lerp factor)

    engine::Handle<engine::Image> fillImg;            // fill amount [0, 1] is the bar
    engine::Handle<engine::AnimationController> anim; // trigger "LevelUp"
    engine::Handle<engine::Text> level;
    float smoothFill = -1; // displayed fill, [0, 1] once set
    float targetFill = 0;  // [0, 1]

    // The run's points and the thresholds of the current and the next level.
    void UpdateXp(int32_t xp, int32_t curLevelXp, int32_t nextLevelXp);

    // The number the level text shows now.
    int32_t ShownLevel() const;

protected:
    void OnFrame() override;

private:
    int32_t levelShown_ = -1000; // the number last written to the text
};
