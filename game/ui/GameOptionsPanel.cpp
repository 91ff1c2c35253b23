/*
 * Builds a menu row for each entry of the game options table and lets a press on a row's value
 * step to the next choice. Build creates the rows from a template once; later calls only refresh
 * them. Each listener keeps its row's index and calls Cycle, which stores the choice, applies it
 * and refreshes the texts from the current options.
 */
#include "ui/GameOptionsPanel.h"

#include <algorithm>
#include <cctype>

#include "content/Template.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Transform.h"
#include "player/InputManager.h"
#include "services/GameOptions.h"
#include "store/PreferenceStore.h"
#include "ui/Button.h"
#include "ui/MenuStyle.h"
#include "ui/Text.h"

std::string GameOptionsPanel::Label(std::string_view option) {
    static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"leftHanded", "LEFT-HANDED"},   {"stickSize", "STICK SIZE"}, {"stickOpacity", "STICK OPACITY"},
        {"fixedSticks", "FIXED STICKS"}, {"autoFire", "AUTO-FIRE"},   {"aimRing", "AIM RING"},
        {"assist", "ASSIST"},            {"fpsCap", "FRAME RATE"},    {"reducedMotion", "REDUCED MOTION"}};
    for (const auto& [name, label] : kLabels)
        if (name == option) return std::string(label);
    // An option without an entry above still gets a readable label: "newOption" becomes
    // "NEWOPTION".
    std::string upper(option);
    // toupper is undefined for negative values, hence the unsigned char parameter.
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

std::string GameOptionsPanel::ValueText(std::string_view option, std::string_view value) {
    if (value == "true") return "ON";
    if (value == "false") return "OFF";
    // An assist of "0" reads "OFF" and "50" reads "50 %"; on/off options have already returned
    // above.
    if (option == "assist") return value == "0" ? std::string("OFF") : std::string(value) + " %";
    if (option == "fpsCap") return std::string(value) + " FPS";
    std::string upper(value);
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

void GameOptionsPanel::Build() {
    if (built_) {
        Refresh();
        return;
    }
    // Set before the template check, so a missing template is logged once and later calls merely
    // refresh an empty list.
    built_ = true;
    const engine::Template* tmpl = rowTemplate.Get();
    if (!tmpl) {
        engine::Log::ErrorF("{}: GameOptionsPanel has no row template", gameObject().name());
        return;
    }
    engine::Runtime& runtime = gameObject().runtime();
    const engine::Handle<GameOptionsPanel> self(this);
    for (const GameOptions::OptionInfo& info : GameOptions::Table()) {
        runtime.BeginBuild();
        engine::GameObject* row = tmpl->Instantiate(runtime, &gameObject());
        runtime.EndBuild(row);
        // A row that did not survive its set-up gets no entry in rows_.
        if (!row || !row->IsAlive()) continue;
        row->SetName(std::string("Option_") + info.name);
        MenuStyle::Apply(*row); // the menu styled itself before its rows existed
        // Counts the rows kept, not the table entries, so a skipped row leaves no gap. With a
        // rowStep of 40 the third row has index 2 and sits at y = -80.
        const size_t index = rows_.size();
        row->transform().SetLocalPosition(engine::Vec3(0.0f, -rowStep * static_cast<float>(index), 0.0f));
        if (engine::GameObject* label = row->Find("Label"))
            if (auto* text = label->GetComponent<engine::Text>()) text->SetText(Label(info.name));
        Row r{info.name, {}, {}};
        if (engine::GameObject* value = row->Find("Value/Text")) r.value = engine::Handle<engine::Text>(value->GetComponent<engine::Text>());
        if (engine::GameObject* value = row->Find("Value"))
            if (auto* button = value->GetComponent<engine::Button>()) {
                r.button = engine::Handle<engine::Button>(button);
                // The index stays valid because rows are only appended, and the handle covers a
                // panel that is gone by the time of the press.
                button->AddListener([self, index] {
                    if (GameOptionsPanel* p = self.Get()) p->Cycle(index);
                });
            }
        rows_.push_back(std::move(r));
    }
    Refresh();
}

void GameOptionsPanel::Refresh() {
    const GameOptions& options = GameOptions::Current();
    for (const Row& r : rows_)
        if (engine::Text* t = r.value.Get()) t->SetText(ValueText(r.option, options.Get(r.option)));
}

engine::Button* GameOptionsPanel::rowButton(size_t row) const { return row < rows_.size() ? rows_[row].button.Get() : nullptr; }

std::string GameOptionsPanel::rowValueText(size_t row) const {
    const engine::Text* t = row < rows_.size() ? rows_[row].value.Get() : nullptr;
    return t ? t->text : std::string();
}

void GameOptionsPanel::Cycle(size_t row) {
    if (row >= rows_.size()) return;
    const std::string& name = rows_[row].option;
    const GameOptions::OptionInfo* info = GameOptions::Find(name);
    if (!info || info->values.empty()) return;
    const std::string now = GameOptions::Current().Get(name);
    // A current value that is not in the list counts as the first, so the press moves on to the
    // second.
    size_t at = 0;
    for (size_t i = 0; i < info->values.size(); ++i)
        if (now == info->values[i]) at = i;
    // The remainder wraps the last value to the first: with three values, index 2 gives (2 + 1) %
    // 3 = 0.
    const char* next = info->values[(at + 1) % info->values.size()];
    std::string error;
    // A refused choice returns before anything is applied, so the row keeps its old text.
    if (!GameOptions::Choose(engine::PreferenceStore::Current(), name, next, error)) {
        engine::Log::Error(error);
        return;
    }
    // Applied at once: the sticks restyle, the window takes the new cap.
    if (InputManager* input = InputManager::Instance()) input->ApplyOptions();
    GameOptions::ApplyFrameRateCap();
    Refresh();
}
