// The world never shows the clear colour: what lies beyond a room's walls is terrain, scenery or fog.
// Frames of the executable, offscreen at a small size: a fight in an arena and the clearing of each
// room of a level (every room but the start room stands far from the world's origin, where the fog
// once swallowed the far terrain whole). A patch of pixels within a step or two of the clear colour
// is a hole in the world.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The forest's clear colour as the scene names it, in 8-bit steps.
Rgb ClearColour() {
    std::ifstream in(fs::path(CONTENT_DIR) / "Scenes/Forest.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    for (const nlohmann::json& object : scene.value("objects", nlohmann::json::array()))
        for (const nlohmann::json& c : object.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "RenderSettings" && c.contains("clearColor")) {
                const auto step = [&](int i) { return static_cast<int>(std::lround(c["clearColor"][i].get<float>() * 255.0f)); };
                return {step(0), step(1), step(2)};
            }
    ADD_FAILURE() << "the forest names no clear colour";
    return {};
}

// Pixels of the PNG at `path` that sit, with all eight neighbours, within `tolerance` steps of
// `colour` in every channel: a patch of it, not an edge that happens to blend through it. -1 when
// the file does not read as a picture.
long CountPatches(const fs::path& path, Rgb colour, int tolerance = 2) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!pixels) return -1;
    std::vector<bool> near(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < near.size(); ++i) {
        const unsigned char* p = pixels + 3 * i;
        near[i] = std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                  std::abs(p[2] - colour.b) <= tolerance;
    }
    stbi_image_free(pixels);
    long n = 0;
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            bool patch = true;
            for (int dy = -1; dy <= 1 && patch; ++dy)
                for (int dx = -1; dx <= 1 && patch; ++dx) patch = near[static_cast<size_t>((y + dy) * w + x + dx)];
            n += patch;
        }
    return n;
}

class NoVoid : public ::testing::Test {
protected:
    // The temporary folder is shared with every other checkout on the machine: one per process.
    NoVoid() : dir_(fs::path(testing::TempDir()) / ("no_void_test_" + std::to_string(getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~NoVoid() override { fs::remove_all(dir_); }

    int Run(const std::string& args) const {
        const std::string command = "'" BREACHLINE_EXE "' --headless --deterministic --window 640x360 " + args +
                                    " --data-dir '" + (dir_ / "data").string() + "' > /dev/null 2> '" +
                                    (dir_ / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Errors() const {
        std::ifstream in(dir_ / "err.txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

TEST_F(NoVoid, AFightFrameShowsNoClearColour) {
    const fs::path shot = dir_ / "fight.png";
    ASSERT_EQ(Run("--arena GRUNT:3,ELITE:2,ROLLER:2,EYEBOT:1,TURRET:1 --session-name FT3K --autoplay --frames 200 "
                  "--screenshot '" + shot.string() + "'"),
              0)
        << Errors();
    EXPECT_EQ(CountPatches(shot, ClearColour()), 0);
}

TEST_F(NoVoid, NoRoomAwayFromTheOriginShowsClearColour) {
    const fs::path rooms = dir_ / "rooms";
    fs::create_directories(rooms);
    ASSERT_EQ(Run("--level 0 --session-name AB2C --autoplay --fixed-dt 0.0333 --frames 2400 --room-screenshots '" +
                  rooms.string() + "'"),
              0)
        << Errors();
    std::vector<fs::path> shots;
    for (const fs::directory_entry& e : fs::directory_iterator(rooms)) shots.push_back(e.path());
    std::ranges::sort(shots);
    ASSERT_GE(shots.size(), 3u) << "the pilot clears the start room and two more";
    const Rgb clear = ClearColour();
    for (const fs::path& shot : shots) EXPECT_EQ(CountPatches(shot, clear), 0) << shot.filename();
}

} // namespace
