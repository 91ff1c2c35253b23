#pragma once
// The launch options that start a level straight away (--level, --session-name, --print-level) and
// the run report (--report). Begin runs once scene 0 is loaded and presses the level node through
// the menu controller, as a player would; Finish writes the report when the run ends.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "AppOptions.h"
#include "core/RuntimeSystem.h"

namespace engine {
class Runtime;
class TypeRegistry;
} // namespace engine

class LevelLaunch : public engine::RuntimeSystem {
public:
    LevelLaunch(const LaunchOptions& options, engine::Runtime& runtime) : options_(options), runtime_(runtime) {}
    ~LevelLaunch() override;

    // Nothing to stop for, or the exit code (2: no such level, 1: the content cannot start one).
    std::optional<int> Begin(const std::filesystem::path& contentDir, const engine::TypeRegistry& registry,
                             bool headless);
    // Writes the report (when asked for); false when the file cannot be written.
    bool Finish(uint64_t frames, double wallSeconds) const;

    // True once a headless level run has met content it cannot play (a scene or template that
    // failed to load): the run quit and exits with status 1.
    bool contentFailed() const { return contentFailed_; }

    // Watches for that failure at the end of every frame.
    void OnFrameEnd(engine::Runtime& runtime) override;

private:
    const LaunchOptions& options_;
    engine::Runtime& runtime_;
    bool watching_ = false;
    bool contentFailed_ = false;
};
