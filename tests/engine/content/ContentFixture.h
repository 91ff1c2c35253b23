#pragma once
// Component types with one field of every kind content can hold, registered in a registry of the
// test's own, and a library over a scratch content folder.
#include <filesystem>
#include <string>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Curve.h"
#include "math/Types.h"
#include "support/HeadlessWorld.h"

namespace testing_support {

enum class Mood { Calm, Angry };

struct Wave {
    int count = 1;
    float delay = 0.5f; // game seconds
    engine::Handle<engine::GameObject> at; // where it comes from
    static void Describe(engine::TypeBuilder<Wave>& t);
};

class Gauge : public engine::Component {
public:
    float speed = 1.0f;
    int hits = 0;
    bool armed = false;
    std::string label = "none";
    Mood mood = Mood::Calm;
    engine::Vec3 offset{0.0f};
    engine::Quat turn{1, 0, 0, 0};
    engine::Color tint;
    engine::Curve falloff;
    std::vector<int> steps;
    std::vector<Wave> waves;
    engine::TemplateRef spawn;
    engine::SoundRef sound;
    static void Describe(engine::TypeBuilder<Gauge>& t);
};

class Marker : public engine::Component {};

class Linker : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    engine::Handle<Marker> marker;
    std::vector<engine::Handle<engine::GameObject>> group;
    static void Describe(engine::TypeBuilder<Linker>& t);
};

class ContentFixture {
public:
    ContentFixture();
    ~ContentFixture();
    // Writes <root>/<relative> (folders made as needed).
    void Write(const std::string& relative, const std::string& text);

    engine::TypeRegistry registry;
    std::filesystem::path root;
    engine::TemplateLibrary library;
};

} // namespace testing_support
