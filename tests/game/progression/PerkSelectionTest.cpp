/*
 * Plays the perk choice panel through whole offers and checks what the player would see and what
 * the perk manager records. Scripted fingers and keys enter through the input system, reach the
 * panel as the world steps, and a pick comes out in the manager's chosenInOrder. An offer starts
 * either from DoPerkSelect, once enough perk XP is in, or from PresentPerks with the three slots
 * named directly. A pick must close the panel as well as add to the manager's list, so the tests
 * read both sides.
 */
#include <gtest/gtest.h>

#include "ProgressionWorld.h"
#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "progression/PerkIconSheet.h"
#include "progression/PerkSelectionUI.h"
#include "render/ParticleSheet.h"
#include "render/ParticleSystem.h"
#include "ui/Canvas.h"
#include "ui/StyleManager.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

namespace progression_test {
namespace {

using engine::Vec2;

// The shipped panel on a 1280 x 720 screen, fed by a scripted touch source.
struct Panel : ::testing::Test, ProgressionWorld {
    // Has to stay declared above input: the lambda below writes this pointer while input is being
    // built, and members are initialised in declaration order. Declared after it, the nullptr here
    // would wipe the pointer out again.
    engine::ScriptedInputSource* script = nullptr;
    engine::InputSystem input{[this] {
        auto s = std::make_unique<engine::ScriptedInputSource>();
        script = s.get();
        return s;
    }()};
    engine::UiSystem ui;
    PerkManager* pm = nullptr;
    PerkSelectionUI* panel = nullptr;
    StyleManager* style = nullptr;

    Panel() {
        world.runtime().AddSystem(&input);
        world.runtime().AddSystem(&ui);
        script->SetScreenSize({1280, 720});
        style = library.Instantiate("Prefabs/SinglePlayer/UI/StyleManager")->GetComponent<StyleManager>();
        // Only two perks are defined, so an offer cannot fill its third slot, which then holds
        // E_PERK::COUNT.
        pm = Perks(R"("perkDefinitions": [{"perk": "FIRE_RATE"}, {"perk": "DUAL_WIELD"}])");
        engine::GameObject* obj = library.Instantiate("Prefabs/SinglePlayer/UI/PerkSelection");
        panel = obj ? obj->GetComponent<PerkSelectionUI>() : nullptr;
        world.Step();
    }
    // The runtime belongs to the ProgressionWorld base and outlives these members, so both systems
    // must leave it before they are destroyed.
    ~Panel() {
        world.runtime().RemoveSystem(&ui);
        world.runtime().RemoveSystem(&input);
    }
    // Press and release get a frame each, so the UI sees the finger down before it sees it gone.
    void Tap(Vec2 at) {
        script->FingerDown(1, at);
        world.Step();
        script->FingerUp(1, at);
        world.Step();
    }
    // Centres of the three slots.
    static constexpr Vec2 kSlot[3] = {{307, 360}, {640, 360}, {973, 360}};
};

TEST_F(Panel, IsHiddenUntilAnOfferAndShowsItsLabels) {
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(panel->canvas->enabled());
    for (const auto& c : panel->canisters) EXPECT_FALSE(c->activeSelf());

    while (pm->perkXP < 10) pm->AddPerkXP(1);
    ASSERT_TRUE(pm->DoPerkSelect());
    // No frame runs after DoPerkSelect, so the panel, its canvas and its canisters must all come
    // on within that call.
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(panel->canvas->enabled());
    for (const auto& c : panel->canisters) EXPECT_TRUE(c->activeSelf());
    std::string labels[3];
    for (int i = 0; i < 3; ++i) labels[i] = panel->texts[static_cast<size_t>(i)]->text;
    // The two real perks may land in either order, so just the first two labels are sorted. FIRE
    // RATE, DUAL WIELD, COUNT becomes DUAL WIELD, FIRE RATE, COUNT, and the empty slot still has
    // to be third.
    std::sort(labels, labels + 2);
    EXPECT_EQ(labels[0], "DUAL WIELD");
    EXPECT_EQ(labels[1], "FIRE RATE");
    EXPECT_EQ(labels[2], "COUNT");
}

TEST_F(Panel, ATouchOnASlotPicksItsPerkAndClosesThePanel) {
    ASSERT_NE(panel, nullptr);
    while (pm->perkXP < 10) pm->AddPerkXP(1);
    ASSERT_TRUE(pm->DoPerkSelect());
    world.Step();
    const E_PERK second = panel->perkB;
    Tap(kSlot[1]);
    EXPECT_EQ(pm->PerkCount(second), 1);
    EXPECT_EQ(pm->chosenInOrder, std::vector<E_PERK>{second});
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(pm->IsSelecting());

    Tap(kSlot[0]); // the closed panel takes no touches
    EXPECT_EQ(pm->chosenInOrder.size(), 1u);
}

TEST_F(Panel, TheEntryAnimationPlaysTheHologramsInTierColours) {
    ASSERT_NE(panel, nullptr);
    // The shipped panel carries no particle systems; a panel given them plays them in its entry.
    const auto system = [&](const char* name) {
        auto* ps = world.Create(name, &panel->gameObject())->AddComponent<engine::ParticleSystem>();
        // Stopped here so that the playing check at the end shows the panel started them.
        ps->playing = false;
        return engine::Handle<engine::ParticleSystem>(ps);
    };
    for (int i = 0; i < 3; ++i) panel->landingEffects.push_back(system("Landing"));
    for (int i = 0; i < 6; ++i) {
        panel->iconParticles.push_back(system("Icon"));
        // The holograms are the same six systems as the icons, two per slot: slot 1 owns entries 2
        // and 3.
        panel->holograms.push_back(panel->iconParticles.back());
    }
    for (int i = 0; i < 6; i += 2) panel->iconParticles[static_cast<size_t>(i)]->sheet = PerkIconSheet::kName;
    // Fire rate already held twice expects tierColor2, dual wield not held expects tierColor1, and
    // the empty slot expects black.
    pm->selectedPerks[E_PERK::FIRE_RATE] = 2;
    panel->PresentPerks(E_PERK::FIRE_RATE, E_PERK::DUAL_WIELD, E_PERK::COUNT);
    int landed[3] = {0, 0, 0};
    for (int frame = 0; frame < 90; ++frame) { // 1.5 s: past every key frame of "Enter"
        world.Step();
        // Keeps the highest count seen, since a landing burst may have died out before the last
        // frame.
        for (size_t i = 0; i < 3; ++i) landed[i] = std::max(landed[i], panel->landingEffects[i]->aliveCount());
    }
    struct Case {
        size_t slot;
        engine::Color color;
        E_PERK perk;
    } cases[] = {{0, style->tierColor2, E_PERK::FIRE_RATE},
                 {1, style->tierColor1, E_PERK::DUAL_WIELD},
                 {2, engine::Color{0, 0, 0, 1}, E_PERK::COUNT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(panel->iconParticles[c.slot * 2]->startColor, c.color);
        EXPECT_EQ(panel->iconParticles[c.slot * 2 + 1]->startColor, c.color);
        EXPECT_FLOAT_EQ(panel->iconFrame[c.slot], static_cast<float>(static_cast<int>(c.perk)) / 35.0f);
        EXPECT_EQ(panel->iconParticles[c.slot * 2]->sheet, PerkIconSheet::kName);
        EXPECT_EQ(panel->iconParticles[c.slot * 2]->sheetFrame, static_cast<int>(c.perk)) << "shows the perk's cell";
        EXPECT_GT(landed[c.slot], 0) << "landing effect played";
    }
    for (const auto& h : panel->holograms) EXPECT_TRUE(h->playing);
}

TEST_F(Panel, ThePerkIconSheetHoldsEachPerksIconInItsCell) {
    ASSERT_NE(panel, nullptr);
    PerkIconSheet::Ensure();
    const engine::ParticleSheets& sheets = engine::ParticleSheets::Shared();
    const engine::ParticleSheets::Sheet* sheet = sheets.Get(sheets.Find(PerkIconSheet::kName));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->frames(), PerkSelectionUI::kIconCells);
    // Covered pixels per cell: every perk (and the empty slot) has an icon, cells past them none.
    const auto covered = [&](int frame) {
        const engine::Vec4 uv = engine::ParticleSheets::FrameUv(*sheet, frame);
        const int w = sheet->image.Width(), h = sheet->image.Height();
        int n = 0;
        // The uv holds two opposite corners as fractions of the image, so multiplying by its size
        // gives the cell's pixel bounds, with the far edge left out.
        for (int y = int(uv.y * h); y < int(uv.w * h); ++y)
            for (int x = int(uv.x * w); x < int(uv.z * w); ++x) n += sheet->image.At(x, y).a > 128;
        return n;
    };
    for (int perk = 0; perk <= static_cast<int>(E_PERK::COUNT); ++perk) EXPECT_GT(covered(perk), 40) << perk;
    EXPECT_EQ(covered(PerkSelectionUI::kIconCells - 1), 0);
    // Two different perks do not share a picture.
    int differ = 0;
    const engine::Vec4 a = engine::ParticleSheets::FrameUv(*sheet, static_cast<int>(E_PERK::FIRE_RATE));
    const engine::Vec4 b = engine::ParticleSheets::FrameUv(*sheet, static_cast<int>(E_PERK::DAMAGE));
    const int w = sheet->image.Width(), h = sheet->image.Height();
    // Both icons are read at the same offset from their own cell's corner, and a pixel counts when
    // one icon covers it and the other does not.
    for (int y = 0; y < PerkIconSheet::kCellPixels - 2; ++y)
        for (int x = 0; x < PerkIconSheet::kCellPixels - 2; ++x)
            differ += (sheet->image.At(int(a.x * w) + x, int(a.y * h) + y).a > 128) !=
                      (sheet->image.At(int(b.x * w) + x, int(b.y * h) + y).a > 128);
    EXPECT_GT(differ, 200);
}

TEST_F(Panel, KeysMoveAVisibleFocusAndPickTheFocusedCard) {
    ASSERT_NE(panel, nullptr);
    while (pm->perkXP < 10) pm->AddPerkXP(1);
    ASSERT_TRUE(pm->DoPerkSelect());
    world.Step(60); // the cards have risen
    input.desktopControls().sticks = false; // as the app has it while a menu is up
    auto press = [&](engine::KeyCode key) {
        script->KeyDown(key);
        world.Step();
        script->KeyUp(key);
        world.Step();
    };
    // -1 means no card has the focus; the presses below then move it 0, 1, 2, 0 and, wrapping
    // backwards, 2.
    EXPECT_EQ(panel->focus, -1);
    press(engine::KeyCode::Tab);
    press(engine::KeyCode::RightArrow);
    press(engine::KeyCode::RightArrow);
    press(engine::KeyCode::Tab); // wraps round to the first
    press(engine::KeyCode::LeftArrow);
    ASSERT_EQ(panel->focus, 2);
    EXPECT_GT(panel->cards[2]->transform().localScale().x, panel->cards[1]->transform().localScale().x);
    // Read before the pick. With two perks defined this is the empty slot's COUNT, and choosing it
    // is still recorded in chosenInOrder.
    const E_PERK third = panel->perkC;
    press(engine::KeyCode::Return);
    EXPECT_EQ(pm->chosenInOrder, std::vector<E_PERK>{third});
    EXPECT_FALSE(panel->IsShown());
    press(engine::KeyCode::Return); // a closed panel takes no keys
    EXPECT_EQ(pm->chosenInOrder.size(), 1u);
}

} // namespace
} // namespace progression_test
