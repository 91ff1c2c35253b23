/*
 * Turns the launch options into a run that is piloted, recorded, replayed and timed. Prepare loads
 * a replay and writes its settings over the options; MakeInputSource and Attach then build the
 * input source, recorder and map pilot from them. During the run OnFrameEnd stores or compares
 * checkpoint hashes, closes the level start timing and may ask the runtime to quit, and Finish
 * judges the replay and saves the recording. The options are held by reference, so Prepare has to
 * come before whatever reads the level, frame time or window size.
 */
#include "RunModes.h"

#include <cmath>
#include <ctime>
#include <cstdio>
#include <ostream>

#include <fmt/format.h>

#include "ReplayInputSource.h"
#include "services/GameOptions.h"
#include "core/Runtime.h"
#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "math/Random.h"
#include "pilot/MapPilot.h"
#include "pilot/Pilot.h"
#include "render/RenderSystem.h"
#include "services/RunReport.h"
#include "services/Util.h"
#include "session/SinglePlayerLevelManager.h"

RunModes::RunModes(LaunchOptions& options) : options_(options) {}

// Defined here, where Pilot and MapPilot are complete types, as their unique_ptr members need for
// deletion.
RunModes::~RunModes() = default;

bool RunModes::deterministic() const {
    return options_.deterministic || !options_.recordFile.empty() || !options_.replayFile.empty();
}

std::optional<int> RunModes::Prepare(std::ostream& err) {
    if (!options_.replayFile.empty()) {
        InputRecording recording;
        std::string error;
        if (!InputRecording::LoadFile(options_.replayFile, recording, error)) {
            err << "breachline: --replay " << error << "\n";
            return 2;
        }
        // The session name is checked only when the recording names a level; with a negative level
        // it is taken over as it is.
        if (recording.level >= 0 && !Util::IsValidSessionName(recording.sessionName)) {
            err << "breachline: --replay " << options_.replayFile
                << ": sessionName: not a valid session name (4 capital letters or digits): '"
                << recording.sessionName << "'\n";
            return 2;
        }
        options_.sessionName = recording.sessionName;
        options_.level = recording.level;
        options_.arena = recording.arena;
        options_.fixedDt = recording.frameTime;
        options_.windowWidth = static_cast<int>(recording.screen.x);
        options_.windowHeight = static_cast<int>(recording.screen.y);
        // A frame limit already set in the options stays, so a replay can be cut short; 0 means
        // the whole recording.
        if (options_.frames == 0) options_.frames = recording.frameCount;
        // The run plays as recorded: the recording's options (the defaults for an older one) stand
        // in for the saved ones and any --option.
        for (const GameOptions::OptionInfo& info : GameOptions::Table()) {
            std::string why;
            GameOptions::Override(info.name, recording.options.Get(info.name), why);
        }
        // The local recording is emptied by this move, so reads of it belong above.
        replay_ = std::move(recording);
    }
    // The generator lives for the process; a deterministic run starts it from its first state.
    if (deterministic()) engine::Random::Shared() = engine::Random();
    return std::nullopt;
}

std::unique_ptr<engine::InputSource> RunModes::MakeInputSource() {
    // The replay goes before autoplay. The source gets its own copy, because replay_ is still
    // needed here for the checkpoints and the final hash.
    if (replay_) return std::make_unique<ReplayInputSource>(*replay_);
    if (!options_.autoplay) return nullptr;
    auto source = std::make_unique<engine::ScriptedInputSource>();
    pilot_ = std::make_unique<Pilot>();
    pilot_->Attach(*source);
    return source;
}

void RunModes::Attach(engine::Runtime& runtime, engine::InputSystem& input, engine::RenderSystem* render) {
    // The recorded touch list already holds the desktop controls' fingers.
    if (replay_) input.desktopControls().enabled = false;
    if (!options_.recordFile.empty()) {
        recorder_ = std::make_unique<InputRecorder>(input.state());
        // The session name and state hash are settled by the end of the run, so Finish fills them
        // in.
        InputRecording& r = recorder_->recording();
        r.level = options_.level;
        r.frameTime = options_.fixedDt;
        r.screen = input.state().screenSize();
        r.options = GameOptions::Current();
        r.arena = options_.arena;
        runtime.AddSystem(recorder_.get());
    }
    witness_.SetScreenshots(render, options_.roomScreenshotDir);
    if (options_.autoplay) witness_.PrintRooms(stdout);
    runtime.AddSystem(&witness_);
    runtime.AddSystem(this);
    // Autoplay without a level plays from the map, so the witness has to start over for each new
    // level instead of stopping after the first.
    if (options_.autoplay && options_.level < 0) {
        witness_.WitnessEveryLevel();
        mapPilot_ = std::make_unique<MapPilot>(options_.autoplayLevels, stdout);
        runtime.AddSystem(mapPilot_.get());
    }
    attached_ = true;
}

void RunModes::AttachClock(engine::Runtime& runtime) {
    // Room transitions and the level's end build and tear down rooms: their frames count apart.
    SimulationClock::betweenFights = [] {
        const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
        return !level || level->IsTransitioning() || level->endingLevel;
    };
    SimulationClock::levelEnding = [] {
        const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
        return !level || level->endingLevel;
    };
    runtime.AddSystem(&clock_);
    clockAttached_ = true;
}

// The flags make a second call do nothing. The clock has its own, because it is attached
// separately and may be there when Attach did not run. The systems removed here belong to this
// object, so the runtime has to let go of them before it is destroyed.
void RunModes::Detach(engine::Runtime& runtime) {
    if (clockAttached_) runtime.RemoveSystem(&clock_);
    clockAttached_ = false;
    if (!attached_) return;
    runtime.RemoveSystem(this);
    runtime.RemoveSystem(&witness_);
    if (mapPilot_) runtime.RemoveSystem(mapPilot_.get());
    if (recorder_) runtime.RemoveSystem(recorder_.get());
    attached_ = false;
}

namespace {
// Processor time of the calling thread in milliseconds, so a start and an end must be read on the
// same thread. 2 s and 500000 ns give 2000.5.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
} // namespace

void RunModes::OnPollInput(engine::Runtime&) {
    // Only the level start reads these; the thread clock is a system call, not worth a frame of play.
    if (levelStartMs_ >= 0) return;
    // Taken before it is known whether a scene will finish loading in this frame; OnSceneLoaded
    // picks the values up if one does.
    frameStart_ = std::chrono::steady_clock::now();
    frameStartCpuMs_ = ThreadCpuMs();
}

void RunModes::OnSceneLoaded(engine::Runtime&, int buildIndex) {
    // Build index 0 is the world map; the first other scene is the level's world.
    if (buildIndex != 0 && !levelLoadStart_ && levelStartMs_ < 0) {
        // A pending start and a finished measurement both block this branch, so one level start is
        // timed per run.
        levelLoadStart_ = frameStart_;
        levelLoadStartCpuMs_ = frameStartCpuMs_;
    }
}

// Recording and replay hash the state at matching frames. With an interval of 100 that is after
// frames 99, 199 and 299, which give checkpoints 0, 1 and 2. The frame is counted before the early
// returns, so the numbering does not depend on what is being checked.
void RunModes::Checkpoint(engine::Runtime& runtime) {
    const uint64_t frame = framesEnded_++;
    // A replay without checkpoints is judged by its final hash alone, and checking ends with the
    // first difference.
    const bool checking = replay_ && !replay_->checkpoints.empty() && !replayDiffers_;
    if (!recorder_ && !checking) return;
    // The interval stored in the recording is used for a replay, so that index k below points at
    // the hash taken at the same frame.
    const uint32_t every = checking ? replay_->checkpointEvery : InputRecording::kCheckpointEvery;
    if ((frame + 1) % every != 0) return;
    const std::string hash = witness_.CheckpointHash();
    if (recorder_) recorder_->recording().checkpoints.push_back(hash);
    if (!checking) return;
    const uint64_t k = (frame + 1) / every - 1;
    // A replay that runs on past the last stored checkpoint has nothing left to compare with.
    if (k >= replay_->checkpoints.size() || replay_->checkpoints[k] == hash) return;
    // With an interval of 100, a difference at checkpoint 2 is reported at frame 299 with
    // agreement at frame 199, which narrows the search to the frames between. Checkpoint 0 has no
    // earlier one to name.
    replayDiffers_ = fmt::format("{}: the state differs from the recording's at frame {} (checkpoint {}: recorded {}, "
                                 "replayed {}){}",
                                 options_.replayFile, frame, k, replay_->checkpoints[k], hash,
                                 k == 0 ? std::string() : fmt::format("; it still agreed at frame {}", frame - every));
    // Nothing after the first difference says more.
    runtime.RequestQuit();
}

void RunModes::OnFrameEnd(engine::Runtime& runtime) {
    Checkpoint(runtime);
    if (levelLoadStart_ && SinglePlayerLevelManager::Instance() && SinglePlayerLevelManager::roomsEntered >= 1) {
        levelStartMs_ =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *levelLoadStart_).count();
        levelStartCpuMs_ = ThreadCpuMs() - levelLoadStartCpuMs_;
        // Clearing the start closes the measurement, so later frames do not overwrite it.
        levelLoadStart_.reset();
    }
    // From the map the pilot decides when the run ends.
    if (!options_.autoplay || options_.level < 0 || !witness_.levelEnded()) return;
    const double now = runtime.time().time;
    // The -1 stands for an end not yet seen. The time is set once, so the delay runs from the
    // first frame after the end: an end seen at 40 s quits at 46 s at the latest.
    if (endedAt_ < 0) endedAt_ = now;
    // The run is over once the world scene is gone (or after the delay, whatever holds it).
    if (!SinglePlayerLevelManager::Instance() || now - endedAt_ >= kQuitDelay) runtime.RequestQuit();
}

void RunModes::FillReport(nlohmann::json& report) const {
    witness_.FillReport(report);
    const SimulationClock::Summary frames = clock_.Summarize();
    // Rounds to three decimals, so 16.66667 becomes 16.667.
    const auto ms = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    report["frameMs"] = {{"median", ms(frames.median)}, {"p99", ms(frames.p99)}, {"max", ms(frames.max)}};
    // Wall time like the rest of frameMs: from the start of the frame that completes the level scene's
    // load to the end of its first playable frame.
    if (levelStartMs_ >= 0) report["frameMs"]["levelStart"] = ms(levelStartMs_);
    // Stays at -1 when no level became playable, and the key is then left out.
    if (levelStartCpuMs_ >= 0) report["frameMs"]["levelStartCpu"] = ms(levelStartCpuMs_);
    // This section depends on an allocation counter being set, so readers of the report must cope
    // with the key being absent.
    if (SimulationClock::allocationCounter)
        report["frameAllocations"] = {{"warmFrames", frames.warmFrames},
                                      {"mean", std::round(frames.allocationsMean * 1000.0) / 1000.0},
                                      {"max", frames.allocationsMax},
                                      {"framesAllocating", frames.framesAllocating},
                                      {"betweenFightsFrames", frames.betweenFrames},
                                      {"betweenFightsMean", std::round(frames.betweenAllocationsMean * 1000.0) / 1000.0},
                                      {"betweenFightsMax", frames.betweenAllocationsMax},
                                      {"levelEndFrames", frames.levelEndFrames},
                                      {"levelEndAllocations", frames.levelEndAllocations},
                                      {"levelEndMax", frames.levelEndAllocationsMax}};
}

// The progress value in the run report is preferred, with the level manager's last played progress
// as the fallback when it is absent or not a number.
bool RunModes::Finish(std::ostream& out, std::ostream& err) {
    if (options_.autoplay) {
        const nlohmann::json& report = RunReport::Data();
        const auto progress = report.find("progress");
        if (witness_.levelEnded() && progress != report.end() && progress->is_number())
            out << "progress submitted: " << progress->get<double>() << "\n";
        else if (witness_.levelEnded())
            out << "progress submitted: " << SinglePlayerLevelManager::lastPlayedProgress << "\n";
        else
            out << "progress submitted: none (the level did not end)\n";
        out.flush();
    }
    // The verdict on the replay comes before the saving below, so a run that replays and records
    // writes no recording once it has differed.
    if (replay_) {
        // A difference found at a checkpoint is kept as the message. Otherwise the final hashes
        // are compared, and a replay whose level did not end has none, which counts as different
        // from a recorded one.
        if (!replayDiffers_ && !replay_->stateHash.empty() && witness_.stateHash() != replay_->stateHash)
            replayDiffers_ = fmt::format("{}: the level ended in another state (stateHash {}, recorded {})",
                                         options_.replayFile, witness_.stateHash().value_or("none: no level end"),
                                         replay_->stateHash);
        if (replayDiffers_) {
            err << "breachline: --replay " << *replayDiffers_ << "\n";
            return false;
        }
    }
    if (!recorder_) return true;
    InputRecording& r = recorder_->recording();
    // A level that did not end is saved with an empty hash, which the replay check above takes as
    // nothing to compare.
    r.stateHash = witness_.stateHash().value_or(std::string());
    r.sessionName = SinglePlayerLevelManager::sessionName.empty() ? options_.sessionName
                                                                  : SinglePlayerLevelManager::sessionName;
    std::string error;
    if (!r.SaveFile(options_.recordFile, error)) {
        err << "breachline: --record " << error << "\n";
        return false;
    }
    return true;
}
