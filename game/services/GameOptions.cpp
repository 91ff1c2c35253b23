/*
 * Keeps the player's options in two copies: g_saved mirrors what the store holds, and g_current is
 * what is in force, including overrides. One table lists the names and allowed texts, and Set()
 * checks against it before changing a field, so loading, overriding and choosing accept the same
 * values. Load() starts both copies from the store, Override() touches only the current one, and
 * Choose() changes both and saves.
 */
#include "services/GameOptions.h"

#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/Runtime.h"
#include "store/PreferenceStore.h"

namespace {

constexpr const char* kBool[] = {"true", "false"};
constexpr const char* kSize[] = {"small", "medium", "large"};
constexpr const char* kOpacity[] = {"low", "medium", "high"};
constexpr const char* kAssist[] = {"0", "20", "40", "60"};
constexpr const char* kFps[] = {"30", "60"};

// A new option needs a row here and a branch in Set(), Get() and ToJson(). The default text is
// only shown in Load()'s warning; the value that really stands comes from GameOptions{}, so the
// two must agree.
constexpr std::array<GameOptions::OptionInfo, 9> kOptionTable{{
    {"leftHanded", kBool, "false"},
    {"stickSize", kSize, "medium"},
    {"stickOpacity", kOpacity, "medium"},
    {"fixedSticks", kBool, "false"},
    {"autoFire", kBool, "false"},
    {"aimRing", kBool, "false"},
    {"assist", kAssist, "0"},
    {"fpsCap", kFps, "60"},
    {"reducedMotion", kBool, "false"},
}};

// Anything but the low and high names gives Medium; Set() has already refused unknown texts by
// then.
GameOptions::Step StepFrom(std::string_view v, const char* low, const char* high) {
    if (v == low) return GameOptions::Step::Low;
    if (v == high) return GameOptions::Step::High;
    return GameOptions::Step::Medium;
}

const char* StepName(GameOptions::Step s, const char* low, const char* high) {
    return s == GameOptions::Step::Low ? low : s == GameOptions::Step::High ? high : "medium";
}

const char* BoolName(bool b) { return b ? "true" : "false"; }

GameOptions g_current;
GameOptions g_saved;

} // namespace

std::span<const GameOptions::OptionInfo> GameOptions::Table() { return kOptionTable; }

// The pointer leads into the static table and stays valid; nullptr means the name is unknown.
// Names are compared with case.
const GameOptions::OptionInfo* GameOptions::Find(std::string_view name) {
    for (const OptionInfo& s : kOptionTable)
        if (name == s.name) return &s;
    return nullptr;
}

std::string GameOptions::NameList() {
    std::string out;
    for (const OptionInfo& s : kOptionTable)
        out += (out.empty() ? "" : ", ") + std::string(s.name);
    return out;
}

// For fpsCap this gives "30, 60".
std::string GameOptions::ValueList(const OptionInfo& info) {
    std::string out;
    for (const char* v : info.values)
        out += (out.empty() ? "" : ", ") + std::string(v);
    return out;
}

std::string GameOptions::StoreKey(std::string_view name) { return "options." + std::string(name); }

bool GameOptions::Set(std::string_view name, std::string_view value, std::string& error) {
    const OptionInfo* info = Find(name);
    if (!info) {
        error = fmt::format("unknown option '{}' (options: {})", name, NameList());
        return false;
    }
    bool known = false;
    for (const char* v : info->values) known = known || value == v;
    if (!known) {
        error = fmt::format("{} must be one of {}, got '{}'", name, ValueList(*info), value);
        return false;
    }
    // Only meaningful for the true/false options. The number options can be parsed without a
    // check, since the text has just been matched against the table, such as "40" for assist.
    const bool on = value == "true";
    if (name == "leftHanded") leftHanded = on;
    else if (name == "stickSize") stickSize = StepFrom(value, "small", "large");
    else if (name == "stickOpacity") stickOpacity = StepFrom(value, "low", "high");
    else if (name == "fixedSticks") fixedSticks = on;
    else if (name == "autoFire") autoFire = on;
    else if (name == "aimRing") aimRing = on;
    else if (name == "assist") assist = std::stoi(std::string(value));
    else if (name == "fpsCap") fpsCap = std::stoi(std::string(value));
    else if (name == "reducedMotion") reducedMotion = on;
    return true;
}

std::string GameOptions::Get(std::string_view name) const {
    if (name == "leftHanded") return BoolName(leftHanded);
    if (name == "stickSize") return StepName(stickSize, "small", "large");
    if (name == "stickOpacity") return StepName(stickOpacity, "low", "high");
    if (name == "fixedSticks") return BoolName(fixedSticks);
    if (name == "autoFire") return BoolName(autoFire);
    if (name == "aimRing") return BoolName(aimRing);
    if (name == "assist") return std::to_string(assist);
    if (name == "fpsCap") return std::to_string(fpsCap);
    if (name == "reducedMotion") return BoolName(reducedMotion);
    // An unknown name gives an empty string, not an error.
    return {};
}

nlohmann::json GameOptions::ToJson() const {
    // Unlike Get(), this keeps switches as booleans and assist and fpsCap as numbers; only the two
    // steps are written as names.
    return nlohmann::json{{"leftHanded", leftHanded},
                          {"stickSize", StepName(stickSize, "small", "large")},
                          {"stickOpacity", StepName(stickOpacity, "low", "high")},
                          {"fixedSticks", fixedSticks},
                          {"autoFire", autoFire},
                          {"aimRing", aimRing},
                          {"assist", assist},
                          {"fpsCap", fpsCap},
                          {"reducedMotion", reducedMotion}};
}

float GameOptions::StickScale() const {
    return stickSize == Step::Low ? 0.75f : stickSize == Step::High ? 1.3f : 1.0f;
}

float GameOptions::StickOpacityFactor() const {
    return stickOpacity == Step::Low ? 0.5f : stickOpacity == Step::High ? 1.5f : 1.0f;
}

GameOptions& GameOptions::Current() { return g_current; }
GameOptions& GameOptions::Saved() { return g_saved; }

void GameOptions::Load(const engine::PreferenceStore& store) {
    // Starts from the defaults, so an option missing from the store or refused below keeps its
    // default.
    g_saved = GameOptions{};
    for (const OptionInfo& s : kOptionTable) {
        const std::string key = StoreKey(s.name);
        if (!store.HasKey(key)) continue;
        std::string error;
        // The type is tested first, so a value stored as something other than a string is refused
        // without being read. One bad option does not stop the others from loading.
        if (store.TypeOf(key) != engine::PreferenceStore::Type::String ||
            !g_saved.Set(s.name, store.GetString(key, ""), error))
            engine::Log::WarningF("saved option {} is not one of {}: the default ({}) stands", s.name, ValueList(s),
                                  s.defaultValue);
    }
    // Any override made before the load is lost here.
    g_current = g_saved;
}

bool GameOptions::Override(std::string_view name, std::string_view value, std::string& error) {
    // Neither g_saved nor the store is touched, so the override lasts until the next Load(),
    // ResetAll() or a Choose() of the same option.
    return g_current.Set(name, value, error);
}

bool GameOptions::Choose(engine::PreferenceStore& store, std::string_view name, std::string_view value,
                         std::string& error) {
    // A refused value returns here, before the current options or the store are changed.
    if (!g_saved.Set(name, value, error)) return false;
    // Cannot fail, as the same check has just passed. Only this option is copied, so overrides of
    // other options stay in force.
    g_current.Set(name, value, error);
    store.SetString(StoreKey(name), value);
    store.Save();
    return true;
}

// The store is left alone: a later Load() brings the saved choices back.
void GameOptions::ResetAll() { g_current = g_saved = GameOptions{}; }

void GameOptions::ApplyFrameRateCap() {
    // Set() only changes the field; the runtime gets the new cap when this is called, and without
    // a runtime nothing happens.
    if (engine::Runtime* runtime = engine::Runtime::Current()) runtime->targetFrameRate = g_current.fpsCap;
}
