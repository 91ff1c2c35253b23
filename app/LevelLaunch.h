#pragma once
// The launch options that start a level straight away (--level, --session-name, --print-level) and
// the run report (--report). Begin runs once scene 0 is loaded and presses the level node through
// the menu controller, as a player would; Finish writes the report when the run ends.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "AppOptions.h"

namespace engine {
class Runtime;
class TypeRegistry;
} // namespace engine

class LevelLaunch {
public:
    LevelLaunch(const LaunchOptions& options, engine::Runtime& runtime) : options_(options), runtime_(runtime) {}
    ~LevelLaunch();

    // Nothing to stop for, or the exit code (2: no such level, 1: the content cannot start one).
    std::optional<int> Begin(const std::filesystem::path& contentDir, const engine::TypeRegistry& registry,
                             bool headless);
    // Writes the report (when asked for); false when the file cannot be written.
    bool Finish(uint64_t frames, double wallSeconds) const;

private:
    const LaunchOptions& options_;
    engine::Runtime& runtime_;
};
