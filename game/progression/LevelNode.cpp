/*
 * Draws one map node from the saved progress and turns a pending improvement into a bar animation,
 * sounds and the next unlock. OnCreate settles the level parameters, then OnEnable runs UpdateUI,
 * which sets the resting look or the time window of the animation. OnFrame plays that window, and
 * at its end records the passed level, calls UnlockLevel on the next node and clears the pending
 * improvement. IGameData holds the progress all nodes share, and the static firstSliderGo is
 * shared as well.
 */
#include "progression/LevelNode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/SoundManager.h"
#include "math/MathUtil.h"
#include "progression/IGameData.h"
#include "progression/WorldMapCharacter.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "services/Util.h"
#include "session/LevelCatalog.h"
#include "ui/MenuType.h"
#include "ui/MenusController.h"
#include "ui/ProgramAnim.h"
#include "ui/Text.h"

namespace {
constexpr engine::Color kWhite{1, 1, 1, 1};
void Play(engine::ParticleSystem* ps) {
    if (ps) ps->Play();
}

// The level catalog of the current content, read once per content folder.
const LevelParameters* CatalogLevel(int nodeID) {
    static std::filesystem::path loadedFrom;
    static std::vector<LevelParameters> levels;
    engine::TemplateLibrary* lib = engine::TemplateLibrary::Current();
    if (!lib) return nullptr;
    // Set before loading, so a catalog that fails to load is logged once and not tried again until
    // the content root changes.
    if (loadedFrom != lib->contentRoot()) {
        loadedFrom = lib->contentRoot();
        levels.clear();
        std::string error;
        if (!LevelCatalog::Load(lib->contentRoot(), lib->registry(), levels, error)) engine::Log::Error(error);
    }
    return LevelCatalog::Find(levels, nodeID);
}
} // namespace

void LevelNode::Describe(engine::TypeBuilder<LevelNode>& t) {
    // The content key nodeID fills nodeId, while the nodeID() accessor reads level.nodeID;
    // OnCreate brings the two together.
    t.Field("nodeID", &LevelNode::nodeId);
    t.Field("level", &LevelNode::level);
    t.Field("bossNode", &LevelNode::bossNode);
    t.Field("nextNode", &LevelNode::nextNode);
    t.Field("progressSlider", &LevelNode::progressSlider);
    t.Field("sliderMinScale", &LevelNode::sliderMinScale);
    t.Field("sliderMaxScale", &LevelNode::sliderMaxScale);
    t.Field("button", &LevelNode::button);
    t.Field("newBestAnim", &LevelNode::newBestAnim);
    t.Field("textPercent", &LevelNode::textPercent);
    t.Field("textLevelNum", &LevelNode::textLevelNum);
    t.Field("sliderDuration", &LevelNode::sliderDuration);
    t.Field("sliderWaitTime", &LevelNode::sliderWaitTime);
    t.Field("buttonTrans", &LevelNode::buttonTrans);
    t.Field("depressedButtonY", &LevelNode::depressedButtonY);
    t.Field("pressTime", &LevelNode::pressTime);
    t.Field("darkButtonMat", &LevelNode::darkButtonMat);
    t.Field("originalMat", &LevelNode::originalMat);
    t.Field("characterSpot", &LevelNode::characterSpot);
    t.Field("newBestSound", &LevelNode::newBestSound);
    t.Field("unlockedLevelSound", &LevelNode::unlockedLevelSound);
    t.Field("activeButtonParticles", &LevelNode::activeButtonParticles);
    t.Field("newLevelParticles", &LevelNode::newLevelParticles);
    t.Field("holoIn", &LevelNode::holoIn);
    t.Field("holoOut", &LevelNode::holoOut);
}

void LevelNode::OnCreate() {
    // A node names its level by id; the parameters come from the catalog unless the node sets them.
    if (level.nodeID < 0) {
        level.nodeID = nodeId;
        // A boss node skips the lookup and keeps default parameters with just its id, as does a
        // node the catalog does not know.
        if (const LevelParameters* p = bossNode ? nullptr : CatalogLevel(level.nodeID)) level = *p;
    } else {
        levelFromContent = true;
    }
    if (textPercent) percentScale = textPercent->transform().localScale();
}

void LevelNode::OnEnable() { UpdateUI(); }

// Ids count from 0: with a highest level of 3, nodes 0 to 3 are playable and node 4 is locked.
bool LevelNode::IsPlayable() const { return IGameData::Current().GetHighestLevel() >= level.nodeID && !bossNode; }

// Does not exclude the boss node, so callers that must leave it out test bossNode themselves.
bool LevelNode::IsHighestPlayableLevel() const { return IGameData::Current().GetHighestLevel() == level.nodeID; }

// The same condition starts the animation in UpdateUI and drives it in OnFrame; the three must
// change together.
bool LevelNode::Animating() const {
    return !bossNode && IsHighestPlayableLevel() && (IGameData::Current().ValidPriorProgress() || firstSliderGo);
}

void LevelNode::SetButtonHeight(float y) {
    if (engine::GameObject* b = buttonTrans.Get()) {
        engine::Vec3 p = b->transform().localPosition();
        p.y = y;
        b->transform().SetLocalPosition(p);
    }
}

void LevelNode::ShowProgress(float p) {
    UpdateProgressSlider(p);
    SetPercentText(p);
}

void LevelNode::UpdateUI() {
    IGameData& data = IGameData::Current();
    // A boss node has no progress to show, so it stays pressed down, without a number, and ends
    // here.
    if (bossNode) {
        if (engine::Text* t = textLevelNum.Get()) t->gameObject().SetActive(false);
        SetButtonHeight(depressedButtonY);
        if (ProgramAnim* a = holoIn.Get()) a->DoInAnim();
        return;
    }
    m_progress = data.GetNodeProgress(level.nodeID);
    const bool highest = IsHighestPlayableLevel();
    if (highest && (data.ValidPriorProgress() || firstSliderGo)) {
        // The first showing fills the bar from 0 even when an older best is pending.
        m_priorProgress = firstSliderGo ? 0.0f : data.GetPriorProgress();
        ShowProgress(m_priorProgress);
        const double now = engine::Time::time();
        // With the default wait and duration of 1 s each, a map shown at time 10 moves its bar
        // from 11 to 12.
        timeSliderStart = now + sliderWaitTime;
        timeSliderEnd = now + sliderDuration + sliderWaitTime;
    } else {
        ShowProgress(m_progress);
    }
    // Ids start at 0 but the labels at 1, so node 0 reads "1".
    if (engine::Text* t = textLevelNum.Get()) t->SetText(std::to_string(level.nodeID + 1));
    const bool playable = IsPlayable();
    if (engine::MeshRenderer* r = button.Get()) r->color = playable ? originalMat : darkButtonMat;
    if (engine::Text* t = textLevelNum.Get()) t->color = playable ? kWhite : kLockedNumber;
    SetButtonHeight(playable ? 0.0f : depressedButtonY);
    if (highest) {
        if (WorldMapCharacter* c = WorldMapCharacter::Instance(); c && characterSpot)
            c->MoveToSpotInstantly(characterSpot.Get());
        Play(activeButtonParticles.Get());
    } else if (engine::ParticleSystem* ps = activeButtonParticles.Get()) {
        ps->Stop();
    }
    // Must follow ShowProgress, which switches the label on for any progress above 0; this hides
    // it again on nodes that are not the highest.
    if (engine::Text* t = textPercent.Get()) t->gameObject().SetActive(highest && m_progress > 0);
}

void LevelNode::UpdateProgressSlider(float t) {
    engine::GameObject* bar = progressSlider.Get();
    if (!bar) return;
    engine::Vec3 s = bar->transform().localScale();
    // With a linear curve and the default scales, progress 0.5 gives 0.1 + 0.5 * 1.2 = 0.7, and
    // progress 0 still leaves a stub of 0.1.
    s.z = engine::MathUtil::Lerp(sliderMinScale, sliderMaxScale, IGameData::Current().EvaluateProgressCurve(t));
    bar->transform().SetLocalScale(s);
}

void LevelNode::SetPercentText(float p) {
    engine::Text* t = textPercent.Get();
    if (!t) return;
    if (p > 0) t->gameObject().SetActive(true);
    t->SetText(fmt::format("{} %", Util::CeilPercent(p)));
    // A completed level arms the shrinking in OnFrame, which starts from the size the label has at
    // this moment.
    if (p > kPassedProgress) {
        shrinkPercentTime = engine::Time::time() + kShrinkDelay;
        percentScale = t->transform().localScale();
    }
}

void LevelNode::OnFrame() {
    const double now = engine::Time::time();
    if (shrinkPercentTime > 0)
        if (engine::Text* t = textPercent.Get()) {
            // The label keeps its size while more than 1 s remains, then shrinks over the last
            // second: 2 s left clamps to 0, 0.5 s left gives half size, and 0 s left gives none.
            const float f = engine::MathUtil::Clamp01(1.0f - static_cast<float>(shrinkPercentTime - now));
            t->transform().SetLocalScale(percentScale * (1.0f - f));
        }
    if (bossNode) return;

    IGameData& data = IGameData::Current();
    if (IsHighestPlayableLevel() && (data.ValidPriorProgress() || firstSliderGo)) {
        // During the wait the frame ends here, so the button's colour and height below are not
        // updated either.
        if (now < timeSliderStart) return;
        // The tiny span avoids a division by zero when the duration is set to 0.
        const float span = sliderDuration > 0 ? sliderDuration : 1e-6f;
        // For a 1 s window ending at 12, time 11.25 gives f = 0.25; a bar going from 0.4 to 0.8
        // then shows 0.5.
        const float f = engine::MathUtil::Clamp01(1.0f - static_cast<float>(timeSliderEnd - now) / span);
        ShowProgress(engine::MathUtil::Lerp(m_priorProgress, m_progress, f));
        if (f >= 1) {
            // Only a pending improvement earns a sound or an unlock; a first showing without one
            // just fills the bar.
            if (data.ValidPriorProgress()) {
                if (ProgramAnim* a = newBestAnim.Get()) a->DoInAnim();
                if (m_progress > kPassedProgress) {
                    data.PassedLevel();
                    if (LevelNode* next = nextNode.Get()) next->UnlockLevel();
                    SoundManager::PlaySound2D(unlockedLevelSound, 1.0f);
                    if (engine::ParticleSystem* ps = activeButtonParticles.Get()) ps->Stop();
                } else {
                    SoundManager::PlaySound2D(newBestSound, 1.0f);
                }
            }
            // Clearing comes last because the branch above tests the pending value. If it stayed,
            // the next node, now the highest, would take it for its own and animate.
            data.ClearPriorProgress();
            firstSliderGo = false;
        }
    }

    if (!IsPlayable()) return;
    // Repainted each frame, which also gives a newly unlocked node its playable colours, since
    // UnlockLevel does not set them.
    if (engine::MeshRenderer* r = button.Get()) r->color = focused ? focusedMat : originalMat;
    if (engine::Text* t = textLevelNum.Get()) t->color = kWhite;
    // A press moves from 0 down to depressedButtonY and a release moves back. With the defaults,
    // 0.075 s after a press the button is halfway, at -0.002.
    const float a = pressingButton ? 0.0f : depressedButtonY;
    const float b = pressingButton ? depressedButtonY : 0.0f;
    const float span = pressTime > 0 ? pressTime : 1e-6f;
    SetButtonHeight(engine::MathUtil::Lerp(a, b, static_cast<float>(now - buttonPressTime) / span));
}

// Called by the previous node once it has recorded the passed level, so this only moves the
// character and plays the effects; it stores nothing.
void LevelNode::UnlockLevel() {
    if (WorldMapCharacter* c = WorldMapCharacter::Instance(); c && characterSpot) c->MoveToSpotViaNav(characterSpot.Get());
    if (bossNode) {
        if (ProgramAnim* a = holoOut.Get()) a->DoInAnim();
        StartSequence(FeedbackLater());
    }
    Play(activeButtonParticles.Get());
    Play(newLevelParticles.Get());
}

// Runs as a sequence so that UnlockLevel can go on to the particles while the wait is pending.
engine::Sequence LevelNode::FeedbackLater() {
    co_await engine::Wait::Seconds(kFeedbackDelay);
    ShowFeedBackMenu();
}

// Only notes the direction and the moment; OnFrame works out the height from them, and only on
// playable nodes.
void LevelNode::ButtonDown(bool down) {
    pressingButton = down;
    buttonPressTime = engine::Time::time();
}

void LevelNode::PlayLevel() {
    // Presses on locked and boss nodes end here, whatever the button looks like.
    if (!IsPlayable()) return;
    if (MenusController* menus = MenusController::Instance()) menus->PlayPressed(*this);
}

void LevelNode::ShowFeedBackMenu() {
    if (MenusController* menus = MenusController::Instance()) menus->OpenMenu(MenuType::FEEDBACK);
}
