/*
 * Runs a menu's opening and closing as timed transitions. OnCreate gathers the input receivers and
 * leaves the menu closed; OpenMenu and CloseMenu start the animations and set a deadline, and
 * OnFrame moves the fade and finishes the change when the deadline passes. An opening menu is
 * drawn at once but takes input only at the end, while a closing one loses input at once and is
 * drawn until the end. Times are unscaled, so a changed time scale does not affect them.
 */
#include "ui/Menu.h"

#include <algorithm>

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "services/Util.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/InputReceiver.h"
#include "ui/MenuStyle.h"
#include "ui/ProgramAnim.h"

void Menu::OnCreate() {
    MenuStyle::Apply(gameObject());
    if (engine::Canvas* c = gameObject().GetComponent<engine::Canvas>()) canvas = engine::Handle<engine::Canvas>(c);
    std::vector<engine::InputReceiver*> receivers;
    gameObject().GetComponentsInChildren<engine::InputReceiver>(receivers, true);
    graphicRaycasters.clear();
    for (engine::InputReceiver* r : receivers) graphicRaycasters.emplace_back(r);
    GraphicsRaycasterEnable(false);
    EnableCanvas(false);
    DoInstantFadeOut();
    OnMenuCreate();
}

// Despite its name, objectsToDisableOnClose is also switched back on at opening.
void Menu::EnableCanvas(bool enable) {
    Util::LogFormat("EnableCanvas {} for {}", enable, gameObject().name());
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(enable);
    for (auto& o : objectsToDisableOnClose)
        if (engine::GameObject* g = o.Get()) g->SetActive(enable);
}

// A missing canvas counts as disabled, so OnFrame then skips the fade.
bool Menu::canvasEnabled() const {
    const engine::Canvas* c = canvas.Get();
    return c && c->enabled();
}

void Menu::GraphicsRaycasterEnable(bool enable) {
    for (auto& r : graphicRaycasters)
        if (engine::InputReceiver* receiver = r.Get()) receiver->SetEnabled(enable);
}

void Menu::DoInstantFadeOut() {
    for (auto& g : fadeObjects)
        if (engine::CanvasGroup* group = g.Get()) group->alpha = 0;
}

void Menu::DoInOutAnims(bool inAnim) {
    for (auto& a : animObjects)
        if (engine::AnimationController* anim = a.Get()) anim->SetInteger("open", inAnim ? 1 : 0);
}

void Menu::DoSlideIns() {
    for (auto& p : progAnimObjects)
        if (ProgramAnim* anim = p.Get()) anim->DoInAnim();
}

void Menu::OpenMenu() {
    Util::LogFormat("Open menu {}", gameObject().name());
    EnableCanvas(true);
    // Drops a pending close, which would otherwise switch off the canvas of the reopened menu; -1
    // means nothing is pending.
    closeAt_ = -1;
    openAt_ = engine::Time::unscaledTime() + transitionTime;
    DoFadeIn();
    DoInOutAnims(true);
    DoSlideIns();
}

void Menu::CloseMenu() {
    Util::LogFormat("Close menu {}", gameObject().name());
    isOpen = false;
    GraphicsRaycasterEnable(false);
    // Likewise drops a pending opening, or OnFrame would turn input back on during the close.
    openAt_ = -1;
    closeAt_ = engine::Time::unscaledTime() + transitionTime;
    DoFadeOut();
    DoInOutAnims(false);
}

void Menu::OnFrame() {
    const double now = engine::Time::unscaledTime();
    if (openAt_ >= 0 && now >= openAt_) {
        openAt_ = -1;
        isOpen = true;
        GraphicsRaycasterEnable(true);
    }
    if (closeAt_ >= 0 && now >= closeAt_) {
        closeAt_ = -1;
        EnableCanvas(false);
    }
    if (canvasEnabled()) {
        // Alpha change per frame: with a transition of 0.5 s, a 0.02 s frame gives 0.04. The
        // threshold avoids dividing by zero.
        const float step = transitionTime >= 0.001f ? engine::Time::unscaledDeltaTime() / transitionTime : 0.0f;
        for (auto& g : fadeObjects) {
            engine::CanvasGroup* group = g.Get();
            if (!group) continue;
            if (transitionTime < 0.001f) group->alpha = 0;
            else group->alpha = std::clamp(group->alpha + (fadeOut ? -step : step), 0.0f, 1.0f);
        }
    }
    OnMenuFrame();
}
