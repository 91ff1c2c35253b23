#pragma once
// Everything one frame draws, as plain data. Callers clear it at the start of a frame and fill it;
// the renderer reads it. Clearing keeps every buffer's capacity, so a warm list fills without
// allocating.
//
// Order of drawing: opaque meshes and static batches, then blended meshes back to front, ribbons,
// particles back to front, world text (over the scene), and last the UI elements in the order added.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "math/Types.h"
#include "render/Material.h"
#include "render/PrimitiveMesh.h"
#include "render/RenderIds.h"

namespace engine {

struct MeshInstance {
    Mat4 world{1.0f};
    Color color;                  // alpha < 1 draws blended
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    MaterialId material = MaterialId::Standard;
    bool unlit = false;           // emissive: the colour as it is, no lighting
    float flash = 0.0f;           // [0, 1]: drawn this much towards white (a hit's flash)
};

enum class ParticleShape : uint8_t { Disc, Square };

// A camera-facing square: a plain shape, or a rectangle of a texture (a particle sheet's frame)
// tinted by the colour.
struct Particle {
    Vec3 position{0.0f};
    float size = 1.0f;     // world units, edge length
    float rotation = 0.0f; // degrees, counter-clockwise on screen
    Color color;
    ParticleShape shape = ParticleShape::Disc;
    TextureId texture = kNoTexture;
    Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}; // u0, v0, u1, v1 (v up) of the texture
};

struct RibbonPoint {
    Vec3 position{0.0f};
    float width = 0.1f; // world units
    Color color;
};

// A camera-facing strip through points[first, first + count).
struct Ribbon {
    uint32_t first = 0;
    uint32_t count = 0;
};

// Text placed in the world, facing the camera.
struct WorldText {
    Vec3 position{0.0f};
    float size = 1.0f;       // world units, height of a line
    Color color;
    Vec2 pivot{0.5f, 0.5f};  // where position sits on the text block: (0, 0) bottom left, (1, 1) top right
    uint32_t textOffset = 0; // into DrawList::TextChars
    uint32_t textLength = 0;
};

enum class UiKind : uint8_t { Quad, Text };
// How much of a quad shows: Horizontal from the left edge, Vertical from the bottom edge, Radial
// clockwise from twelve o'clock; fillAmount in [0, 1].
enum class UiFill : uint8_t { None, Horizontal, Vertical, Radial };

// A quad or line of text of the interface. Screen elements (panel 0) are in pixels with (0, 0) at
// the bottom left; elements of a world panel are in that panel's units, placed in the world by its
// matrix (see DrawList::AddUiPanel).
struct UiElement {
    UiKind kind = UiKind::Quad;
    Vec2 min{0.0f};           // quad: bottom-left corner; text: anchor point
    Vec2 max{0.0f};           // quad: top-right corner
    Color color;              // multiplies the texture
    TextureId texture = kNoTexture;
    Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}; // texture rectangle u0, v0, u1, v1 (v up)
    UiFill fill = UiFill::None;
    float fillAmount = 1.0f;
    float textSize = 16.0f;   // pixels, height of a line
    Vec2 pivot{0.0f, 0.0f};   // as WorldText::pivot
    uint32_t textOffset = 0;
    uint32_t textLength = 0;
    uint32_t panel = 0;       // 0: the screen; else DrawList::UiPanels()[panel - 1]
    float rotation = 0.0f;    // quads: degrees counter-clockwise about their centre
};

struct DirectionalLight {
    Vec3 direction{0.3f, -1.0f, 0.5f}; // the way the light travels (need not be unit length)
    Color color;
    float intensity = 1.0f; // [0, 8]
};

struct RenderEnvironment {
    DirectionalLight light;
    Color ambient{0.35f, 0.35f, 0.4f, 1.0f};
    Color clearColor{0.05f, 0.05f, 0.07f, 1.0f};
};

class DrawList {
public:
    // Empties the list; capacity and the environment are kept.
    void Clear();

    MeshInstance& AddMesh(PrimitiveMesh mesh, const Mat4& world, Color color,
                          MaterialId material = MaterialId::Standard);
    void AddMesh(const MeshInstance& instance) { meshes_.push_back(instance); }
    void AddStaticBatch(StaticBatchId batch) { staticBatches_.push_back(batch); }
    void AddParticle(const Particle& particle) { particles_.push_back(particle); }

    // A ribbon is built point by point; one with fewer than two points draws nothing.
    void BeginRibbon();
    void AddRibbonPoint(const RibbonPoint& point);
    void EndRibbon();
    void AddRibbon(std::span<const RibbonPoint> points);

    void AddWorldText(Vec3 position, std::string_view text, float size, Color color,
                      Vec2 pivot = Vec2(0.5f, 0.5f));
    UiElement& AddUiQuad(Vec2 min, Vec2 max, Color color);
    UiElement& AddScreenText(Vec2 anchor, std::string_view text, float size, Color color,
                             Vec2 pivot = Vec2(0.0f, 0.0f));
    // Opens a world-space panel (a health bar's canvas): UI elements added until the next panel or
    // EndUiPanel are in panel units, mapped to the world by `panelToWorld` (x right, y up on the
    // panel). World panels draw over the scene before world text; screen elements draw last.
    void AddUiPanel(const Mat4& panelToWorld);
    void EndUiPanel() { currentPanel_ = 0; }

    RenderEnvironment environment;

    std::span<const MeshInstance> Meshes() const { return meshes_; }
    std::span<const StaticBatchId> StaticBatches() const { return staticBatches_; }
    std::span<const Particle> Particles() const { return particles_; }
    std::span<const Ribbon> Ribbons() const { return ribbons_; }
    std::span<const RibbonPoint> RibbonPoints() const { return ribbonPoints_; }
    std::span<const WorldText> WorldTexts() const { return worldTexts_; }
    std::span<const UiElement> UiElements() const { return ui_; }
    std::span<const Mat4> UiPanels() const { return uiPanels_; }
    std::string_view Text(uint32_t offset, uint32_t length) const;

private:
    uint32_t StoreText(std::string_view text);

    std::vector<MeshInstance> meshes_;
    std::vector<StaticBatchId> staticBatches_;
    std::vector<Particle> particles_;
    std::vector<Ribbon> ribbons_;
    std::vector<RibbonPoint> ribbonPoints_;
    std::vector<WorldText> worldTexts_;
    std::vector<UiElement> ui_;
    std::vector<Mat4> uiPanels_;
    uint32_t currentPanel_ = 0;
    std::string chars_; // the text of every WorldText and text UiElement, back to back
    bool ribbonOpen_ = false;
};

} // namespace engine
