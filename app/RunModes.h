#pragma once
// The run modes around a level run: --deterministic, --autoplay (the pilot), --record and --replay,
// and the run's witness (room figures, state hash, simulation frame times, room screenshots).
// The app calls, in order: Prepare before anything boots; AttachClock when the runtime is made;
// MakeInputSource when it builds the input system; Attach once the input and render systems exist;
// FillReport before the report is written; Finish after the last frame; Detach before the systems
// go.
//
// --record and --replay imply --deterministic; a deterministic run with a window still steps with
// the fixed frame time, so a recording made in the window replays headless.
#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "AppOptions.h"
#include "InputRecorder.h"
#include "RunWitness.h"
#include "SimulationClock.h"
#include "core/RuntimeSystem.h"

namespace engine {
class InputSource;
class InputSystem;
class RenderSystem;
class Runtime;
} // namespace engine
class MapPilot;
class Pilot;
class ReplayInputSource;

class RunModes : public engine::RuntimeSystem {
public:
    // Game seconds after the level end before an autoplay run quits, at the latest (the world scene
    // normally unloads sooner, which ends the run at once).
    static constexpr double kQuitDelay = 6.0;

    explicit RunModes(LaunchOptions& options);
    ~RunModes() override;

    // Loads the replay and takes its session name, level, frame time and screen size into the
    // options; resets the shared generator in deterministic runs. The exit code (2, with one line on
    // `err`) when the run cannot go on.
    std::optional<int> Prepare(std::ostream& err);
    bool deterministic() const;
    // The source for the mode (the pilot's scripted fingers, or the replay); null when the app's
    // own choice stands.
    std::unique_ptr<engine::InputSource> MakeInputSource();
    // Adds the frame clock; call it before any other system is added (see SimulationClock).
    void AttachClock(engine::Runtime& runtime);
    void Attach(engine::Runtime& runtime, engine::InputSystem& input, engine::RenderSystem* render);
    void Detach(engine::Runtime& runtime);
    // Adds "stateHash", "pilot" and "frameMs" (with the level start).
    void FillReport(nlohmann::json& report) const;
    // Writes the recording and prints the final line of an autoplay run. False (after one line on
    // `err`) when the recording cannot be written, or when a replay left the recorded run: a
    // checkpoint hash that differs (the replay stops there) or another state at the level end.
    bool Finish(std::ostream& out, std::ostream& err);

    void OnPollInput(engine::Runtime& runtime) override;
    void OnSceneLoaded(engine::Runtime& runtime, int buildIndex) override;
    void OnFrameEnd(engine::Runtime& runtime) override;

    const RunWitness& witness() const { return witness_; }

private:
    LaunchOptions& options_;
    RunWitness witness_;
    SimulationClock clock_;
    std::unique_ptr<Pilot> pilot_;
    std::unique_ptr<MapPilot> mapPilot_;
    std::unique_ptr<InputRecorder> recorder_;
    std::optional<InputRecording> replay_;
    double endedAt_ = -1;
    // Level start: wall time from the start of the frame that completes the first level scene's
    // load to the end of the frame in which its round has begun (the first playable frame).
    std::chrono::steady_clock::time_point frameStart_{};
    std::optional<std::chrono::steady_clock::time_point> levelLoadStart_;
    double levelStartMs_ = -1;
    // The same window in the game thread's processor time, which a loaded machine does not stretch.
    double frameStartCpuMs_ = 0, levelLoadStartCpuMs_ = 0, levelStartCpuMs_ = -1;
    // Checkpoints: frames ended so far; the first difference a replay met ("FILE: ... frame N ...").
    void Checkpoint(engine::Runtime& runtime);
    uint64_t framesEnded_ = 0;
    std::optional<std::string> replayDiffers_;
    bool attached_ = false;
    bool clockAttached_ = false;
};
