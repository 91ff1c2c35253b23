#include "enemies/BossUI.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Time.h"
#include "ui/Image.h"
#include "ui/Text.h"

void BossUI::OnCreate() {
    EnemyUI::OnCreate();
    instance_ = engine::Handle<BossUI>(this);
    SetShown(false);
}

void BossUI::Claim(std::string_view name) {
    gameObject().SetActive(true);
    SetShown(false);
    if (engine::GameObject* obj = shieldObj.Get()) obj->SetActive(true);
    if (engine::Text* label = nameText.Get()) label->SetText(name);
    lastHealthValue = lastMaxHealth = -1;
    lastShieldValue = lastMaxShield = -1;
    introStart_ = -1;
    doingIntro = waitForIntro;
}

void BossUI::DoIntro() {
    SetShown(true);
    EnemyUI::DoIntro();
    // The fill rises from empty while the boss shows itself; the body's numbers are held meanwhile.
    doingIntro = true;
    introStart_ = engine::Time::time();
    if (engine::Image* bar = healthBar.Get()) bar->fillAmount = 0;
}

void BossUI::FinishIntro() {
    SetShown(true);
    EnemyUI::FinishIntro();
    introStart_ = -1;
    lastHealthValue = lastMaxHealth = -1; // the next fill call shows the real numbers
    lastShieldValue = lastMaxShield = -1;
}

void BossUI::OnFrame() {
    if (introStart_ < 0) return;
    const double elapsed = engine::Time::time() - introStart_;
    const float f = introFillTime > 0 ? static_cast<float>(std::clamp(elapsed / introFillTime, 0.0, 1.0)) : 1.0f;
    if (engine::Image* bar = healthBar.Get()) bar->fillAmount = f;
}

// The canvas stays active so the bar can be reached and fed while hidden; its children are what
// draws.
void BossUI::SetShown(bool shown) {
    shown_ = shown;
    engine::GameObject& self = gameObject();
    for (size_t i = 0; i < self.childCount(); ++i)
        self.child(i)->SetActive(shown);
}
