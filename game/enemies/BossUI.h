#pragma once
// The end boss's health bar: one instance in the level's screen canvas, registered class-wide at
// creation. It does not turn toward the camera. It stays out of sight until a boss's introduction
// starts (or, for a boss without one, ends), since every level's interface carries it.
#include <string_view>

#include "core/Handle.h"
#include "enemies/EnemyUI.h"

class BossUI : public EnemyUI {
public:
    static void Describe(engine::TypeBuilder<BossUI>& t) { DescribeBar(t); }
    std::string_view TypeName() const override { return "BossUI"; }

    // The registered boss bar, or nullptr.
    static BossUI* Instance() { return instance_.Get(); }

    // Shows the bar, then plays the introduction.
    void DoIntro() override;
    void FinishIntro() override;
    // Whether the bar is on screen.
    bool IsShown() const { return shown_; }

protected:
    void OnCreate() override;
    bool FacesCamera() const override { return false; }

private:
    void SetShown(bool shown);

    static inline engine::Handle<BossUI> instance_;
    bool shown_ = true;
};
