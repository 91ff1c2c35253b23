#pragma once
// The render server of a runtime. Each frame (OnRender) it clears its draw list, lets every
// registered render component and contributor add to it, and hands it with the main camera to the
// backend: the GL renderer, or the null renderer of headless runs, which still gets the full list so
// tests can inspect what would be drawn.
//
// One render system per runtime; components find it through For(runtime). It must be destroyed
// before the runtime it was made for.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/Handle.h"
#include "core/RuntimeSystem.h"
#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/RenderIds.h"

namespace engine {

class CameraComponent;
class DrawContributor;
class GameObject;
class RenderComponent;
class MeshRenderer;
class Renderer;
class Runtime;

class RenderSystem final : public RuntimeSystem {
public:
    // Adds itself to the runtime and registers the render components that are already enabled.
    RenderSystem(Runtime& runtime, Renderer& renderer);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* For(const Runtime& runtime);

    Renderer& renderer() { return renderer_; }
    Runtime& runtime() { return runtime_; }
    RenderEnvironment& environment() { return list_.environment; }
    // The list built by the last frame.
    const DrawList& drawList() const { return list_; }

    // Off: OnRender builds no list and calls no backend, for headless runs whose pictures nobody
    // looks at (the simulation is unchanged: nothing in it reads the draw list). On by default.
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    bool drawing() const { return drawing_; }

    // Frame pacing: while the interval is above 0, a frame is drawn only once at least that many
    // seconds of frame time have gone by since the last one drawn (menus draw at most 30 a second
    // whatever the frame rate, while the simulation keeps stepping every frame). A screenshot
    // request draws its frame regardless. 0 draws every frame.
    void SetFrameInterval(float seconds) { frameInterval_ = seconds > 0 ? seconds : 0.0f; }
    float frameInterval() const { return frameInterval_; }
    // Whether the last OnRender drew (the shell presents only frames that were drawn).
    bool drewLastFrame() const { return drewLastFrame_; }
    uint64_t framesDrawn() const { return framesDrawn_; }

    // Size of the image in pixels (the window's drawable size, or the screenshot size).
    void SetViewportSize(Vec2 pixels);
    Vec2 viewportSize() const { return viewportSize_; }

    // The camera used while no camera component is enabled (its viewport size is replaced by ours).
    void SetCamera(const Camera& camera) { fallbackCamera_ = camera; }
    // Null goes back to the first enabled camera component.
    void SetMainCamera(CameraComponent* camera);
    CameraComponent* mainCamera() const;
    // The camera as it stands now, with the current viewport: what the next frame draws through, so
    // WorldToScreenPoint and ScreenPointToRay agree with the picture.
    Camera CurrentCamera() const;

    // The renderer's texture of particle sheet `index` (see ParticleSheets), uploaded on first use
    // and again when the sheet is replaced; kNoTexture for an index that is not a sheet.
    TextureId SheetTexture(int index);

    void AddContributor(DrawContributor* contributor);
    void RemoveContributor(DrawContributor* contributor);

    // Merges the mesh renderers under `root` (enabled ones, in active objects) into one static batch
    // drawn every frame from now on; they stop drawing one by one and no longer follow their
    // transforms. The batch goes away with the root object (so with its scene).
    StaticBatchId BatchStatic(GameObject& root);

    // Writes the next rendered frame to a PNG file (logs an error when the backend cannot capture).
    // Several requests for one frame each get their file.
    void RequestScreenshot(std::filesystem::path path);
    bool screenshotPending() const { return !screenshotPaths_.empty(); }
    // Screenshots that could not be written (each logged as an error).
    uint64_t screenshotFailures() const { return screenshotFailures_; }

    // Wall milliseconds of the last OnRender (collecting and submitting).
    float lastRenderMs() const { return lastRenderMs_; }
    size_t componentCount() const { return components_.size(); }

    void OnRender(Runtime& runtime) override;

private:
    friend class RenderComponent;
    friend class CameraComponent;
    void Register(RenderComponent& component);
    void Unregister(RenderComponent& component);
    void RegisterCamera(CameraComponent& camera);
    void UnregisterCamera(CameraComponent& camera);

    struct Batch {
        StaticBatchId id = 0;
        Handle<GameObject> root;
    };

    Runtime& runtime_;
    Renderer& renderer_;
    DrawList list_;
    Vec2 viewportSize_{1280.0f, 720.0f};
    Camera fallbackCamera_;
    Handle<CameraComponent> mainCamera_;
    std::vector<RenderComponent*> components_;
    std::vector<CameraComponent*> cameras_; // in the order they were enabled
    std::vector<DrawContributor*> contributors_;
    std::vector<Batch> batches_;
    struct SheetTextureEntry {
        TextureId texture = kNoTexture;
        uint32_t revision = 0;
    };
    std::vector<SheetTextureEntry> sheetTextures_; // by sheet index
    std::vector<std::filesystem::path> screenshotPaths_;
    uint64_t screenshotFailures_ = 0;
    float lastRenderMs_ = 0.0f;
    bool drawing_ = true;
    float frameInterval_ = 0;   // seconds; 0 draws every frame
    float sinceDrawn_ = 0;      // frame seconds since the last frame drawn
    bool drewLastFrame_ = false;
    uint64_t framesDrawn_ = 0;
    // BatchStatic's lists, kept so that batching room after room reuses them.
    std::vector<MeshRenderer*> batchRenderers_;
    std::vector<MeshInstance> batchInstances_;
};

} // namespace engine
