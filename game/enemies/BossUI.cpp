#include "enemies/BossUI.h"

void BossUI::OnCreate() {
    EnemyUI::OnCreate();
    instance_ = engine::Handle<BossUI>(this);
}
