#pragma once
// Project-wide content: the layer names (Settings/Layers.json) and the scenes by build index
// (Scenes/scenes.json), and the scene loader that builds a scene's objects from its file.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class TemplateLibrary;
struct SceneInfo;

class ContentProject {
public:
    // {"layers": ["Default", "TransparentFX", ...]}: up to 32 names, "" for an unnamed layer.
    // Returns false (after logging why) and leaves the names as they were on a bad file.
    static bool LoadLayers(const std::filesystem::path& contentRoot);
    // {"scenes": ["Scenes/Boot", ...]}: resource paths of scene files; the position is the build index.
    static bool LoadSceneList(const std::filesystem::path& contentRoot, std::vector<SceneInfo>& out);
    // Layers, scenes and the scene loader, for a runtime about to boot.
    static bool Install(Runtime& runtime, TemplateLibrary& library);
};

} // namespace engine
