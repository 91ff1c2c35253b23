#include "AppOptions.h"

#include <cstdlib>
#include <ostream>

#include <CLI/CLI.hpp>

std::optional<int> ParseAppOptions(int argc, const char* const* argv, AppOptions& options, std::ostream& out,
                                   std::ostream& err) {
    CLI::App app{"Breachline: a top-down action shooter.", "breachline"};
    app.set_version_flag("--version", "breachline " BREACHLINE_VERSION);
    app.add_flag("--headless", options.headless, "Run without a window or audio device");
    const CLI::Validator wholeNumber(
        [](std::string& text) -> std::string {
            if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
                return "expected a whole number of frames, got '" + text + "'";
            return {};
        },
        "N");
    app.add_option("--frames", options.frames, "Stop after N frames (0: no limit)")->check(wholeNumber);
    app.add_option("--fixed-dt", options.fixedDt, "Seconds of game time per frame when headless")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                if (text.empty() || *end != '\0' || !(v >= 0.0001 && v <= 1.0 / 3.0))
                    return "expected seconds between 0.0001 and 0.333, got '" + text + "'";
                return {};
            },
            "S"));
    app.add_option("--data-dir", options.dataDir, "Folder for saves and the device id");
    app.add_option("--content", options.contentDir, "Content folder (default: the one this build was made from)")
        ->check(CLI::ExistingDirectory);
    std::string log = "off";
    app.add_option("--log", log, "Diagnostic logging: on or off")->check(CLI::IsMember({"on", "off"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << "breachline " BREACHLINE_VERSION "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "breachline: " << e.what() << "\nRun 'breachline --help' for the options.\n";
        return 2;
    }
    options.log = log == "on";
    return std::nullopt;
}
