#pragma once
// A screen outside the action: a canvas that fades and animates in and out and takes input only
// once it has finished opening.
//
// Opening enables the canvas (and objectsToDisableOnClose), fades the groups in, sets "open" = 1 on
// the animated objects, starts the slide-ins, and after transitionTime turns input on (isOpen).
// Closing turns input off at once, fades out, sets "open" = 0, and after transitionTime disables
// the canvas. Menus keep time by interface time, so the pause menu works while the game stands
// still; an open or close that has not completed is cancelled by the opposite one.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "animation/AnimationController.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/InputReceiver.h"
#include "ui/ProgramAnim.h"


class Menu : public engine::Component {
public:
    template <typename T> static void DescribeMenu(engine::TypeBuilder<T>& t) {
        t.Field("objectsToDisableOnClose", &Menu::objectsToDisableOnClose);
        t.Field("fadeObjects", &Menu::fadeObjects);
        t.Field("animObjects", &Menu::animObjects);
        t.Field("progAnimObjects", &Menu::progAnimObjects);
        t.Field("transitionTime", &Menu::transitionTime);
    }
    static void Describe(engine::TypeBuilder<Menu>& t) { DescribeMenu(t); }
    std::string_view TypeName() const override { return "Menu"; }
    bool RunsWhilePaused() const override { return true; }

    std::vector<engine::Handle<engine::GameObject>> objectsToDisableOnClose;
    std::vector<engine::Handle<engine::CanvasGroup>> fadeObjects;
    std::vector<engine::Handle<engine::AnimationController>> animObjects;
    std::vector<engine::Handle<ProgramAnim>> progAnimObjects;
    engine::Handle<engine::Canvas> canvas;                      // taken at creation
    std::vector<engine::Handle<engine::InputReceiver>> graphicRaycasters; // taken at creation
    bool fadeOut = false;
    float transitionTime = 0.5f; // seconds: fade duration and delay of the open/close completion
    bool isOpen = false;         // finished opening; takes input

    virtual void OpenMenu();
    virtual void CloseMenu();
    virtual void UpdateUI() {}

    void EnableCanvas(bool enable);
    bool canvasEnabled() const;
    void GraphicsRaycasterEnable(bool enable);
    void DoInstantFadeOut();
    void DoInOutAnims(bool inAnim);
    void DoSlideIns();
    void DoFadeIn() { fadeOut = false; }
    void DoFadeOut() { fadeOut = true; }
    // Whether an open or a close is still on its way.
    bool opening() const { return openAt_ >= 0; }
    bool closing() const { return closeAt_ >= 0; }

protected:
    void OnCreate() final;
    void OnFrame() final;
    // Subclass hooks: after the base set-up at creation, and every frame after the base update.
    virtual void OnMenuCreate() {}
    virtual void OnMenuFrame() {}

private:
    double openAt_ = -1, closeAt_ = -1; // interface time of the pending completion; -1: none
};
