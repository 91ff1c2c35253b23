#include "progression/PerkSelectionUI.h"

#include <algorithm>

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "effects/SoundManager.h"
#include "progression/PerkManager.h"
#include "render/ParticleSystem.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/InputReceiver.h"
#include "ui/StyleManager.h"
#include "ui/Text.h"

namespace {
constexpr engine::Color kBlack{0, 0, 0, 1};
// Particles a landing effect or a hologram bursts when the panel has none playing continuously.
constexpr int kBurst = 24;

void Play(engine::ParticleSystem* ps) {
    if (!ps) return;
    ps->playing = true;
    if (ps->emissionRate <= 0) ps->Emit(kBurst);
}
} // namespace

void PerkSelectionUI::Describe(engine::TypeBuilder<PerkSelectionUI>& t) {
    DescribeSingleton(t);
    t.Field("texts", &PerkSelectionUI::texts);
    t.Field("canvas", &PerkSelectionUI::canvas);
    t.Field("raycaster", &PerkSelectionUI::raycaster);
    t.Field("canisters", &PerkSelectionUI::canisters);
    t.Field("landingEffects", &PerkSelectionUI::landingEffects);
    t.Field("holograms", &PerkSelectionUI::holograms);
    t.Field("iconParticles", &PerkSelectionUI::iconParticles);
    t.Field("buttons", &PerkSelectionUI::buttons);
    t.Field("anim", &PerkSelectionUI::anim);
    t.Field("landSound", &PerkSelectionUI::landSound);
    t.Field("openSound", &PerkSelectionUI::openSound);
}

void PerkSelectionUI::BindButtons() {
    // Slot i's button picks slot i's perk; bound once, the buttons live as long as the panel.
    if (buttonsBound_) return;
    buttonsBound_ = true;
    const engine::Handle<PerkSelectionUI> self(this);
    for (size_t i = 0; i < buttons.size() && i < 3; ++i) {
        engine::Button* b = buttons[i].Get();
        if (!b) continue;
        b->AddListener([self, i] {
            PerkSelectionUI* ui = self.Get();
            if (!ui) return;
            if (i == 0) ui->SelectPerkA();
            else if (i == 1) ui->SelectPerkB();
            else ui->SelectPerkC();
        });
    }
}

void PerkSelectionUI::OnStart() {
    BindButtons();
    // Hidden when it first becomes active, unless an offer already came in that same frame.
    if (!shown_) Show(false);
}

std::string PerkSelectionUI::Label(E_PERK perk) {
    std::string label(PerkName(perk));
    std::ranges::replace(label, '_', ' ');
    return label;
}

void PerkSelectionUI::PresentPerks(E_PERK a, E_PERK b, E_PERK c) {
    const E_PERK slots[3] = {a, b, c};
    for (size_t i = 0; i < texts.size() && i < 3; ++i)
        if (engine::Text* t = texts[i].Get()) t->SetText(Label(slots[i]));
    perkA = a;
    perkB = b;
    perkC = c;
    Show(true);
    if (engine::AnimationController* a2 = anim.Get()) a2->SetTrigger("Enter");
}

void PerkSelectionUI::Show(bool show) {
    shown_ = show;
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(show);
    if (engine::InputReceiver* r = raycaster.Get()) r->SetEnabled(show);
    for (const auto& canister : canisters)
        if (engine::GameObject* o = canister.Get()) o->SetActive(show);
    if (show) SoundManager::PlaySound2D(landSound, 1.0f);
}

void PerkSelectionUI::SelectPerk(E_PERK perk) {
    if (PerkManager* pm = PerkManager::Instance()) pm->ChoosePerk(perk);
}

void PerkSelectionUI::PlaySelectSound() { SoundManager::PlaySound2D(openSound, 1.0f); }

void PerkSelectionUI::PlayLandingEffect(int perkNum) {
    if (perkNum < 0 || static_cast<size_t>(perkNum) >= landingEffects.size()) return;
    Play(landingEffects[static_cast<size_t>(perkNum)].Get());
}

void PerkSelectionUI::PlayHolograms() {
    const PerkManager* pm = PerkManager::Instance();
    const StyleManager* style = StyleManager::Instance();
    const E_PERK slots[3] = {perkA, perkB, perkC};
    for (size_t slot = 0; slot < 3; ++slot) {
        const E_PERK perk = slots[slot];
        engine::Color color = kBlack;
        if (perk != E_PERK::COUNT && style) color = style->TierColor(pm ? pm->NextPerkLevel(perk) : 0);
        for (size_t k = slot * 2; k < slot * 2 + 2 && k < iconParticles.size(); ++k)
            if (engine::ParticleSystem* ps = iconParticles[k].Get()) ps->startColor = color;
        iconFrame[slot] = static_cast<float>(static_cast<int32_t>(perk)) / kIconCells;
    }
    for (const auto& h : holograms)
        Play(h.Get());
}

bool PerkSelectionUI::OnAnimationEvent(const engine::AnimEventDef& event) {
    if (event.function == "PlaySelectSound") PlaySelectSound();
    else if (event.function == "PlayLandingEffect") PlayLandingEffect(event.intParameter);
    else if (event.function == "PlayHolograms") PlayHolograms();
    else return false;
    return true;
}
