/*
 * Collects a frame's draw list from static batches, registered components and contributors, then
 * passes it with the current camera to the backend. A process-wide list maps each runtime to its
 * systems, which is how For finds one. Components and cameras hold a back pointer to the system
 * they are registered with; registering, unregistering and destruction keep both sides in step.
 * Backend batches and sheet textures made here are owned here and released at the latest in the
 * destructor, so the renderer must outlive this object.
 */
#include "render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "render/CameraComponent.h"
#include "render/DrawContributor.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSheet.h"
#include "render/RenderComponent.h"
#include "render/Renderer.h"

namespace engine {
namespace {
// Few runtimes live at once (one in the game, one per test), so a list is enough.
std::vector<std::pair<const Runtime*, RenderSystem*>>& Systems() {
    static std::vector<std::pair<const Runtime*, RenderSystem*>> systems;
    return systems;
}
} // namespace

RenderSystem::RenderSystem(Runtime& runtime, Renderer& renderer) : runtime_(runtime), renderer_(renderer) {
    auto& systems = Systems();
    // Looked up before this system is added, as For would otherwise find the new entry itself.
    if (For(runtime)) Log::Error("a second render system was made for one runtime; the newer one is used");
    systems.emplace_back(&runtime, this);
    runtime.AddSystem(this);

    // Components enabled before this system existed are picked up here; Register ignores one that
    // is already in.
    std::vector<RenderComponent*> existing;
    runtime.FindObjectsOfType<RenderComponent>(existing);
    for (RenderComponent* c : existing)
        if (c->isActiveAndEnabled()) Register(*c);
    std::vector<CameraComponent*> cameras;
    runtime.FindObjectsOfType<CameraComponent>(cameras);
    for (CameraComponent* c : cameras)
        if (c->isActiveAndEnabled()) RegisterCamera(*c);
}

RenderSystem::~RenderSystem() {
    // Clears the back pointers, since Register on another system would otherwise call Unregister
    // through a dangling one.
    for (RenderComponent* c : components_) {
        c->system_ = nullptr;
        c->systemIndex_ = -1;
    }
    for (CameraComponent* c : cameras_) c->system_ = nullptr;
    for (const Batch& b : batches_) renderer_.DestroyStaticBatch(b.id);
    for (const SheetTextureEntry& t : sheetTextures_)
        if (t.texture != kNoTexture) renderer_.DestroyTexture(t.texture);
    runtime_.RemoveSystem(this);
    auto& systems = Systems();
    systems.erase(std::remove_if(systems.begin(), systems.end(), [&](const auto& s) { return s.second == this; }),
                  systems.end());
}

RenderSystem* RenderSystem::For(const Runtime& runtime) {
    const auto& systems = Systems();
    // Searches newest first, so a later system hides an earlier one until it is destroyed, after
    // which the earlier one is found again.
    for (auto it = systems.rbegin(); it != systems.rend(); ++it)
        if (it->first == &runtime) return it->second;
    return nullptr;
}

void RenderSystem::SetViewportSize(Vec2 pixels) {
    // A size of 0 by 0 becomes 1 by 1, which keeps a zero height out of aspect ratio divisions.
    viewportSize_ = Vec2(std::max(pixels.x, 1.0f), std::max(pixels.y, 1.0f));
}

void RenderSystem::SetMainCamera(CameraComponent* camera) { mainCamera_ = Handle<CameraComponent>(camera); }

CameraComponent* RenderSystem::mainCamera() const {
    // A disabled main camera keeps its handle, so it takes over again once re-enabled; meanwhile
    // the camera enabled earliest stands in.
    if (CameraComponent* c = mainCamera_.Get(); c && c->isActiveAndEnabled()) return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

Camera RenderSystem::CurrentCamera() const {
    if (const CameraComponent* c = mainCamera()) return c->ToCamera(viewportSize_);
    Camera camera = fallbackCamera_;
    camera.viewportSize = viewportSize_;
    return camera;
}

TextureId RenderSystem::SheetTexture(int index) {
    const ParticleSheets::Sheet* sheet = ParticleSheets::Shared().Get(index);
    if (!sheet || sheet->image.Empty()) return kNoTexture;
    const auto slot = static_cast<size_t>(index);
    // Slots match sheet indices: asking for index 5 first makes six entries, and the other five
    // hold kNoTexture until used.
    if (sheetTextures_.size() <= slot) sheetTextures_.resize(slot + 1);
    SheetTextureEntry& entry = sheetTextures_[slot];
    // A matching revision means the uploaded pixels are current; otherwise the old texture is
    // destroyed before its id is overwritten.
    if (entry.texture != kNoTexture && entry.revision == sheet->revision) return entry.texture;
    if (entry.texture != kNoTexture) renderer_.DestroyTexture(entry.texture);
    const RgbaImage& image = sheet->image;
    entry.texture = renderer_.CreateTexture(
        image.Width(), image.Height(),
        std::span<const uint8_t>(image.Data(), static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 4));
    entry.revision = sheet->revision;
    return entry.texture;
}

void RenderSystem::AddContributor(DrawContributor* contributor) {
    if (contributor && std::find(contributors_.begin(), contributors_.end(), contributor) == contributors_.end())
        contributors_.push_back(contributor);
}

void RenderSystem::RemoveContributor(DrawContributor* contributor) {
    contributors_.erase(std::remove(contributors_.begin(), contributors_.end(), contributor), contributors_.end());
}

void RenderSystem::Register(RenderComponent& component) {
    if (component.system_ == this) return;
    if (component.system_) component.system_->Unregister(component);
    component.system_ = this;
    component.systemIndex_ = static_cast<int32_t>(components_.size());
    components_.push_back(&component);
}

void RenderSystem::Unregister(RenderComponent& component) {
    if (component.system_ != this) return;
    const auto index = static_cast<size_t>(component.systemIndex_);
    // Constant-time removal that does not keep order: removing index 0 of three moves the
    // component at 2 into slot 0 and updates its index. The removed component's own fields are
    // reset last, because when it is itself the last element the line below writes its index
    // again.
    components_[index] = components_.back();
    components_[index]->systemIndex_ = static_cast<int32_t>(index);
    components_.pop_back();
    component.system_ = nullptr;
    component.systemIndex_ = -1;
}

void RenderSystem::RegisterCamera(CameraComponent& camera) {
    if (camera.system_ == this) return;
    camera.system_ = this;
    cameras_.push_back(&camera);
}

void RenderSystem::UnregisterCamera(CameraComponent& camera) {
    if (camera.system_ != this) return;
    // Keeps the order of the rest, because mainCamera falls back to the front one.
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &camera), cameras_.end());
    camera.system_ = nullptr;
}

StaticBatchId RenderSystem::BatchStatic(GameObject& root) {
    std::vector<MeshRenderer*>& renderers = batchRenderers_;
    renderers.clear();
    root.GetComponentsInChildren<MeshRenderer>(renderers);
    std::vector<MeshInstance>& instances = batchInstances_;
    instances.clear();
    for (MeshRenderer* r : renderers) {
        // Skipping renderers already batched lets a second call on the same root merge only what
        // was added since, or return 0.
        if (!r->isActiveAndEnabled() || r->batched_) continue;
        instances.push_back(r->Instance());
        r->batched_ = true;
    }
    if (instances.empty()) return 0;
    const StaticBatchId id = renderer_.CreateStaticBatch(instances);
    if (id != 0) batches_.push_back({id, Handle<GameObject>(&root)});
    return id;
}

void RenderSystem::RequestScreenshot(std::filesystem::path path) { screenshotPaths_.push_back(std::move(path)); }

void RenderSystem::OnRender(Runtime& runtime) {
    drewLastFrame_ = false;
    lastRenderMs_ = 0.0f;
    // A pending screenshot overrides both switched-off drawing and pacing. A skipped frame leaves
    // the previous draw list in place.
    if (!drawing_ && screenshotPaths_.empty()) return;
    if (frameInterval_ > 0 && screenshotPaths_.empty()) {
        // Interface time, which goes on while the game is paused; a frame without any is drawn.
        const float dt = runtime.time().unscaledDeltaTime;
        sinceDrawn_ += dt;
        // With an interval of 1/30 and steps of 1/60, the first step is skipped and the second
        // draws; the small tolerance stops float rounding from delaying it to a third. The
        // remainder is dropped on drawing, so steps of 0.02 draw every 0.04 seconds.
        if (dt > 0 && sinceDrawn_ + 1e-5f < frameInterval_) return;
    }
    sinceDrawn_ = 0;
    drewLastFrame_ = true;
    ++framesDrawn_;
    const auto start = std::chrono::steady_clock::now();
    list_.Clear();
    const Camera camera = CurrentCamera();

    // Batches whose room is gone go with it.
    for (size_t i = 0; i < batches_.size();) {
        if (!batches_[i].root) {
            renderer_.DestroyStaticBatch(batches_[i].id);
            // The last batch fills the gap and i stays put, so the moved one is checked too.
            batches_[i] = batches_.back();
            batches_.pop_back();
            continue;
        }
        list_.AddStaticBatch(batches_[i].id);
        ++i;
    }
    // Looping by index stays valid if a Collect call registers a component and the vector
    // reallocates.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->Collect(list_, camera);
    for (size_t i = 0; i < contributors_.size(); ++i) contributors_[i]->Contribute(list_, camera);

    renderer_.Render(list_, camera);
    // Must follow Render, as WritePng captures the last rendered frame; its time counts towards
    // lastRenderMs_.
    for (const std::filesystem::path& path : screenshotPaths_)
        if (!renderer_.WritePng(path)) ++screenshotFailures_;
    screenshotPaths_.clear();
    lastRenderMs_ = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace engine
