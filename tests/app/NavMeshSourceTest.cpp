// A level plays the same whether its navigation meshes were baked by the build, read back from the
// data folder or built at the start: the same pilot run gives the same state hash each way, and the
// log says which way the meshes came.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int exitCode = -1;
    std::string log;
    nlohmann::json report;
};

// The pilot's run of the first level (at the longest frame time, to keep it short) with --navmesh
// `mode`, in the data folder `data`.
Outcome Play(const fs::path& data, const std::string& mode) {
    const fs::path report = data.parent_path() / (data.filename().string() + "-" + mode + ".json");
    const std::string command = "'" BREACHLINE_EXE "' --headless --deterministic --autoplay --level 0 "
                                "--session-name KQ7M --fixed-dt 0.0666 --frames 6000 --navmesh " +
                                mode + " --data-dir '" + data.string() + "' --report '" + report.string() +
                                "' > /dev/null 2>&1";
    Outcome r;
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.log = Slurp(data / "breachline.log");
    r.report = nlohmann::json::parse(Slurp(report), nullptr, false);
    return r;
}

TEST(NavMeshSource, BakedKeptAndBuiltMeshesPlayTheSameRun) {
    const fs::path dir = fs::path(testing::TempDir()) / ("navmesh_source_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* mode;
        const char* data; // runs that share a folder see what the earlier ones kept
        const char* source;
        bool keeps; // a mesh file is in the data folder afterwards
    };
    const Case cases[] = {
        {"baked", "baked", "read from the baked folder", false},
        {"kept", "kept", "built", true},
        {"kept", "kept", "read from the cache folder", true},
    };
    std::string hash;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " -> " + c.source);
        const Outcome run = Play(dir / c.data, c.mode);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_NE(run.log.find(std::string("navigation: meshes ") + c.source), std::string::npos) << run.log;
        EXPECT_EQ(fs::exists(dir / c.data / "navmesh"), c.keeps);
        ASSERT_TRUE(run.report.is_object() && run.report["stateHash"].is_string()) << "the level ended";
        EXPECT_GT(run.report["pilot"]["shotsFired"].get<int>(), 0);
        if (hash.empty()) hash = run.report["stateHash"];
        EXPECT_EQ(run.report["stateHash"], hash);
    }
    fs::remove_all(dir);
}

} // namespace
