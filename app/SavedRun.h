#pragma once
// The launch options about saved data: --print-save and --reset-save, which act on the data folder
// and stop, and the choice at start between resuming a suspended run and the command line's level.
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "AppOptions.h"
#include "session/SuspendRecord.h"

namespace engine {
class PreferenceStore;
}

namespace SavedRun {

// The store as one JSON object, key → {type, value}, on `out`.
void PrintSave(const engine::PreferenceStore& store, std::ostream& out);

// Removes the store, its backup and any suspend record of `dataDir`, naming each on `out` first.
// The exit code: 0, or 1 (one line on `err`) when another process owns the folder or a file stays.
int ResetSave(const std::filesystem::path& dataDir, const engine::PreferenceStore& store, std::ostream& out,
              std::ostream& err);

// The suspended run to resume at once, if any, with its session name put into `options`: when the
// command line names its level (and its session, if one is named). Started on the map (no level),
// the run is offered to the map's resume prompt instead, which asks first; a record that could not
// be read is set aside and the map says so once. Another --level, or --no-resume, drops it.
// Recording, replaying, printing a level and an arena leave it alone, since they must start from
// the level's beginning.
std::optional<SuspendRecord> ChooseResume(LaunchOptions& options);

} // namespace SavedRun
