#pragma once
// The end boss's health bar: one instance in the level's screen canvas, registered class-wide at
// creation. It does not turn toward the camera.
#include <string_view>

#include "core/Handle.h"
#include "enemies/EnemyUI.h"

class BossUI : public EnemyUI {
public:
    static void Describe(engine::TypeBuilder<BossUI>& t) { DescribeBar(t); }
    std::string_view TypeName() const override { return "BossUI"; }

    // The registered boss bar, or nullptr.
    static BossUI* Instance() { return instance_.Get(); }

protected:
    void OnCreate() override;
    bool FacesCamera() const override { return false; }

private:
    static inline engine::Handle<BossUI> instance_;
};
