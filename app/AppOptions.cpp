/*
 * Turns the command line into a filled LaunchOptions, or into an exit code and a message. Options
 * are declared on a CLI11 parser, many bound straight to LaunchOptions fields, with validators
 * that judge one value at a time. Rules that span several options are checked after the parse by
 * throwing CLI11's own error type, so both kinds of failure reach one handler. Text that needs
 * converting waits in local strings and is unpacked last. The arena list has its own parser and a
 * formatter that writes it back.
 */
#include "AppOptions.h"

#include <cstdio>

#include <cstdlib>
#include <ostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "core/JsonText.h"
#include "platform/AppShell.h"
#include "services/GameOptions.h"
#include "services/Util.h"
#include "session/EnemyTypeNames.h"

namespace {

// Accepts 1 to 18 decimal digits, which rules out signs, spaces and fractions. Eighteen digits
// stay below 10^18, so std::stoull further down cannot overflow. The lambda keeps the pointer
// itself, so `what` must outlive the validator; the callers pass string literals.
CLI::Validator WholeNumber(const char* what) {
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
                return std::string("expected a whole number of ") + what + ", got '" + text + "'";
            return {};
        },
        "N");
}

} // namespace

// Reads entry by entry and stops at the first bad one. Old contents are cleared first, but after a
// failure the vector still holds the entries read before the bad one, so use it only when the
// result is true.
bool ParseArenaList(std::string_view text, std::vector<E_ENEMY_TYPE>& enemies, std::string& error) {
    enemies.clear();
    if (text.empty()) {
        error = "expected KIND:COUNT[,KIND:COUNT...], got nothing";
        return false;
    }
    size_t start = 0;
    // The test is <= so that a trailing comma is caught: in "GRUNT:2," start becomes 8, equal to
    // the size, and the empty entry fails for lack of a colon. Otherwise the last pass sets start
    // to size + 1 and the loop ends.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view entry = text.substr(start, comma - start);
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) {
            error = "expected KIND:COUNT, got '" + std::string(entry) + "'";
            return false;
        }
        const std::string_view name = entry.substr(0, colon);
        const std::string_view count = entry.substr(colon + 1);
        const std::optional<E_ENEMY_TYPE> kind = EnemyTypeFromName(name);
        // COUNT is the bound of the enum's values, as the loop below uses it, so it is refused as
        // a kind even if the lookup knows the name.
        if (!kind || *kind == E_ENEMY_TYPE::COUNT) {
            std::string known;
            for (int k = 0; k < static_cast<int>(E_ENEMY_TYPE::COUNT); ++k)
                known += std::string(k ? ", " : "") + ToString(static_cast<E_ENEMY_TYPE>(k));
            error = "unknown enemy kind '" + std::string(name) + "' (kinds: " + known + ")";
            return false;
        }
        int n = 0;
        // At most three digits reach std::stoi, so it cannot throw; "999" converts and then fails
        // the range test, while "007" counts as 7.
        const bool digits = !count.empty() && count.size() <= 3 &&
                            count.find_first_not_of("0123456789") == std::string_view::npos;
        if (digits) n = std::stoi(std::string(count));
        if (!digits || n < 1 || n > kMaxArenaCount) {
            error = "count of " + std::string(name) + " must be a whole number from 1 to " +
                    std::to_string(kMaxArenaCount) + ", got '" + std::string(count) + "'";
            return false;
        }
        enemies.insert(enemies.end(), static_cast<size_t>(n), *kind);
        start = comma + 1;
    }
    return true;
}

// Groups neighbours of one kind without sorting, so the order of the enemies survives. A run is
// cut at kMaxArenaCount to keep each count acceptable to ParseArenaList: 25 GRUNTs in a row become
// "GRUNT:20,GRUNT:5".
std::string ArenaListText(const std::vector<E_ENEMY_TYPE>& enemies) {
    std::string text;
    for (size_t i = 0; i < enemies.size();) {
        size_t j = i;
        while (j < enemies.size() && enemies[j] == enemies[i] && j - i < static_cast<size_t>(kMaxArenaCount)) ++j;
        text += fmt::format("{}{}:{}", text.empty() ? "" : ",", ToString(enemies[i]), j - i);
        i = j;
    }
    return text;
}

// CLI11 writes bound fields during the parse, so when this returns 2 `options` may be partly
// filled. On success, fields whose option is absent keep the caller's values, except log, which is
// set either way, and level, which --arena can change.
std::optional<int> ParseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::ostream& out,
                                      std::ostream& err) {
    CLI::App app{"Breachline: a top-down action shooter.", "breachline"};
    app.set_version_flag("--version", "breachline " BREACHLINE_VERSION);
    app.add_flag("--headless", options.headless, "Run without a window or audio device");
    app.add_option("--frames", options.frames, "Stop after N frames (0: no limit)")->check(WholeNumber("frames"));
    app.add_option("--fixed-dt", options.fixedDt, "Seconds of game time per frame when headless")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                char* end = nullptr;
                // strtod stops at the first character it cannot use, so "0.05x" leaves end at the
                // x and is refused. The range test is negated as a whole because NaN fails every
                // comparison and would slip through v < min || v > max.
                const double v = std::strtod(text.c_str(), &end);
                if (text.empty() || *end != '\0' || !(v >= kMinFixedFrameTime && v <= kMaxFixedFrameTime))
                    return fmt::format("expected seconds between {} and {:.4f} (1/15), got '{}'", kMinFixedFrameTime,
                                       kMaxFixedFrameTime, engine::ShortQuote(text));
                return {};
            },
            "S"));
    app.add_option("--data-dir", options.dataDir, "Folder for saves and the device id");
    app.add_option("--content", options.contentDir, "Content folder (default: the one this build was made from)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--navmesh", options.navmesh,
                   "Navigation meshes: baked (the build's, else kept), kept (the data folder's, else built) or "
                   "build (built, nothing read or written on disk)")
        ->check(CLI::IsMember({"baked", "kept", "build"}));
    std::string log = "off";
    app.add_option("--log", log, "Diagnostic logging: on or off")->check(CLI::IsMember({"on", "off"}));
    std::string window;
    app.add_option("--window", window, "Window size in pixels, WxH (default 1280x720)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                int w = 0, h = 0;
                return engine::ParseWindowSize(text, w, h) ? std::string() : "expected WxH, got '" + text + "'";
            },
            "WxH"));
    app.add_flag("--fullscreen", options.fullscreen, "Fill the screen");
    app.add_option("--screenshot", options.screenshot, "Write the last frame as a PNG (with --frames)");
    std::string safeArea;
    app.add_option("--safe-area", safeArea, "The display's unsafe margins in pixels: left,bottom,right,top")
        ->type_name("L,B,R,T")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                float v[4];
                char tail = 0;
                // The extra %c catches leftovers: "0,34,0,47" gives 4, but "0,34,0,47px" also
                // fills tail and gives 5, and "0,34,0" gives 3. Only exactly 4 passes.
                const int n = std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &tail);
                if (n != 4) return "expected four numbers L,B,R,T, got '" + text + "'";
                for (float x : v)
                    if (!(x >= 0 && x <= 4096)) return "each margin is 0..4096 pixels, got '" + text + "'";
                return std::string();
            },
            "L,B,R,T"));
    app.add_option("--screenshot-on", options.screenshotOn,
                   "Write --screenshot at a moment of play (perk, boss, death or end) and end the run there")
        ->check(CLI::IsMember({"perk", "boss", "death", "end"}));
    std::vector<std::string> every;
    app.add_option("--screenshot-every", every, "Write a PNG every K frames into DIR")->expected(2)->type_name("K DIR");
    app.add_flag("--stats", options.stats, "Print frame-time statistics at exit");
    app.add_option("--touch-script", options.touchScript, "Drive the run with the touches of a JSON script")
        ->check(CLI::ExistingFile);
    // Digits only, so -1 cannot be typed; a level still negative after the parse means the option
    // was left out, and the cross-checks below rely on that.
    app.add_option("--level", options.level, "Start the level node with this id (0: the first level)")
        ->check(WholeNumber("the level node"));
    app.add_option("--session-name", options.sessionName, "Name the level's session (a 4-character short id)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                const std::string problem = Util::SessionNameProblem(text);
                return problem.empty() ? std::string()
                                       : "expected 4 capital letters or digits, got '" + text + "': " + problem;
            },
            "XXXX"));
    app.add_flag("--print-level", options.printLevel, "Print the generated room chain of --level as JSON and exit");
    app.add_option("--report", options.reportFile, "Write the run's figures as JSON to FILE when it ends");
    app.add_flag("--deterministic", options.deterministic,
                 "Read game time wherever the wall clock would be read; fixed frame time even with a window");
    app.add_flag("--autoplay", options.autoplay,
                 "Let the pilot play the level of --level, or without --level play from the world map");
    app.add_option("--autoplay-levels", options.autoplayLevels,
                   "Levels the pilot plays from the world map, one after another (default 1)")
        ->check(CLI::Range(1, 1000));
    app.add_option("--record", options.recordFile, "Write the run's inputs per frame to FILE")->type_name("FILE");
    app.add_option("--replay", options.replayFile, "Play the inputs recorded in FILE instead of live input")
        ->type_name("FILE");
    app.add_option("--room-screenshots", options.roomScreenshotDir, "Write a PNG of each room's clearing into DIR")
        ->type_name("DIR");
    app.add_flag("--analytics", options.printAnalytics,
                 "Print the analytics consent and the queued events as JSON and exit");
    app.add_option("--analytics-consent", options.analyticsConsent, "Record the answer to the analytics question")
        ->check(CLI::IsMember({"yes", "no"}))
        ->type_name("yes|no");
    app.add_flag("--no-resume", options.noResume, "Drop a suspended run instead of resuming it");
    app.add_flag("--print-save", options.printSave, "Print the saved preferences as JSON and exit");
    app.add_flag("--reset-save", options.resetSave, "Remove the saved progress (store, backup, suspended run) and exit");
    std::string arena;
    app.add_option("--arena", arena,
                   "Fight the listed enemies in one room of --level (default 0): KIND:COUNT[,KIND:COUNT...]")
        ->type_name("LIST");
    std::vector<std::string> gameOptions;
    app.add_option("--option", gameOptions, "Set a game option for this run, NAME=VALUE (repeatable): " +
                                                GameOptions::NameList())
        ->type_name("NAME=VALUE")
        ->take_all();
    try {
        app.parse(argc, argv);
        for (const std::string& entry : gameOptions) {
            const size_t eq = entry.find('=');
            std::string why;
            // The pair is tried on a throwaway object, and accepted pairs are stored in
            // command-line order. The split is at the first '=', so a value may itself contain
            // one.
            GameOptions scratch;
            if (eq == std::string::npos)
                why = "expected NAME=VALUE, got '" + entry + "' (options: " + GameOptions::NameList() + ")";
            else if (scratch.Set(entry.substr(0, eq), entry.substr(eq + 1), why))
                options.gameOptions.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
            if (!why.empty()) throw CLI::ValidationError("--option", why);
        }
        if (options.printSave && options.resetSave)
            throw CLI::ValidationError("--reset-save", "not with --print-save");
        // The count test catches an option given with an empty value, which would otherwise look
        // like no arena at all; ParseArenaList then reports it as an error.
        if (!arena.empty() || app.count("--arena") > 0) {
            std::string why;
            if (!ParseArenaList(arena, options.arena, why)) throw CLI::ValidationError("--arena", why);
            // An arena run without --level gets level 0, because a negative level stands for the
            // world map, which has no room to fight in.
            if (options.level < 0) options.level = 0;
            if (options.printLevel) throw CLI::ValidationError("--arena", "plays one room: not with --print-level");
            if (!options.replayFile.empty())
                throw CLI::ValidationError("--arena", "not with --replay (a recording names its own arena)");
        }
        if (!options.replayFile.empty() && (options.autoplay || !options.touchScript.empty()))
            throw CLI::ValidationError("--replay", "plays recorded input: not with --autoplay or --touch-script");
        if ((options.printLevel || !options.sessionName.empty()) && options.level < 0 && options.arena.empty())
            throw CLI::ValidationError(options.printLevel ? "--print-level" : "--session-name", "needs --level N");
        if (!every.empty()) {
            // K shares its option with a folder name, so the number check runs here on the first
            // value alone instead of being attached to the option.
            std::string k = every[0];
            if (const std::string why = WholeNumber("frames")(k); !why.empty() || k == "0")
                throw CLI::ValidationError("--screenshot-every", why.empty() ? "K must be at least 1" : why);
            options.screenshotEvery = std::stoull(k);
            options.screenshotDir = every[1];
        }
        if (!options.screenshotOn.empty() && options.screenshot.empty())
            throw CLI::ValidationError("--screenshot-on", "needs --screenshot FILE to write");
        // With frames at 0 the run has no set last frame, so a lone --screenshot is refused;
        // --frames 300 or a named moment settles it.
        if (!options.screenshot.empty() && options.frames == 0 && options.screenshotOn.empty())
            throw CLI::ValidationError("--screenshot", "needs --frames N or --screenshot-on to know which frame to write");
    } catch (const CLI::CallForHelp&) {
        // Help and version requests are exceptions in CLI11 too, derived from ParseError, so their
        // handlers must stand before the general one or they would end with code 2.
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << "breachline " BREACHLINE_VERSION "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "breachline: " << e.what() << "\nRun 'breachline --help' for the options.\n";
        return 2;
    }
    // Reached only after a successful parse. The validators kept none of the numbers they read, so
    // the window and margin texts are parsed again; an empty text leaves the fields as they were.
    options.log = log == "on";
    if (!window.empty()) engine::ParseWindowSize(window, options.windowWidth, options.windowHeight);
    if (!safeArea.empty())
        std::sscanf(safeArea.c_str(), "%f,%f,%f,%f", &options.safeArea[0], &options.safeArea[1], &options.safeArea[2],
                    &options.safeArea[3]);
    return std::nullopt;
}
