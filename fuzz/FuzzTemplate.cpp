// Templates (or, built with BL_FUZZ_SCENE, scenes), decoded against every registered component
// type; templates they name are read from the shipped content.
#include <memory>

#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "GameTypes.h"
#include "content/DecodeContext.h"
#include "content/Template.h"
#include "content/TemplateLibrary.h"
#include "content/TemplateParser.h"
#include "content/TypeRegistry.h"
#include "core/JsonText.h"
#include "core/Log.h"

namespace {

// The lambda runs on the first call only, so the types are registered once and later inputs share
// one library. It is never deleted, so its destructor does not run at exit.
engine::TemplateLibrary& Library() {
    static engine::TemplateLibrary* library = [] {
        engine::Log::SetEcho(false);
        engine::TypeRegistry& registry = engine::TypeRegistry::Global();
        RegisterGameTypes(registry);
        // Answers yes for every sound name, so the catalog turns none down whatever the input
        // spells.
        registry.SetSoundCatalog([](std::string_view) { return true; });
        return new engine::TemplateLibrary(BREACHLINE_SOURCE_DIR "/content", registry);
    }();
    return *library;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::TemplateLibrary& library = Library();
    nlohmann::json doc;
    std::string why;
    // Text that does not parse as JSON ends here; the template parser gets only a parsed document.
    if (!engine::ParseJsonText(AsText(data, size), doc, why)) return 0;
    engine::DecodeContext ctx("fuzz.json", library.registry(), &library);
    engine::TemplateParser parser(ctx, &library);
    auto t = std::make_unique<engine::Template>();
#ifdef BL_FUZZ_SCENE
    parser.ParseScene(doc, *t);
#else
    parser.ParseTemplate(doc, *t);
#endif
    return 0;
}
