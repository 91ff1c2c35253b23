#pragma once
// The command line of the game.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/E_ENEMY_TYPE.h"

// The longest fixed frame time a run accepts (15 frames per game second). Up to it the level plays
// as at 1/60 s (the pilot clears the first level, in about the same game time); beyond it
// movement and navigation take steps too long for the rooms and the pilot no longer gets through,
// so longer frames are refused rather than simulated wrongly. Recordings obey the same bound.
inline constexpr double kMaxFixedFrameTime = 1.0 / 15.0;
inline constexpr double kMinFixedFrameTime = 0.0001;

struct LaunchOptions {
    bool headless = false;     // no window, no audio device
    uint64_t frames = 0;       // stop after this many frames (0: run until asked to quit)
    float fixedDt = 1.0f / 60; // game seconds per frame in headless runs
    std::string dataDir;       // saves and the device id; empty: the platform default
    std::string contentDir;    // empty: the content folder of this build
    // Where a level's navigation meshes come from: "baked" (the build's, else kept ones, else built
    // and kept), "kept" (the data folder's, else built and kept) or "build" (built, nothing read or
    // written on disk).
    std::string navmesh = "baked";
    bool log = false;          // the game's diagnostic logging switch
    int windowWidth = 1280;    // pixels
    int windowHeight = 720;
    bool fullscreen = false;
    std::string screenshot;        // PNG of the last frame (needs --frames), or of the --screenshot-on moment
    // The display's unsafe margins (notch, rounded corners, home bar) in pixels: left, bottom,
    // right, top; the interface keeps clear of them.
    std::array<float, 4> safeArea{0, 0, 0, 0};
    std::string screenshotOn;      // a moment of play to picture instead: "perk", "boss", "death"
    uint64_t screenshotEvery = 0;  // and one every K frames into screenshotDir
    std::string screenshotDir;
    bool stats = false;            // print frame-time statistics at exit
    std::string touchScript;       // JSON touches that drive the run (see input/TouchScript.h)
    int level = -1;                // start the level node with this nodeID (-1: the world map)
    std::string sessionName;       // name of the level's session (empty: a fresh short id)
    bool printLevel = false;       // print the generated room chain as JSON and exit
    std::string reportFile;        // JSON figures of the run, written when it ends
    bool deterministic = false;    // game time for every clock read, fixed frame time even with a window
    bool autoplay = false;         // the pilot plays the level (or, without --level, from the map)
    int autoplayLevels = 1;        // levels the pilot plays from the map, >= 1
    std::string recordFile;        // write the run's inputs per frame here (see InputRecording.h)
    std::string replayFile;        // play a recording back instead of live input
    std::string roomScreenshotDir; // a PNG of each room's clearing, room_NN.png
    // --option NAME=VALUE, in order: game options in force for this run only (validated).
    std::vector<std::pair<std::string, std::string>> gameOptions;
    bool printAnalytics = false;   // print the consent and the queued analytics events as JSON and exit
    std::string analyticsConsent;  // "yes" or "no": record the player's answer (empty: leave it)
    bool noResume = false;         // drop a suspended run instead of resuming it
    bool printSave = false;        // print the preference store as JSON and exit
    bool resetSave = false;        // remove the saved progress and exit
    // --arena: one room of the level holding these enemies, in order (empty: the whole level).
    std::vector<E_ENEMY_TYPE> arena;
};

// The enemies of an --arena list, "KIND:COUNT[,KIND:COUNT...]" with kinds by member name and each
// count in 1..kMaxArenaCount; false with the reason in `error` otherwise.
inline constexpr int kMaxArenaCount = 20;
bool ParseArenaList(std::string_view text, std::vector<E_ENEMY_TYPE>& enemies, std::string& error);
// The list back in that form, runs of one kind counted together ("GRUNT:2,TURRET:1"); empty for none.
std::string ArenaListText(const std::vector<E_ENEMY_TYPE>& enemies);

// Parses argv. Returns the process exit code when the program should stop at once (0 after --help
// or --version, 2 after a usage error, the message written to `out` / `err`), or nothing to go on.
std::optional<int> ParseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::ostream& out,
                                      std::ostream& err);
