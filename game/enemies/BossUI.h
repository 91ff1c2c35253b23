#pragma once
// The bosses' health bar: one instance in the level's screen canvas, registered class-wide at
// creation. It does not turn toward the camera. It stays out of sight until a boss's introduction
// starts (or, for a boss without one, ends), since every level's interface carries it. A level can
// hold two bosses one after another, so each boss claims the bar afresh with its own name.
#include <string_view>

#include "core/Handle.h"
#include "enemies/EnemyUI.h"
#include "ui/Text.h"

class BossUI : public EnemyUI {
public:
    static void Describe(engine::TypeBuilder<BossUI>& t) {
        DescribeBar(t);
        t.Field("nameText", &BossUI::nameText);
        t.Field("introFillTime", &BossUI::introFillTime);
    }
    std::string_view TypeName() const override { return "BossUI"; }

    engine::Handle<engine::Text> nameText; // the boss's name over the bar; optional
    float introFillTime = 1.5f;            // game seconds the fill takes to rise during the introduction

    // The registered boss bar, or nullptr.
    static BossUI* Instance() { return instance_.Get(); }

    // Makes the bar ready for a new boss: active again (a dead boss switches it off), hidden until
    // the boss's introduction, showing `name`, its last numbers forgotten.
    void Claim(std::string_view name);
    // Shows the bar and lets its fill rise from empty while the introduction lasts.
    void DoIntro() override;
    void FinishIntro() override;
    // Whether the bar is on screen.
    bool IsShown() const { return shown_; }

protected:
    void OnCreate() override;
    void OnFrame() override;
    bool FacesCamera() const override { return false; }

private:
    void SetShown(bool shown);

    static inline engine::Handle<BossUI> instance_;
    bool shown_ = true;
    double introStart_ = -1; // game seconds; < 0 when no introduction is filling the bar
};
