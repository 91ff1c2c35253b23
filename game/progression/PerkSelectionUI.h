#pragma once
// The perk choice panel: three slots with labels, buttons, canisters, landing effects and icon
// particles. The panel's entry animation calls PlaySelectSound, PlayLandingEffect and PlayHolograms
// at its key frames (clip events of the same names). The shipped panel is a screen canvas drawn over
// the room, so it carries no particle systems of its own (they would play in the room, under the
// dim layer and the cards): each card shows its perk's icon from the interface atlas instead.
#include <array>
#include <string_view>
#include <vector>

#include "animation/AnimationEventReceiver.h"
#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "progression/E_PERK.h"
#include "services/Singleton.h"

namespace engine {
class AnimationController;
class Button;
class Canvas;
class GameObject;
class Image;
class InputReceiver;
class ParticleSystem;
class Text;
} // namespace engine

class PerkSelectionUI : public Singleton<PerkSelectionUI>, public engine::AnimationEventReceiver {
public:
    static void Describe(engine::TypeBuilder<PerkSelectionUI>& t);
    std::string_view TypeName() const override { return "PerkSelectionUI"; }

    static constexpr int kIconCells = 35; // cells on the icon sheet

    std::vector<engine::Handle<engine::Text>> texts; // one label per slot
    engine::Handle<engine::Canvas> canvas;
    engine::Handle<engine::InputReceiver> raycaster;
    std::vector<engine::Handle<engine::GameObject>> canisters;
    std::vector<engine::Handle<engine::ParticleSystem>> landingEffects; // one per slot
    std::vector<engine::Handle<engine::ParticleSystem>> holograms;
    // Two per slot: slot 0 uses 0 and 1, slot 1 uses 2 and 3, slot 2 uses 4 and 5.
    std::vector<engine::Handle<engine::ParticleSystem>> iconParticles;
    // The slot buttons, bound to SelectPerkA/B/C at creation.
    std::vector<engine::Handle<engine::Button>> buttons;
    engine::Handle<engine::AnimationController> anim; // trigger "Enter"
    // The cards' faces, one per slot (optional): the perk's icon (a sprite of the interface atlas in
    // the perk's tier colour), a one-line description, and its rank ("NEW", "RANK 2").
    std::vector<engine::Handle<engine::Image>> icons;
    std::vector<engine::Handle<engine::Text>> descriptions;
    std::vector<engine::Handle<engine::Text>> ranks;
    // What the perk would change for the local character, a "STAT before → after" per line
    // (PerkPreview), one text per slot (optional).
    std::vector<engine::Handle<engine::Text>> previews;
    // The cards, which rise into place one after another when an offer is presented.
    std::vector<engine::Handle<engine::GameObject>> cards;
    static constexpr float kCardRise = 0.35f;   // game seconds a card takes to settle
    static constexpr float kCardStagger = 0.1f; // game seconds between the cards
    static constexpr float kCardDrop = 60.0f;   // canvas units a card starts below its place
    engine::SoundRef landSound;
    engine::SoundRef openSound;

    E_PERK perkA = E_PERK::COUNT;
    E_PERK perkB = E_PERK::COUNT;
    E_PERK perkC = E_PERK::COUNT;
    // Icon sheet frame of each slot's first icon particle system, [0, 1) (perk number / 35); the
    // system's sheetFrame gets the cell it selects.
    std::array<float, 3> iconFrame{0, 0, 0};

    void PresentPerks(E_PERK a, E_PERK b, E_PERK c);
    void Show(bool show);
    bool IsShown() const { return shown_; }
    // Keys (and the pad) work the panel too: Tab or Right moves the focus to the next card, Left to
    // the previous one, Return or Space picks the focused card. -1 until a key moves it; the focused
    // card stands out larger.
    int focus = -1;
    static constexpr float kFocusScale = 1.1f;
    void MoveFocus(int step);
    void PickFocused();
    void SelectPerkA() { SelectPerk(perkA); }
    void SelectPerkB() { SelectPerk(perkB); }
    void SelectPerkC() { SelectPerk(perkC); }
    void SelectPerk(E_PERK perk);

    // Key-frame actions of the entry animation.
    void PlaySelectSound();
    void PlayLandingEffect(int perkNum); // 0..2
    void PlayHolograms();

    // The label of a perk: its member name with blanks for "_" ("FIRE RATE", "COUNT").
    static std::string Label(E_PERK perk);
    // What a perk does, in one short line.
    static std::string_view Description(E_PERK perk);

    bool OnAnimationEvent(const engine::AnimEventDef& event) override;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void BindButtons();

    bool shown_ = false;
    double presentedAt_ = -1000.0; // game time of the last offer
    bool hidFade_ = false;         // the transition's white-out was set aside for the panel
    bool buttonsBound_ = false;
    // What an offer writes on the cards, composed in storage kept from offer to offer.
    std::array<std::string, 3> previewText_;
    std::string label_, sprite_;
};
