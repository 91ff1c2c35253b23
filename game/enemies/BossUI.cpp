#include "enemies/BossUI.h"

#include "core/GameObject.h"

void BossUI::OnCreate() {
    EnemyUI::OnCreate();
    instance_ = engine::Handle<BossUI>(this);
    SetShown(false);
}

void BossUI::DoIntro() {
    SetShown(true);
    EnemyUI::DoIntro();
}

void BossUI::FinishIntro() {
    SetShown(true);
    EnemyUI::FinishIntro();
}

// The canvas stays active so the bar can be reached and fed while hidden; its children are what
// draws.
void BossUI::SetShown(bool shown) {
    shown_ = shown;
    engine::GameObject& self = gameObject();
    for (size_t i = 0; i < self.childCount(); ++i)
        self.child(i)->SetActive(shown);
}
