#pragma once
// What it takes to pick a level run up again after the app was killed: the level and session (the
// room chain is regenerated from the session name), the room being entered, the player's vitals,
// ammunition, perks and experience, and the shared generator's state at that moment. Written at
// every room transition by a background writer (durable and atomic; the newest record wins) so that
// the transition's frame neither waits for the disk nor allocates; removed when the level ends or
// the player dies.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progression/E_PERK.h"

struct SuspendRecord {
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kFileName = "suspend.json";

    std::string gameVersion = BREACHLINE_VERSION;
    int32_t nodeId = -1;
    std::string sessionName;
    int32_t room = 0; // index in the room chain of the room being entered (1 is the first after the start room)
    // The player character.
    int32_t health = 0;
    float shields = 0;
    int32_t ammo = 0;
    int32_t dualAmmo = -1; // -1: no second weapon
    std::vector<E_PERK> perks; // in the order they were taken
    // The run's experience counter.
    int32_t perkXP = 0;
    int32_t curLevelIdx = -1;
    std::array<uint32_t, 4> random{};

    std::string ToJson() const;
    // The same text, appended to `out` (which allocates nothing once it has room for it).
    void AppendJson(std::string& out) const;
    // False (with the reason) for text that is not a record of this build.
    static bool FromJson(std::string_view text, SuspendRecord& out, std::string& why);

    // Takes the record of the run as it enters room `room` of the chain.
    static SuspendRecord Capture(int32_t room);
    // The same into `out`, reusing its storage.
    static void CaptureInto(SuspendRecord& out, int32_t room);
    // Puts the player, perks, experience and generator back as recorded (the player exists).
    void Apply() const;

    // Where records are kept; empty: nowhere (no data directory, or another process owns it). Set
    // through SetDirectory, which starts the background writer (and, with an empty path, writes what
    // is pending and stops it).
    static inline std::filesystem::path directory;
    static void SetDirectory(const std::filesystem::path& dir);
    static std::filesystem::path Path() { return directory.empty() ? directory : directory / kFileName; }
    // Hands the record to the background writer; a failure is logged (one error line) by a later
    // Write, Save, Remove or Flush on this thread. False if an earlier write is known to have failed.
    static bool Write(const SuspendRecord& record);
    // Captures the run as it enters room `room` and writes it, in storage kept from one call to the
    // next: no allocation once warm.
    static bool Save(int32_t room);
    // Removes the record durably, after what the writer still has pending (a failure is one warning
    // line).
    static void Remove();
    // Waits for the writer; false (after one error line) if the newest request failed.
    static bool Flush();
    // Moves the record aside as "suspend.json.damaged-<date>" (DurableFile::SetAsideDamaged): its
    // new path, or empty with the reason.
    static std::filesystem::path SetAside(std::string& why);
    // The record on disk: none when there is none. A damaged or unreadable one, or one of another
    // version, is set aside with one warning line; `problem` then gets a sentence for the player.
    static std::optional<SuspendRecord> Load(std::string* problem = nullptr);
};
