/*
 * Ties the test components to their JSON keys and sets up a registry and library over a scratch
 * folder that lives as long as the fixture. The Describe functions pair each key with a member,
 * the constructor registers the types, and Write puts content where the library looks for it.
 * Tests can register more types before loading content that names them.
 */
#include "engine/content/ContentFixture.h"

#include <fstream>
#include <random>

#include "content/TypeBuilder.h"

namespace testing_support {

using engine::TypeBuilder;

// Wave is a plain record held in a list by Gauge, not a component, so it is described here but not
// registered by name.
void Wave::Describe(TypeBuilder<Wave>& t) {
    t.Field("count", &Wave::count).Field("delay", &Wave::delay).Field("at", &Wave::at);
}

void Gauge::Describe(TypeBuilder<Gauge>& t) {
    t.Field("speed", &Gauge::speed)
        .Field("hits", &Gauge::hits)
        .Field("armed", &Gauge::armed)
        .Field("label", &Gauge::label)
        .Field("mood", &Gauge::mood)
        .Field("offset", &Gauge::offset)
        .Field("turn", &Gauge::turn)
        .Field("tint", &Gauge::tint)
        .Field("falloff", &Gauge::falloff)
        .Field("steps", &Gauge::steps)
        .Field("waves", &Gauge::waves)
        .Field("spawn", &Gauge::spawn)
        .Field("sound", &Gauge::sound);
}

void Linker::Describe(TypeBuilder<Linker>& t) {
    t.Field("target", &Linker::target).Field("marker", &Linker::marker).Field("group", &Linker::group);
}

namespace {
// Only picks a name. The random number keeps test processes that run at the same time apart; the
// constructor makes the folder.
std::filesystem::path ScratchFolder() {
    std::random_device seed;
    return std::filesystem::temp_directory_path() / ("bl-content-" + std::to_string(seed()));
}
} // namespace

ContentFixture::ContentFixture() : root(ScratchFolder()), library(root, registry) {
    registry.Register<Gauge>("Gauge");
    registry.Register<Marker>("Marker");
    registry.Register<Linker>("Linker");
    registry.RegisterEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    // Accepts just these two names, so other sound names in test content count as unknown.
    registry.SetSoundCatalog([](std::string_view name) { return name == "Shot" || name == "Door"; });
    std::filesystem::create_directories(root);
}

ContentFixture::~ContentFixture() {
    std::error_code ignored;
    // The error_code form reports failure without throwing, and an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(root, ignored);
}

void ContentFixture::Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    // Replaces an existing file. Binary mode keeps line ends as given, and the temporary stream
    // closes here, so the text can be loaded at once.
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace testing_support
