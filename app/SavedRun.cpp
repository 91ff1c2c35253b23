/*
 * Carries out the saved-data options on a data folder and settles at launch what becomes of a
 * suspended run. Printing and erasing report on the streams passed in, and erasing goes file by
 * file, giving up at the first failure. The launch choice loads the record once, then drops it,
 * hands it to the map through ResumePrompt's statics, or returns it with its session name copied
 * into the options.
 */
#include "SavedRun.h"

#include <ostream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "store/DurableFile.h"
#include "store/FileSystem.h"
#include "store/PreferenceStore.h"
#include "ui/ResumePrompt.h"

namespace SavedRun {

void PrintSave(const engine::PreferenceStore& store, std::ostream& out) {
    out << engine::PreferenceStore::ToJson(store.values()).dump(2) << std::endl;
}

int ResetSave(const std::filesystem::path& dataDir, const engine::PreferenceStore& store, std::ostream& out,
              std::ostream& err) {
    if (!store.canSave()) {
        err << "breachline: --reset-save: another Breachline is using " << dataDir.string() << "; nothing removed\n";
        return 1;
    }
    const std::filesystem::path prefs = dataDir / engine::PreferenceStore::kFileName;
    const std::filesystem::path files[] = {prefs, engine::DurableFile::BackupPath(prefs), dataDir / SuspendRecord::kFileName};
    engine::FileSystem& fs = engine::FileSystem::Current();
    int removed = 0;
    for (const std::filesystem::path& file : files) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // present and is removed.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
        out << "removing " << file.string() << std::endl;
        // Remove gives 0 or a negated errno value, hence the -r below: -13 becomes 13, permission
        // denied on Linux.
        if (const int r = fs.Remove(file); r != 0) {
            err << "breachline: --reset-save: cannot remove " << file.string() << ": "
                << std::make_error_code(static_cast<std::errc>(-r)).message() << "\n";
            return 1;
        }
        ++removed;
    }
    if (removed == 0) out << "nothing saved in " << dataDir.string() << std::endl;
    else fs.FlushDirectory(dataDir);
    return 0;
}

std::optional<SuspendRecord> ChooseResume(LaunchOptions& options) {
    // Leaves before Load, so in these modes the record is not even read.
    if (options.printLevel || !options.replayFile.empty() || !options.recordFile.empty() || !options.arena.empty())
        return std::nullopt;
    std::string unreadable;
    std::optional<SuspendRecord> record = SuspendRecord::Load(&unreadable);
    // Started on the map, the map says so once (the warning is in the log either way).
    if (options.level < 0) ResumePrompt::unreadable = unreadable;
    if (!record) return std::nullopt;
    // Dereferences record, so it may only be called after the null check above.
    const auto drop = [&](const std::string& why) {
        engine::Log::InfoF("Dropping the suspended run of level {} (session {}, room {}): {}", record->nodeId,
                           record->sessionName, record->room, why);
        SuspendRecord::Remove();
        return std::nullopt;
    };
    if (options.noResume) return drop("--no-resume");
    // A negative level means none was named. With a record of level 3, --level 5 drops it, while 3
    // or no level goes on to the session check, which therefore also applies to a start on the
    // map.
    if (options.level >= 0 && options.level != record->nodeId)
        return drop("--level " + std::to_string(options.level) + " starts another run");
    if (!options.sessionName.empty() && options.sessionName != record->sessionName)
        return drop("--session-name " + options.sessionName + " starts another run");
    if (options.level < 0) {
        // Started on the map: the map asks first whether to resume it.
        ResumePrompt::offered = std::move(record);
        return std::nullopt;
    }
    options.sessionName = record->sessionName;
    return record;
}

} // namespace SavedRun
