#pragma once
// The player's comfort and access choices: control layout, stick look, auto-fire, the aim ring,
// assist mode, the frame-rate cap and reduced motion. Every choice has a name and a short list of
// values as text ("leftHanded" = "true" | "false", "assist" = "0" | "20" | "40" | "60", ...); the
// options menu, the preference store and the command line (--option name=value) all go through
// Set, so validation lives here and nowhere else.
//
// Two records are kept: the saved choices (read from the preference store at start-up and written
// back when the player changes one) and the choices in force, which are the saved ones with the
// command line's one-run overrides on top. The game reads Current(). Leaving every option at its
// default plays exactly as the game does without options.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class PreferenceStore;
}

class GameOptions {
public:
    enum class Step : uint8_t { Low = 0, Medium = 1, High = 2 }; // small / medium / large for sizes

    struct OptionInfo {
        const char* name;
        std::span<const char* const> values;
        const char* defaultValue;
    };
    // Every option, in the order the menu and the report list them.
    static std::span<const OptionInfo> Table();
    static const OptionInfo* Find(std::string_view name);
    // "leftHanded, stickSize, ..." and "true, false" for messages.
    static std::string NameList();
    static std::string ValueList(const OptionInfo& info);

    // Preference-store key of an option: "options.<name>".
    static std::string StoreKey(std::string_view name);

    bool leftHanded = false;          // the right half of the screen moves, the left half aims
    Step stickSize = Step::Medium;    // small / medium / large sticks
    Step stickOpacity = Step::Medium; // low / medium / high stick opacity
    bool fixedSticks = false;         // a stick's base stays where it was first placed
    bool autoFire = false;            // standing still fires at the assist's target
    bool aimRing = false;             // a ring under the assist's target (and the assist's own rule)
    int32_t assist = 0;               // percent of damage taken away: 0, 20, 40 or 60
    int32_t fpsCap = 60;              // frames per second at most: 30 or 60
    bool reducedMotion = false;       // no hurt flash at the screen's edge, no boss-introduction swing

    // Sets one option from its text. False, with `error` saying what is allowed, for an unknown
    // name or value; the record is then unchanged.
    bool Set(std::string_view name, std::string_view value, std::string& error);
    // The option's value as text ("" for an unknown name).
    std::string Get(std::string_view name) const;
    // {"leftHanded": false, "stickSize": "medium", "assist": 0, ...}: bools as bools, the numeric
    // options as integers, the steps as their names.
    nlohmann::json ToJson() const;

    // Multipliers the game applies.
    float DamageTakenFactor() const { return 1.0f - static_cast<float>(assist) / 100.0f; }
    float StickScale() const;   // 0.75 / 1 / 1.3
    float StickOpacityFactor() const; // 0.5 / 1 / 1.5 times the sticks' own opacity
    bool AssistRule() const { return aimRing || autoFire; } // the documented target rule is in force

    bool operator==(const GameOptions&) const = default;

    // ---- The process-wide records.
    static GameOptions& Current();
    static GameOptions& Saved();
    // Reads the saved choices from the store and makes them the ones in force. A stored value that
    // is not one of the option's values is dropped with one warning (the default stands).
    static void Load(const engine::PreferenceStore& store);
    // A one-run override: changes the choice in force only.
    static bool Override(std::string_view name, std::string_view value, std::string& error);
    // The player's choice (the options menu): in force and saved, and written into the store.
    static bool Choose(engine::PreferenceStore& store, std::string_view name, std::string_view value,
                       std::string& error);
    // Both records back to the defaults (a new process, or a test).
    static void ResetAll();
    // Paces the running game to the cap in force (the window waits for each frame's slot). Called
    // at start-up, when the game controller comes up, and whenever the player changes the cap.
    static void ApplyFrameRateCap();
};
