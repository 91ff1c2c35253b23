// The shipped interface laid out at the phone and tablet shapes we support: no two texts of one
// screen share any space, every text fits its box and the screen, and the sticks stay on screen
// and clear of each other wherever the fingers land.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShippedInterface.h"
#include "core/GameObject.h"
#include "input/Input.h"
#include "input/InputState.h"
#include "input/Touch.h"
#include "player/InputManager.h"
#include "progression/IGameData.h"
#include "progression/MemoryGameData.h"
#include "progression/LevelNode.h"
#include "progression/PerkSelectionUI.h"
#include "session/StageNumText.h"
#include "render/CameraComponent.h"
#include "render/FontAtlas.h"
#include "services/AnalyticsConsent.h"
#include "services/AnalyticsConsentPrompt.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsQueue.h"
#include "store/PreferenceStore.h"
#include "ui/AnalyticsSwitch.h"
#include "ui/Menus.h"
#include "ui/PortraitLayout.h"
#include "ui/ResumePrompt.h"
#include "ui/RunCodeEntry.h"
#include "ui/RectTransform.h"
#include "ui/RunSummaryText.h"
#include "ui/TouchDiagnostics.h"
#include "ui/Menu.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/ObjectiveMessage.h"
#include "ui/TutorialPrompts.h"
#include "ui/UiLayout.h"
#include "ui/UiSystem.h"
#include "enemies/BossUI.h"
#include "ui/ObjectiveMessage.h"
#include "ui/TutorialPrompts.h"

namespace {

using engine::UiDrawCommand;
using engine::UiRect;
using engine::Vec2;
using engine::Vec3;

struct Shape {
    Vec2 screen;
    engine::Vec4 safeInsets; // left, bottom, right, top
};

// Landscape desktop, a long phone each way round (with its notch and home bar), a tablet.
const Shape kShapes[] = {{{1280, 720}, {0, 0, 0, 0}},
                         {{2400, 1080}, {110, 40, 110, 0}},
                         {{1080, 2400}, {0, 60, 0, 110}},
                         {{2048, 1536}, {0, 0, 0, 0}}};

// The shipped interface with the font the renderer draws it in, on one of the shapes above.
class InterfaceWorld : public ui_test::ShippedInterface {
public:
    InterfaceWorld() {
        InputManager::ResetShared();
        EXPECT_TRUE(font.Load(engine::FontAtlas::kDefaultPath));
    }
    ~InterfaceWorld() { InputManager::ResetShared(); }

    void SetShape(const Shape& s) { SetScreen(s.screen, s.safeInsets); }

    engine::FontAtlas font;
};

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Every text of the current screen: inside the screen, fitting its box, sharing no space.
void ExpectReadable(InterfaceWorld& w, const Shape& shape) {
    const engine::UiDrawList& list = w.ui.BuildDrawList();
    std::vector<const UiDrawCommand*> texts;
    for (const UiDrawCommand& c : list.Commands())
        if (c.kind == UiDrawCommand::Kind::Text && !list.Text(c).empty() && c.color.a > 0.0f) texts.push_back(&c);
    ASSERT_FALSE(texts.empty());
    constexpr float kSlack = 0.5f; // pixels
    for (const UiDrawCommand* c : texts) {
        const std::string text(list.Text(*c));
        SCOPED_TRACE(text);
        const Vec2 need = w.font.Measure(text, c->fontSize);
        EXPECT_LE(need.x, c->rect.size().x + kSlack) << "too wide for its box";
        EXPECT_LE(need.y, c->rect.size().y + kSlack) << "too tall for its box";
        EXPECT_GE(c->rect.min.x, -kSlack);
        EXPECT_GE(c->rect.min.y, -kSlack);
        EXPECT_LE(c->rect.max.x, shape.screen.x + kSlack);
        EXPECT_LE(c->rect.max.y, shape.screen.y + kSlack);
        // Legible on a phone held at arm's length: no line under 14 pixels.
        EXPECT_GE(c->fontSize, 14.0f);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(Overlap(texts[i]->rect, texts[j]->rect))
                << "\"" << list.Text(*texts[i]) << "\" overlaps \"" << list.Text(*texts[j]) << "\"";
}

TEST(InterfaceLayout, HudTextsFitAndKeepApartAtEveryShape) {
    InterfaceWorld w;
    // The heads-up display as a run shows it, with every row present and wide numbers in place.
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/ScreenHud"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/UI/XpBar"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/SinglePlayerGameplay"), nullptr);
    w.world.Step();
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        ExpectReadable(w, s);
    }
}

// A boss fight's screen: the boss's name and bar over the whole HUD (ammunition, health, the stage
// box, the experience bar). No text shares space with another, and the bar's pictures keep off
// every HUD text.
TEST(InterfaceLayout, TheBossBarAndTheHudKeepApartAtEveryShape) {
    InterfaceWorld w;
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/ScreenHud"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/UI/XpBar"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/SinglePlayerGameplay"), nullptr);
    w.world.Step();
    StageNumText::Instance()->UpdateRoomNumText(8, 8);
    BossUI* boss = BossUI::Instance();
    ASSERT_NE(boss, nullptr);
    boss->Claim("HAMBERDER KING");
    boss->DoIntro();
    w.world.Advance(2); // past the introduction's fill
    engine::Canvas* barCanvas = boss->gameObject().GetComponent<engine::Canvas>();
    ASSERT_NE(barCanvas, nullptr);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        ExpectReadable(w, s);
        // The bar's pictures: what its canvas adds to the screen.
        std::vector<UiRect> without;
        barCanvas->SetEnabled(false);
        for (const UiDrawCommand& c : w.ui.BuildDrawList().Commands())
            if (c.kind == UiDrawCommand::Kind::Quad) without.push_back(c.rect);
        barCanvas->SetEnabled(true);
        const engine::UiDrawList& list = w.ui.BuildDrawList();
        std::vector<UiRect> bar;
        for (const UiDrawCommand& c : list.Commands())
            if (c.kind == UiDrawCommand::Kind::Quad && c.color.a > 0.0f &&
                std::none_of(without.begin(), without.end(), [&](const UiRect& r) { return r.min == c.rect.min && r.max == c.rect.max; }))
                bar.push_back(c.rect);
        ASSERT_FALSE(bar.empty());
        for (const UiDrawCommand& c : list.Commands()) {
            if (c.kind != UiDrawCommand::Kind::Text || list.Text(c).empty() || list.Text(c) == "HAMBERDER KING" ||
                c.color.a <= 0.0f)
                continue;
            for (const UiRect& r : bar) EXPECT_FALSE(Overlap(r, c.rect)) << "the boss bar covers \"" << list.Text(c) << "\"";
        }
    }
}

TEST(InterfaceLayout, TheFirstRoomPromptClearsTheHudAndItsStageBoxAtEveryShape) {
    InterfaceWorld w;
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/ScreenHud"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/UI/XpBar"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/SinglePlayerGameplay"), nullptr);
    engine::GameObject* controls = w.library.Instantiate("Prefabs/SinglePlayer/Controls");
    ASSERT_NE(controls, nullptr);
    // The prompts' own timing stays out of it: the longest prompt is shown by hand.
    if (auto* prompts = controls->GetComponent<TutorialPrompts>()) prompts->SetEnabled(false);
    engine::GameObject* prompt = controls->Find("Prompt");
    ASSERT_NE(prompt, nullptr);
    w.world.Step();
    StageNumText::Instance()->UpdateRoomNumText(8, 8);
    prompt->SetActive(true);
    prompt->GetComponent<ObjectiveMessage>()->SetText(TutorialPrompts::Text(TutorialPrompts::Step::Reload, false, false));
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        ExpectReadable(w, s);
    }
}

TEST(InterfaceLayout, StageBoxShowsOnlyWithItsCounter) {
    InterfaceWorld w;
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/SinglePlayerGameplay"), nullptr);
    w.world.Step();
    StageNumText* stage = StageNumText::Instance();
    ASSERT_NE(stage, nullptr);
    engine::Image* box = stage->backdrop.Get();
    ASSERT_NE(box, nullptr) << "the counter knows its box";
    EXPECT_FALSE(box->enabled()) << "the start room shows no empty box";
    EXPECT_FALSE(stage->text.Get()->enabled());
    stage->UpdateRoomNumText(1, 8);
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(stage->text.Get()->text, "Stage 1/8");
}

// Every menu takes the shared look: buttons and panels drawn rounded from the atlas in their own
// colours, the full-screen dims left flat.
TEST(InterfaceLayout, MenusDrawPanelsAndButtonsFromTheAtlas) {
    InterfaceWorld w;
    for (const char* menu : {"PauseMenu", "DeathMenu", "OptionsMenu", "FeedbackMenu", "CurrencyMenu"}) {
        SCOPED_TRACE(menu);
        engine::GameObject* root = w.library.Instantiate(std::string("Prefabs/SinglePlayer/UI/Menus/") + menu);
        ASSERT_NE(root, nullptr);
        w.world.Step();
        std::vector<engine::Image*> images;
        root->GetComponentsInChildren<engine::Image>(images, true);
        int rounded = 0;
        for (engine::Image* image : images) {
            const std::string name(image->gameObject().name());
            SCOPED_TRACE(name);
            if (image->gameObject().GetComponent<engine::Button>() || name == "Panel") {
                EXPECT_FALSE(image->sprite.empty());
                EXPECT_GT(image->sliceBorder, 0.0f);
                ++rounded;
            }
            if (name == "Dim") {
                EXPECT_TRUE(image->sprite.empty()) << "dims stay flat";
            }
        }
        if (std::string_view(menu) != "CurrencyMenu") {
            EXPECT_GT(rounded, 0);
        }
    }
}

// Buttons standing side by side in one row (one parent, the same height band) print their labels
// at one size: a smaller label beside its neighbours reads as a different kind of control.
TEST(InterfaceLayout, ButtonsOfOneRowShareTheirLabelSize) {
    InterfaceWorld w;
    for (const char* menu : {"OptionsMenu", "FeedbackMenu", "WorldMapMenu"}) {
        SCOPED_TRACE(menu);
        engine::GameObject* root = w.library.Instantiate(std::string("Prefabs/SinglePlayer/UI/Menus/") + menu);
        ASSERT_NE(root, nullptr);
        std::vector<engine::Button*> buttons;
        root->GetComponentsInChildren<engine::Button>(buttons, true);
        const auto label = [](const engine::Button* b) { return b->gameObject().GetComponentInChildren<engine::Text>(true); };
        const auto row = [](const engine::Button* b) {
            const auto* r = b->gameObject().GetComponent<engine::RectTransform>();
            return r ? engine::Vec4(r->anchorMin.y, r->anchorMax.y, r->offsetMin.y, r->offsetMax.y) : engine::Vec4(-1.0f);
        };
        int rows = 0;
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const engine::Text* a = label(buttons[i]);
                const engine::Text* b = label(buttons[j]);
                if (!a || !b || buttons[i]->gameObject().parent() != buttons[j]->gameObject().parent() ||
                    row(buttons[i]) != row(buttons[j]))
                    continue;
                ++rows;
                EXPECT_EQ(a->fontSize, b->fontSize) << "\"" << a->text << "\" beside \"" << b->text << "\"";
            }
        EXPECT_GT(rows, 0) << "a row of buttons to compare";
        engine::Runtime::Destroy(root);
        w.world.Step();
    }
}

// What a text of the list covers: its laid-out block, not its (often wider) box.
UiRect InkOf(const engine::UiDrawList& list, const UiDrawCommand& c, const engine::FontAtlas& font) {
    const Vec2 size = font.Measure(list.Text(c), c.fontSize);
    const Vec2 min = c.textAnchor - c.textPivot * size;
    return UiRect{min, min + size};
}

// The perk choice over the level's whole interface: no card covers any of the HUD's texts and
// pictures beneath the dim (ammunition, health, level, pause), at any shape; the reload button,
// which the cards would cover on a 4:3 screen and which does nothing meanwhile, steps aside until
// the choice is made.
TEST(InterfaceLayout, PerkCardsKeepClearOfTheHudAtEveryShape) {
    InterfaceWorld w;
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/ScreenHud"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/UI/XpBar"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/SinglePlayerGameplay"), nullptr);
    engine::GameObject* controls = w.library.Instantiate("Prefabs/SinglePlayer/Controls");
    ASSERT_NE(controls, nullptr);
    if (auto* prompts = controls->GetComponent<TutorialPrompts>()) prompts->SetEnabled(false);
    controls->Find("Hints")->SetActive(false); // the first room's, before any choice
    engine::Image* reload = controls->Find("ReloadButton")->GetComponent<engine::Image>();
    w.world.Step();
    StageNumText::Instance()->UpdateRoomNumText(8, 8);
    EXPECT_TRUE(reload->enabled());
    PerkSelectionUI* panel = PerkSelectionUI::Instance(); // the level's own
    ASSERT_NE(panel, nullptr);
    panel->PresentPerks(E_PERK::CRIT_PROBABILITY, E_PERK::ENEMY_CHAINING, E_PERK::HEALTH_CAPACITY);
    w.world.Advance(1.5); // past the cards' entry
    engine::Canvas* perkCanvas = panel->gameObject().GetComponent<engine::Canvas>();
    ASSERT_NE(perkCanvas, nullptr);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        // The HUD alone: its texts' ink and its pictures, but for those covering the screen (dims,
        // the hurt glow, the sticks' halves).
        perkCanvas->SetEnabled(false);
        std::vector<std::pair<UiRect, std::string>> hud;
        {
            const engine::UiDrawList& list = w.ui.BuildDrawList();
            for (const UiDrawCommand& c : list.Commands()) {
                if (c.color.a <= 0.0f) continue;
                if (c.kind == UiDrawCommand::Kind::Text && !list.Text(c).empty())
                    hud.emplace_back(InkOf(list, c, w.font), std::string(list.Text(c)));
                else if (c.kind == UiDrawCommand::Kind::Quad && c.rect.size().x * c.rect.size().y < 0.2f * s.screen.x * s.screen.y)
                    hud.emplace_back(c.rect, "a picture");
            }
        }
        perkCanvas->SetEnabled(true);
        w.world.Step();
        ASSERT_FALSE(hud.empty());
        for (const engine::Handle<engine::GameObject>& card : panel->cards) {
            UiRect r;
            ASSERT_TRUE(engine::UiLayout::RectOf(*card.Get(), s.screen, r));
            for (const auto& [covered, what] : hud)
                EXPECT_FALSE(Overlap(r, covered)) << card.Get()->name() << " covers " << what << " at " << covered.min.x << ","
                                                  << covered.min.y << " - " << covered.max.x << "," << covered.max.y;
        }
        EXPECT_FALSE(reload->enabled());
    }
    panel->Show(false);
    w.world.Step();
    EXPECT_TRUE(reload->enabled()) << "back once the choice is made";
}

TEST(InterfaceLayout, PerkCardsFitTheLongestNamesAtEveryShape) {
    InterfaceWorld w;
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/UI/PerkSelection"), nullptr);
    w.world.Step();
    PerkSelectionUI* panel = PerkSelectionUI::Instance();
    ASSERT_NE(panel, nullptr);
    panel->PresentPerks(E_PERK::CRIT_PROBABILITY, E_PERK::ENEMY_CHAINING, E_PERK::HEALTH_CAPACITY);
    w.world.Advance(1.5); // past the cards' entry
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        ExpectReadable(w, s);
    }
}

// The options menu, its list of what would be sent (full, with the longest entries), the feedback
// menu and the map's buttons.
TEST(InterfaceLayout, OptionsFeedbackAndMapMenusFitAtEveryShape) {
    InterfaceWorld w;
    engine::PreferenceStore store;
    engine::PreferenceStore::SetCurrent(&store);
    AnalyticsQueue queue;
    AnalyticsManager::SetOutbox(&queue, nullptr);
    AnalyticsConsent::Set(AnalyticsConsent::Answer::Yes);
    for (int i = 0; i < 8; ++i) AnalyticsManager::LevelAttemptOver(1000 + i, 0.123456789f);
    MemoryGameData data;
    IGameData::Install(&data);

    struct Screen {
        const char* menu;
        const char* hide; // a part laid over by the other, checked on its own
    };
    for (const Screen screen : {Screen{"OptionsMenu", "SentList"}, Screen{"OptionsMenu", "Panel"},
                                Screen{"FeedbackMenu", ""}, Screen{"WorldMapMenu", ""}}) {
        SCOPED_TRACE(std::string(screen.menu) + " without " + screen.hide);
        engine::GameObject* root = w.library.Instantiate(std::string("Prefabs/SinglePlayer/UI/Menus/") + screen.menu);
        ASSERT_NE(root, nullptr);
        root->GetComponent<Menu>()->OpenMenu();
        w.world.Advance(1);
        if (auto* sw = root->GetComponent<AnalyticsSwitch>()) sw->ShowList(true);
        if (engine::GameObject* hidden = *screen.hide ? root->Find(screen.hide) : nullptr) hidden->SetActive(false);
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
            w.SetShape(s);
            w.world.Step();
            ExpectReadable(w, s);
        }
        engine::Runtime::Destroy(root);
        w.world.Step();
    }
    IGameData::Install(nullptr);
    AnalyticsManager::SetOutbox(nullptr, nullptr);
    engine::PreferenceStore::SetCurrent(nullptr);
}

// The map as a player first sees it, its currency bar open over it: every text readable, none
// sharing space with another, and all of it clear of the notch and the home bar.
TEST(InterfaceLayout, TheMapAndItsCurrencyBarKeepClearOfTheNotchAtEveryShape) {
    InterfaceWorld w;
    engine::PreferenceStore store;
    engine::PreferenceStore::SetCurrent(&store);
    MemoryGameData data;
    IGameData::Install(&data);
    for (const char* menu : {"WorldMapMenu", "CurrencyMenu"}) {
        engine::GameObject* root = w.library.Instantiate(std::string("Prefabs/SinglePlayer/UI/Menus/") + menu);
        ASSERT_NE(root, nullptr);
        root->GetComponent<Menu>()->OpenMenu();
    }
    w.world.Advance(1);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        ExpectReadable(w, s);
        const engine::UiDrawList& list = w.ui.BuildDrawList();
        for (const UiDrawCommand& c : list.Commands()) {
            if (c.kind != UiDrawCommand::Kind::Text || list.Text(c).empty() || c.color.a <= 0.0f) continue;
            SCOPED_TRACE(std::string(list.Text(c)));
            EXPECT_GE(c.rect.min.x, s.safeInsets.x);
            EXPECT_GE(c.rect.min.y, s.safeInsets.y) << "clear of the home bar";
            EXPECT_LE(c.rect.max.x, s.screen.x - s.safeInsets.z);
            EXPECT_LE(c.rect.max.y, s.screen.y - s.safeInsets.w) << "clear of the notch";
        }
    }
    IGameData::Install(nullptr);
    engine::PreferenceStore::SetCurrent(nullptr);
}

// The touch test full: ten fingers down at the far corners of the widest screen, the pad plugged in.
// The rings under the fingers are drawn over everything on purpose, so they are left out here.
TEST(InterfaceLayout, TheTouchTestFitsTenFingersAtEveryShape) {
    InterfaceWorld w;
    MemoryGameData data;
    IGameData::Install(&data);
    engine::GameObject* root = w.library.Instantiate("Prefabs/SinglePlayer/UI/Menus/OptionsMenu");
    ASSERT_NE(root, nullptr);
    auto* menu = root->GetComponent<MenuOptions>();
    menu->OpenMenu();
    menu->ShowTouchTest(true);
    w.world.Advance(1);
    root->Find("TouchTest/Markers")->SetActive(false);
    w.input.SetPadConnected(true);
    w.input.SetPadAxis(engine::PadAxis::LeftX, -1.0f);
    w.input.SetPadAxis(engine::PadAxis::RightY, -1.0f);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        // Landing, dragging far, then holding still: the longest phase name on every line.
        for (int step = 0; step < 3; ++step) {
            w.input.BeginFrame();
            for (int32_t i = 0; i < 10; ++i) {
                const Vec2 at(i < 5 ? 1.0f + i : s.screen.x - 1.0f - i, s.screen.y - 1.0f - i);
                if (step == 0) w.input.fingers().Down(10 + i, at);
                if (step == 1) w.input.fingers().Move(10 + i, at - Vec2(i < 5 ? -0.4f : 0.4f, 0.3f) * s.screen.y);
            }
            w.input.EndFrame();
            w.world.Step();
        }
        const std::string fingers = root->Find("TouchTest/Fingers")->GetComponent<engine::Text>()->text;
        ASSERT_NE(fingers.find("FINGERS  10 down"), std::string::npos) << fingers;
        ASSERT_NE(fingers.find("STATIONARY  MOVE"), std::string::npos) << fingers;
        ExpectReadable(w, s);
        w.input.BeginFrame();
        for (int32_t i = 0; i < 10; ++i) w.input.fingers().Cancel(10 + i);
        w.input.EndFrame();
        w.world.Advance(2);
    }
    IGameData::Install(nullptr);
}

// The end-of-level screen with a long summary and a full recap: readable at every shape (upright
// phones get their own arrangement, and turning back restores the wide one), and the HUD's stage
// box, still up behind it, never draws over it.
TEST(InterfaceLayout, TheEndScreenFitsAtEveryShapeAndTheHudStaysBeneathIt) {
    InterfaceWorld w;
    MemoryGameData data;
    IGameData::Install(&data);
    engine::GameObject* hud = w.library.Instantiate("Prefabs/SinglePlayer/SinglePlayerGameplay");
    ASSERT_NE(hud, nullptr);
    engine::GameObject* root = w.library.Instantiate("Prefabs/SinglePlayer/UI/Menus/DeathMenu");
    ASSERT_NE(root, nullptr);
    w.world.Step();
    StageNumText::Instance()->UpdateRoomNumText(12, 20);
    auto* menu = root->GetComponent<MenuDeath>();
    menu->OpenMenu();
    w.world.Advance(1);
    const nlohmann::json summary = nlohmann::json::parse(R"({"seconds": 731.5, "roomsCleared": 19,
        "kills": {"EYEBOT": 11, "GRUNT": 32, "HAMBERDER_MINIBOSS": 1, "ROCKET_ROBOT": 6, "HEAVY_DRONE": 4, "ELITE": 9,
                  "ROLLER": 7, "TURRET": 5, "WASP": 8},
        "damageTakenByKind": {"EYEBOT": 132, "GRUNT": 224, "ROCKET_ROBOT": 96, "HEAVY_DRONE_MINIBOSS": 150, "WASP": 40},
        "accuracy": 0.459, "crits": 55,
        "perks": ["FIRE_RATE", "DUAL_WIELD", "FIRE_RATE", "HEALTH_CAPACITY", "SHIELD_CAPACITY", "ENEMY_CHAINING",
                  "CRIT_PROBABILITY", "BULLET_RICOCHET"], "killedBy": "HEAVY_DRONE_MINIBOSS"})");
    nlohmann::json recap = nlohmann::json::array();
    for (int i = 0; i < 12; ++i)
        recap.push_back({{"secondsBeforeDeath", 4.9 - 0.4 * i}, {"source", "HEAVY_DRONE_MINIBOSS"}, {"attack", "shot"},
                         {"amount", 120}, {"toShields", 60}, {"toHealth", 60}});
    menu->summary->SetText(RunSummaryText::Summary(summary));
    menu->recap->SetText(RunSummaryText::Recap(recap));
    menu->code->SetText("Run code ZX9K");
    menu->assist->SetText(MenuDeath::AssistLine(40));
    auto* layout = root->GetComponent<PortraitLayout>();
    ASSERT_NE(layout, nullptr);
    auto* panel = root->Find("Panel")->GetComponent<engine::RectTransform>();
    const Vec2 wideMin = panel->offsetMin, wideMax = panel->offsetMax;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        EXPECT_EQ(layout->portrait(), s.screen.y > s.screen.x);
        if (!layout->portrait()) {
            EXPECT_EQ(panel->offsetMin, wideMin);
            EXPECT_EQ(panel->offsetMax, wideMax);
        }
        // The screen's own texts (the HUD beneath is only dimmed, not laid out with them).
        hud->SetActive(false);
        ExpectReadable(w, s);
        hud->SetActive(true);
        // Drawn later is drawn over: the stage counter comes before the end screen's panel.
        const engine::UiDrawList& list = w.ui.BuildDrawList();
        int stage = -1, end = -1;
        for (size_t i = 0; i < list.Commands().size(); ++i) {
            const UiDrawCommand& c = list.Commands()[i];
            if (c.kind == UiDrawCommand::Kind::Text && list.Text(c) == "Stage 12/20") stage = static_cast<int>(i);
            if (c.kind == UiDrawCommand::Kind::Text && list.Text(c) == "Run code ZX9K" && end < 0) end = static_cast<int>(i);
        }
        ASSERT_GE(stage, 0);
        ASSERT_GE(end, 0);
        EXPECT_LT(stage, end) << "the stage box draws over the end screen";
    }
    IGameData::Install(nullptr);
}

TEST(InterfaceLayout, SticksStayOnScreenAndApartWhereverFingersLand) {
    InterfaceWorld w;
    engine::GameObject* controls = w.library.Instantiate("Prefabs/SinglePlayer/Controls");
    ASSERT_NE(controls, nullptr);
    w.world.Step();
    InputManager* sticks = InputManager::Instance();
    ASSERT_NE(sticks, nullptr);
    EXPECT_FALSE(sticks->leftOrigin->activeSelf()) << "no stick shows before a finger lands";
    // Fingers at the middle line, in corners and at the edges.
    const Vec2 landings[][2] = {{{0.49f, 0.5f}, {0.5f, 0.5f}},
                                {{0.0f, 0.0f}, {1.0f, 0.0f}},
                                {{0.0f, 1.0f}, {1.0f, 1.0f}},
                                {{0.3f, 0.02f}, {0.52f, 0.03f}}};
    for (const Shape& s : kShapes) {
        w.SetShape(s);
        w.world.Step(); // the canvas references follow the shape
        for (const auto& l : landings) {
            SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y << " at " << l[0].x << "," << l[0].y);
            sticks->HandleTouch(engine::Touch{1, l[0] * s.screen, {}, engine::TouchPhase::Began});
            sticks->HandleTouch(engine::Touch{2, l[1] * s.screen, {}, engine::TouchPhase::Began});
            // Knobs pulled hard towards each other.
            sticks->HandleTouch(engine::Touch{1, Vec2(0.49f, l[0].y) * s.screen, {}, engine::TouchPhase::Moved});
            sticks->HandleTouch(engine::Touch{2, Vec2(0.5f, l[1].y) * s.screen, {}, engine::TouchPhase::Moved});
            UiRect rects[4];
            engine::GameObject* parts[4] = {sticks->leftOrigin.Get(), sticks->leftThumb.Get(), sticks->rightOrigin.Get(),
                                            sticks->rightThumb.Get()};
            for (int i = 0; i < 4; ++i) {
                ASSERT_TRUE(parts[i]->activeSelf());
                ASSERT_TRUE(engine::UiLayout::RectOf(*parts[i], s.screen, rects[i]));
                EXPECT_GE(rects[i].min.x, 0.0f);
                EXPECT_GE(rects[i].min.y, 0.0f);
                EXPECT_LE(rects[i].max.x, s.screen.x);
                EXPECT_LE(rects[i].max.y, s.screen.y);
            }
            for (int a : {0, 1})
                for (int b : {2, 3}) EXPECT_FALSE(Overlap(rects[a], rects[b])) << "left part " << a << " meets right part " << b;
            sticks->HandleTouch(engine::Touch{1, l[0] * s.screen, {}, engine::TouchPhase::Ended});
            sticks->HandleTouch(engine::Touch{2, l[1] * s.screen, {}, engine::TouchPhase::Ended});
            EXPECT_FALSE(parts[0]->activeSelf());
            EXPECT_FALSE(parts[2]->activeSelf()) << "a stick goes away with its finger";
        }
    }
}

// A first-room prompt (the longest one) over the whole level interface with a boss's bar and name
// up: it fits, keeps clear of the notch, and shares no space with any text, the boss's bar, the
// HUD's bars or the buttons.
TEST(InterfaceLayout, PromptsKeepClearOfTheBossBarAndTheHudAtEveryShape) {
    InterfaceWorld w;
    engine::PreferenceStore store;
    engine::PreferenceStore::SetCurrent(&store);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/ScreenHud"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/UI/XpBar"), nullptr);
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/SinglePlayerGameplay"), nullptr);
    w.world.Step();
    TutorialPrompts* prompts = w.world.runtime().FindObjectOfType<TutorialPrompts>();
    ASSERT_NE(prompts, nullptr);
    ObjectiveMessage* message = prompts->message.Get();
    ASSERT_NE(message, nullptr);
    BossUI* boss = BossUI::Instance();
    ASSERT_NE(boss, nullptr);
    boss->Claim("HAMBERDER KING");
    boss->DoIntro();
    std::string longest;
    for (int s = 0; s < static_cast<int>(TutorialPrompts::Step::Count); ++s)
        for (bool left : {false, true})
            for (bool pad : {false, true}) {
                const std::string t = TutorialPrompts::Text(static_cast<TutorialPrompts::Step>(s), left, pad);
                if (w.font.Measure(t, 28).x > w.font.Measure(longest, 28).x) longest = t;
            }
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        message->gameObject().SetActive(true);
        message->SetText(longest);
        w.world.Step();
        const engine::UiDrawList& list = w.ui.BuildDrawList();
        const UiDrawCommand* prompt = nullptr;
        for (const UiDrawCommand& c : list.Commands())
            if (c.kind == UiDrawCommand::Kind::Text && list.Text(c) == longest) prompt = &c;
        ASSERT_NE(prompt, nullptr);
        EXPECT_LE(w.font.Measure(longest, prompt->fontSize).x, prompt->rect.size().x);
        EXPECT_GE(prompt->rect.min.x, 0.0f);
        EXPECT_LE(prompt->rect.max.x, s.screen.x);
        EXPECT_LE(prompt->rect.max.y, s.screen.y - s.safeInsets.w) << "clear of the notch";
        for (const UiDrawCommand& c : list.Commands())
            if (&c != prompt && c.kind == UiDrawCommand::Kind::Text && !list.Text(c).empty() && c.color.a > 0.0f) {
                EXPECT_FALSE(Overlap(prompt->rect, c.rect)) << "overlaps \"" << list.Text(c) << "\"";
            }
        // Every picture but those that cover the screen (dims, the hit flash, stick zones' halves).
        const float screenArea = s.screen.x * s.screen.y;
        for (const UiDrawCommand& c : list.Commands())
            if (c.kind != UiDrawCommand::Kind::Text && c.color.a > 0.0f &&
                c.rect.size().x * c.rect.size().y < 0.2f * screenArea) {
                EXPECT_FALSE(Overlap(prompt->rect, c.rect))
                    << "a picture at " << c.rect.min.x << "," << c.rect.min.y << " - " << c.rect.max.x << ","
                    << c.rect.max.y;
            }
    }
    engine::PreferenceStore::SetCurrent(nullptr);
}

// The two questions the map can ask (the analytics question with the longest list of what is
// waiting, the resume question for a long run): readable at every shape, and on a phone held
// upright printed as large as on the same phone turned on its side.
TEST(InterfaceLayout, QuestionsReadAsLargeUprightAsOnTheirSide) {
    InterfaceWorld w;
    engine::PreferenceStore store;
    engine::PreferenceStore::SetCurrent(&store);
    AnalyticsQueue queue;
    AnalyticsManager::SetOutbox(&queue, nullptr);
    AnalyticsConsent::Set(AnalyticsConsent::Answer::Yes);
    for (int i = 0; i < 8; ++i) AnalyticsManager::LevelAttemptOver(1000 + i, 0.123456789f);
    SuspendRecord run;
    run.nodeId = 9;
    run.room = 11;
    run.sessionName = "ZX9K";
    run.health = 100;
    run.perks.assign(12, E_PERK::HEALTH_CAPACITY);
    ResumePrompt::offered = run;

    struct Question {
        const char* prefab;
        const char* title;
    };
    for (const Question q : {Question{"Prefabs/SinglePlayer/UI/AnalyticsConsent", "HELP US IMPROVE BREACHLINE?"},
                             Question{"Prefabs/SinglePlayer/UI/ResumePrompt", "CONTINUE YOUR RUN?"}}) {
        SCOPED_TRACE(q.prefab);
        engine::GameObject* root = w.library.Instantiate(q.prefab);
        ASSERT_NE(root, nullptr);
        w.world.Step();
        if (auto* consent = root->GetComponent<AnalyticsConsentPrompt>()) consent->Open();
        float titleOnItsSide = 0;
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
            w.SetShape(s);
            w.world.Step();
            ExpectReadable(w, s);
            float title = 0;
            const engine::UiDrawList& list = w.ui.BuildDrawList();
            for (const UiDrawCommand& c : list.Commands())
                if (c.kind == UiDrawCommand::Kind::Text && list.Text(c) == q.title) title = c.fontSize;
            ASSERT_GT(title, 0.0f) << "the question is up";
            if (s.screen == Vec2(2400, 1080)) titleOnItsSide = title;
            if (s.screen == Vec2(1080, 2400)) {
                EXPECT_GE(title, 0.95f * titleOnItsSide) << "smaller upright";
            }
        }
        engine::Runtime::Destroy(root);
        w.world.Step();
    }
    AnalyticsManager::SetOutbox(nullptr, nullptr);
    engine::PreferenceStore::SetCurrent(nullptr);
}

// The world map laid out for the screen: upright phones get the nodes in a tall arrangement that
// uses the height between the map's buttons, and wide screens keep the authored one (also after
// an upright screen turned wide again). On both, every
// node shows whole and apart from the others, and no tree stands on a node or a path.
TEST(InterfaceLayout, TheMapFillsTheScreenItIsShownOn) {
    InterfaceWorld w;
    engine::GameObject* map = w.library.Instantiate("Prefabs/SinglePlayer/WorldMap");
    ASSERT_NE(map, nullptr);
    w.world.Step();
    engine::CameraComponent* camera = map->Find("Camera")->GetComponent<engine::CameraComponent>();
    ASSERT_NE(camera, nullptr);
    std::vector<LevelNode*> nodes;
    map->GetComponentsInChildren<LevelNode>(nodes, true);
    ASSERT_EQ(nodes.size(), 11u);
    const Vec3 wideFirst = nodes.front()->transform().position();
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        const engine::Camera view = camera->ToCamera(s.screen);
        // Each node's disc (radius 1.2) as the screen shows it.
        std::vector<UiRect> discs;
        UiRect all{Vec2(1e9f), Vec2(-1e9f)};
        for (LevelNode* n : nodes) {
            const Vec3 c = n->transform().position();
            UiRect r{Vec2(1e9f), Vec2(-1e9f)};
            for (const Vec3 d : {Vec3(-1.2f, 0, 0), Vec3(1.2f, 0, 0), Vec3(0, 0, -1.2f), Vec3(0, 0, 1.2f), Vec3(0, 0.5f, 0)}) {
                const Vec3 p = view.WorldToScreenPoint(c + d);
                r.min = glm::min(r.min, Vec2(p));
                r.max = glm::max(r.max, Vec2(p));
            }
            EXPECT_GE(r.min.x, 0.0f);
            EXPECT_GE(r.min.y, 0.0f);
            EXPECT_LE(r.max.x, s.screen.x);
            EXPECT_LE(r.max.y, s.screen.y);
            for (const UiRect& other : discs) EXPECT_FALSE(Overlap(r, other)) << "two nodes share a place";
            discs.push_back(r);
            all.min = glm::min(all.min, r.min);
            all.max = glm::max(all.max, r.max);
        }
        // The nodes span a good part of the screen's height (the wide arrangement shown upright
        // took a fifth of it, a band across the middle).
        const bool tall = s.screen.y > s.screen.x;
        EXPECT_GT(all.size().y / s.screen.y, 0.4f);
        if (!tall) {
            EXPECT_EQ(nodes.front()->transform().position(), wideFirst) << "the wide map keeps its authored places";
        }
        // Trees stand clear of the nodes and of the paths between them.
        for (size_t i = 0; i < map->childCount(); ++i) {
            engine::GameObject* tree = map->child(i);
            if (std::string_view(tree->name()).substr(0, 4) != "Tree") continue;
            const Vec3 t = tree->transform().position();
            for (size_t k = 0; k < nodes.size(); ++k) {
                const Vec3 a = nodes[k]->transform().position();
                EXPECT_GT(glm::distance(Vec2(t.x, t.z), Vec2(a.x, a.z)), 2.2f) << tree->name() << " on a node";
                if (k + 1 == nodes.size()) continue;
                // The path to the next node of the snake (the nodes are listed in order).
                const Vec3 b = nodes[k + 1]->transform().position();
                const Vec2 ab(b.x - a.x, b.z - a.z), at(t.x - a.x, t.z - a.z);
                const float u = std::clamp(glm::dot(at, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
                EXPECT_GT(glm::length(at - ab * u), 1.0f) << tree->name() << " on the path from node " << k + 1;
            }
        }
    }
}

// The map's run-code panel open under the currency bar: every text readable and apart, and the
// panel's title inside its own box (not at the top of the screen, under the currency bar).
TEST(InterfaceLayout, TheCodePanelKeepsItsTitleInItsBoxAtEveryShape) {
    InterfaceWorld w;
    engine::PreferenceStore store;
    engine::PreferenceStore::SetCurrent(&store);
    MemoryGameData data;
    IGameData::Install(&data);
    engine::GameObject* map = nullptr;
    for (const char* menu : {"WorldMapMenu", "CurrencyMenu"}) {
        engine::GameObject* root = w.library.Instantiate(std::string("Prefabs/SinglePlayer/UI/Menus/") + menu);
        ASSERT_NE(root, nullptr);
        root->GetComponent<Menu>()->OpenMenu();
        if (!map) map = root;
    }
    w.world.Advance(1);
    auto* entry = map->GetComponentInChildren<RunCodeEntry>(true);
    ASSERT_NE(entry, nullptr);
    entry->Open();
    engine::GameObject* box = map->Find("PlayCode/Panel/Box");
    ASSERT_NE(box, nullptr);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        w.SetShape(s);
        w.world.Step();
        ExpectReadable(w, s);
        UiRect inside;
        ASSERT_TRUE(engine::UiLayout::RectOf(*box, s.screen, inside));
        const engine::UiDrawList& list = w.ui.BuildDrawList();
        int titles = 0;
        for (const UiDrawCommand& c : list.Commands())
            if (c.kind == UiDrawCommand::Kind::Text && list.Text(c) == "PLAY A CODE") {
                const UiRect ink = InkOf(list, c, w.font);
                if (!Overlap(ink, inside)) continue;
                ++titles;
                EXPECT_GE(ink.min.y, inside.min.y);
                EXPECT_LE(ink.max.y, inside.max.y) << "the title pokes out of its box";
            }
        EXPECT_EQ(titles, 1) << "the panel's title, within its box";
    }
    IGameData::Install(nullptr);
    engine::PreferenceStore::SetCurrent(nullptr);
}

} // namespace
