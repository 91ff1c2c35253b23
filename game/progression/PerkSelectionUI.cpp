/*
 * Shows an offer of three perks on cards and hands the player's pick to PerkManager::ChoosePerk.
 * PresentPerks fills the card faces, stores the slots in perkA to perkC, restarts the card motion
 * and calls Show. While shown_ is set, OnFrame handles the menu keys and moves the cards; button
 * clicks and the confirm key meet in SelectPerk. Picking does not itself hide the panel, which
 * takes a call to Show(false). The entry animation's events come in through OnAnimationEvent and
 * play sounds and particles for the stored slots.
 */
#include "progression/PerkSelectionUI.h"

#include "input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/SoundManager.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/PerkIconSheet.h"
#include "progression/PerkManager.h"
#include "progression/PerkPreview.h"
#include "render/ParticleSystem.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/MenuNavigation.h"
#include "ui/InputReceiver.h"
#include "ui/StyleManager.h"
#include "ui/TransitionFade.h"
#include "ui/Text.h"

namespace {
constexpr engine::Color kBlack{0, 0, 0, 1};
// Particles a landing effect or a hologram bursts when the panel has none playing continuously.
constexpr int kBurst = 24;

// Accepts null, so unset handles can be passed straight in. A system with no continuous emission
// would show nothing merely by playing, so it gets a burst as well.
void Play(engine::ParticleSystem* ps) {
    if (!ps) return;
    ps->playing = true;
    if (ps->emissionRate <= 0) ps->Emit(kBurst);
}
} // namespace

// Lists the references the panel is set up with; the state of an offer, such as perkA, focus and
// iconFrame, is left out.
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
    t.Field("icons", &PerkSelectionUI::icons);
    t.Field("descriptions", &PerkSelectionUI::descriptions);
    t.Field("ranks", &PerkSelectionUI::ranks);
    t.Field("previews", &PerkSelectionUI::previews);
    t.Field("cards", &PerkSelectionUI::cards);
}

void PerkSelectionUI::BindButtons() {
    // Slot i's button picks slot i's perk; bound once, the buttons live as long as the panel.
    if (buttonsBound_) return;
    // Set before the loop, so a button whose handle is null at this moment is skipped for good.
    buttonsBound_ = true;
    // The listeners hold a handle instead of `this`, so a click that comes after the panel is gone
    // finds null and does nothing.
    const engine::Handle<PerkSelectionUI> self(this);
    for (size_t i = 0; i < buttons.size() && i < 3; ++i) {
        engine::Button* b = buttons[i].Get();
        if (!b) continue;
        // SelectPerkA to SelectPerkC read the slot's perk at the time of the click, which is why
        // one binding serves later offers too.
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
    // Room for the longest card texts, so that an offer allocates nothing.
    for (std::string& text : previewText_) text.reserve(512);
    label_.reserve(64);
    sprite_.reserve(64);
    // Previews get more room than the other texts because they can hold a line for each figure
    // that changes.
    for (auto* list : {&texts, &descriptions, &previews, &ranks})
        for (const auto& h : *list)
            if (engine::Text* t = h.Get()) t->text.reserve(list == &previews ? 512 : 128);
    for (const auto& h : icons)
        if (engine::Image* icon = h.Get()) icon->sprite.reserve(64);
    // The icon sheet is painted only for a panel that has icon particles to show it.
    if (!iconParticles.empty()) PerkIconSheet::Ensure();
    // Hidden when it first becomes active, unless an offer already came in that same frame.
    if (!shown_) Show(false);
}

std::string_view PerkSelectionUI::Description(E_PERK perk) {
    // Without a default case the compiler can warn when a new perk has no text here. COUNT, the
    // empty slot, leaves the switch and gets the last line.
    switch (perk) {
    case E_PERK::SHIELD_CAPACITY: return "More shield points";
    case E_PERK::WEAPON_SPREAD: return "Extra shots in a fan";
    case E_PERK::DUAL_WIELD: return "A second gun";
    case E_PERK::FIRE_RATE: return "Shoot faster";
    case E_PERK::HEALTH_CAPACITY: return "More health";
    case E_PERK::DAMAGE: return "Every shot hits harder";
    case E_PERK::SHIELD_REGEN: return "Shields recharge faster";
    case E_PERK::HEALTH_LEECH: return "Kills restore health";
    case E_PERK::RELOAD_SPEED: return "Reload faster";
    case E_PERK::WEAPON_CAPACITY: return "Bigger magazine";
    case E_PERK::MOVEMENT_SPEED: return "Move faster";
    case E_PERK::ENEMY_PIERCING: return "Shots pass through";
    case E_PERK::ENEMY_CHAINING: return "Shots jump to the next";
    case E_PERK::WALL_RICOCHET: return "Shots bounce off walls";
    case E_PERK::WEAPON_BURN: return "Shots set on fire";
    case E_PERK::WEAPON_FREEZE: return "Shots slow enemies";
    case E_PERK::WEAPON_ELECTRIC: return "Shots shock enemies";
    case E_PERK::WEAPON_POISON: return "Shots poison enemies";
    case E_PERK::WEAPON_ENERGY: return "Energy rounds";
    case E_PERK::WEAPON_CHOKE: return "Tighter aim";
    case E_PERK::WEAPON_RANGE: return "Shots reach farther";
    case E_PERK::CRIT_PROBABILITY: return "More critical hits";
    case E_PERK::COUNT: break;
    }
    return "Nothing left to offer";
}

void PerkSelectionUI::MoveFocus(int step) {
    // From -1 a forward step lands on card 0 and a backward one on card 2. Otherwise the focus
    // wraps: from 0 with step -1, -1 % 3 is -1, adding 3 gives 2, and the last % 3 keeps 2. Adding
    // 3 is needed because % keeps the sign in C++.
    focus = focus < 0 ? (step > 0 ? 0 : 2) : ((focus + step) % 3 + 3) % 3;
}

void PerkSelectionUI::PickFocused() {
    const E_PERK slots[3] = {perkA, perkB, perkC};
    // With focus still at -1, confirming does nothing, so a key pressed as the panel opens cannot
    // take a card by accident.
    if (shown_ && focus >= 0 && focus < 3) SelectPerk(slots[focus]);
}

void PerkSelectionUI::OnFrame() {
    if (!shown_) return;
    if (const int step = MenuNavigation::Step(); step != 0) MoveFocus(step);
    if (MenuNavigation::Confirm()) {
        PickFocused();
        // The pick runs through ChoosePerk, which may end the selection and hide the panel within
        // this call. If it presents a new offer instead, presentedAt_ has changed, so the elapsed
        // time below must be read after the pick.
        if (!shown_) return;
    }
    // The cards rise into place one after another, easing out.
    const auto since = static_cast<float>(engine::Time::time() - presentedAt_);
    for (size_t i = 0; i < cards.size(); ++i) {
        engine::GameObject* card = cards[i].Get();
        if (!card) continue;
        // Card 2 starts 0.2 s after the offer and settles at 0.55 s. The clamp holds a card at its
        // start until its turn and at its place afterwards.
        const float u = std::clamp((since - kCardStagger * static_cast<float>(i)) / kCardRise, 0.0f, 1.0f);
        // At u = 0.5 ease is already 0.75, which gives a scale of 0.95 (1.045 when focused) and a
        // drop of 15 units.
        const float ease = 1.0f - (1.0f - u) * (1.0f - u);
        const float s = (0.8f + 0.2f * ease) * (static_cast<int>(i) == focus ? kFocusScale : 1.0f);
        card->transform().SetLocalScale(engine::Vec3(s, s, 1.0f));
        // Overwrites the local position while the panel is shown, so a card rests at its parent's
        // origin; layout offsets belong on the parent.
        card->transform().SetLocalPosition(engine::Vec3(0.0f, -kCardDrop * (1.0f - ease), 0.0f));
    }
}

std::string PerkSelectionUI::Label(E_PERK perk) {
    std::string label(PerkName(perk));
    std::ranges::replace(label, '_', ' ');
    return label;
}

// Slots without a matching text, icon or other widget are skipped, so a panel may carry a part of
// the card faces. The slots are stored before the "Enter" trigger because PlayHolograms, called
// from that animation, reads perkA to perkC.
void PerkSelectionUI::PresentPerks(E_PERK a, E_PERK b, E_PERK c) {
    const E_PERK slots[3] = {a, b, c};
    for (size_t i = 0; i < texts.size() && i < 3; ++i)
        if (engine::Text* t = texts[i].Get()) {
            // The same text as Label gives, built in the kept string to avoid a new allocation; a
            // change to one belongs in the other.
            label_.assign(PerkName(slots[i]));
            std::ranges::replace(label_, '_', ' ');
            t->SetText(label_);
        }
    const PerkManager* pm = PerkManager::Instance();
    const StyleManager* style = StyleManager::Instance();
    for (size_t i = 0; i < 3; ++i) {
        const E_PERK perk = slots[i];
        if (i < icons.size())
            if (engine::Image* icon = icons[i].Get()) {
                // The sprite name keeps the underscores, as in "Perk_FIRE_RATE", unlike the label.
                sprite_.assign("Perk_").append(PerkName(perk));
                icon->SetSprite(sprite_);
                // Grey stays for an empty slot, or when there is no StyleManager to give a tier
                // colour.
                engine::Color tint{0.45f, 0.5f, 0.58f, 1.0f};
                if (perk != E_PERK::COUNT && style) tint = style->TierColor(pm ? pm->NextPerkLevel(perk) : 0);
                icon->color = tint;
            }
        if (i < descriptions.size())
            if (engine::Text* d = descriptions[i].Get()) d->SetText(Description(perk));
        if (i < previews.size())
            if (engine::Text* p = previews[i].Get()) {
                SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer();
                if (me) PerkPreview::WriteFor(*me, perk, previewText_[i]);
                else previewText_[i].clear();
                // Without a local character the text was emptied above, so the card does not show
                // the figures of a previous offer.
                p->SetText(previewText_[i]);
            }
        if (i < ranks.size())
            if (engine::Text* r = ranks[i].Get()) {
                int taken = 0;
                if (pm)
                    if (auto it = pm->selectedPerks.find(perk); it != pm->selectedPerks.end()) taken = it->second;
                r->SetText(perk == E_PERK::COUNT ? std::string() : taken == 0 ? std::string("NEW") : "RANK " + std::to_string(taken + 1));
            }
    }
    perkA = a;
    perkB = b;
    perkC = c;
    presentedAt_ = engine::Time::time();
    // A new offer starts without a focused card, so the focus left from the last pick cannot
    // choose again.
    focus = -1;
    Show(true);
    if (engine::AnimationController* a2 = anim.Get()) a2->SetTrigger("Enter");
}

void PerkSelectionUI::Show(bool show) {
    shown_ = show;
    // The room stays in sight behind the panel (dimmed by the panel's own backdrop): the room
    // transition's white-out steps aside while a choice is up and comes back for the fade out.
    if (TransitionFade* fade = TransitionFade::Instance())
        if (engine::Image* white = fade->img.Get()) {
            // Steps in only when the white image is on and not in the middle of a fade. hidFade_
            // records that this panel switched it off, so hiding restores it only in that case. A
            // second offer finds the image already off and leaves the flag set.
            if (show && white->enabled() && !fade->fading) {
                white->SetEnabled(false);
                hidFade_ = true;
            } else if (!show && hidFade_) {
                white->SetEnabled(true);
                hidFade_ = false;
            }
        }
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(show);
    // Switched together with the canvas, so a hidden panel takes no clicks.
    if (engine::InputReceiver* r = raycaster.Get()) r->SetEnabled(show);
    for (const auto& canister : canisters)
        if (engine::GameObject* o = canister.Get()) o->SetActive(show);
    // Plays on each Show(true), so a follow-up offer sounds again; openSound is left to the
    // animation's PlaySelectSound event.
    if (show) SoundManager::PlaySound2D(landSound, 1.0f);
}

void PerkSelectionUI::SelectPerk(E_PERK perk) {
    // ChoosePerk may call back into this panel before it returns, so callers must recheck shown_
    // afterwards, as OnFrame does. Without a manager the pick is dropped and the panel stays as it
    // is.
    if (PerkManager* pm = PerkManager::Instance()) pm->ChoosePerk(perk);
}

void PerkSelectionUI::PlaySelectSound() { SoundManager::PlaySound2D(openSound, 1.0f); }

void PerkSelectionUI::PlayLandingEffect(int perkNum) {
    // The index comes from the clip event's integer parameter, so one outside the list is ignored.
    if (perkNum < 0 || static_cast<size_t>(perkNum) >= landingEffects.size()) return;
    Play(landingEffects[static_cast<size_t>(perkNum)].Get());
}

// Colours the icon particles by tier and sets their sheet cell, but starts only the systems in
// holograms. A slot that is empty, or has no StyleManager to ask, is coloured black.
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
        // The cast to float comes before the division, as integer division would give 0 for perk
        // numbers below 35.
        iconFrame[slot] = static_cast<float>(static_cast<int32_t>(perk)) / kIconCells;
        // The fraction names the perk's cell of the sheet; the first system of the slot shows it.
        if (slot * 2 < iconParticles.size())
            if (engine::ParticleSystem* ps = iconParticles[slot * 2].Get())
                ps->sheetFrame = static_cast<int>(std::lround(iconFrame[slot] * kIconCells));
    }
    for (const auto& h : holograms)
        Play(h.Get());
}

// Event names must match the clip's exactly. False tells the caller that the event was not one of
// these three.
bool PerkSelectionUI::OnAnimationEvent(const engine::AnimEventDef& event) {
    if (event.function == "PlaySelectSound") PlaySelectSound();
    else if (event.function == "PlayLandingEffect") PlayLandingEffect(event.intParameter);
    else if (event.function == "PlayHolograms") PlayHolograms();
    else return false;
    return true;
}
