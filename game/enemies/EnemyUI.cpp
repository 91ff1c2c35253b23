/*
 * Fills an enemy's health and shield bars and turns them toward the camera. While doingIntro is
 * set, fill calls are dropped; FinishIntro clears it, and the next call shows the current numbers.
 */
#include "enemies/EnemyUI.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "enemies/EnemyAnimatorShim.h"
#include "math/Rotation.h"
#include "render/CameraComponent.h"
#include "ui/Image.h"

void EnemyUI::OnCreate() {
    mainCamera = engine::Handle<engine::CameraComponent>(engine::CameraComponent::main());
    doingIntro = waitForIntro;
}

void EnemyUI::SetHealthFill(int value, int max) {
    // The last values are not updated during the introduction, so the first call afterwards is not
    // mistaken for a repeat.
    if (doingIntro || (value == lastHealthValue && max == lastMaxHealth)) return;
    if (engine::Image* bar = healthBar.Get())
        bar->fillAmount = max != 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.0f;
    lastHealthValue = value;
    lastMaxHealth = max;
}

void EnemyUI::SetShieldFill(float value, float max) {
    if (doingIntro || (value == lastShieldValue && max == lastMaxShield)) return;
    if (engine::Image* bar = shieldBar.Get()) bar->fillAmount = max != 0 ? value / max : 0.0f;
    lastShieldValue = value;
    lastMaxShield = max;
}

void EnemyUI::SetShieldColor(engine::Color color) {
    if (engine::Image* bar = shieldBar.Get()) bar->color = color;
}

void EnemyUI::HideShields() {
    if (engine::GameObject* obj = shieldObj.Get()) obj->SetActive(false);
}

void EnemyUI::DoIntro() {
    if (EnemyAnimatorShim* animator = introAnimator.Get()) animator->SetTrigger("doIntro");
}

void EnemyUI::FinishIntro() {
    if (EnemyAnimatorShim* animator = introAnimator.Get()) animator->SetEnabled(false);
    doingIntro = false;
}

void EnemyUI::OnLateFrame() {
    if (!FacesCamera()) return;
    engine::CameraComponent* camera = mainCamera.Get();
    // Looked up again when the remembered camera is gone; if there is none, the bar keeps its
    // rotation and the next frame tries again.
    if (!camera) {
        camera = engine::CameraComponent::main();
        mainCamera = engine::Handle<engine::CameraComponent>(camera);
        if (!camera) return;
    }
    const engine::Transform& cam = camera->transform();
    const engine::Vec3 look = transform().position() - cam.position();
    // With the camera at the bar's own position there is no direction to turn to.
    if (glm::length(look) < 1e-5f) return;
    // Using the camera's up vector keeps the bar level on screen when the camera rolls.
    transform().SetRotation(engine::Rotation::LookRotation(look, cam.up()));
}
