/*
 * Draws a DrawList into an offscreen framebuffer that can then be read back or copied to the
 * window. A frame goes through culling and sorting of meshes, the floor, the other opaque
 * geometry, blended meshes, and last the ribbons, particles, text and interface as batches of
 * quads. Static batches and textures live in GPU buffers from creation to destruction and are
 * named by ids derived from their slot. Program, camera and cut-away state is shared across a
 * frame through Impl, so the passes must run in the order Frame calls them, with the GL context
 * current.
 */
#include "render/GlRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/Log.h"
#include "render/FontAtlas.h"
#include "render/GlProgram.h"
#include "render/GlShaders.h"
#include "render/PrimitiveMeshBuilder.h"
#include "render/StaticGeometry.h"
#include "render/SurfaceTextures.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr int kMaxViewport = 8192; // pixels per side

// One record of the instance buffer: 64 bytes of matrix, 16 of colour, 4 each for unlit and flash,
// 8 of padding. DrawInstances hands these offsets to GL, and unlit and flash must stay neighbours
// because they are read as one two-component attribute.
struct InstanceData {
    Mat4 world;
    Color color;
    float unlit;
    float flash;
    float pad[2];
};
static_assert(sizeof(InstanceData) == 96);

// params carries the SpriteMode, the radial fill (-1 when unused) and the position within the quad
// from 0 to 1. With the mode in the vertex, quads of different modes can share a draw call.
struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
    Vec4 params;
};

enum SpriteMode : int { kFlat = 0, kDisc = 1, kGlyph = 2, kTextured = 3 };
// Sprite passes, drawn in this order: depth-tested world sprites, world text over the scene, the UI.
enum class SpritePass : uint8_t { World, WorldOverlay, Screen };

// A stretch of the sprite vertex array drawn by one call; first and count are in vertices, six to
// a quad.
struct SpriteBatch {
    uint32_t first = 0;
    uint32_t count = 0;
    TextureId texture = kNoTexture;
    SpritePass pass = SpritePass::World;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct GpuStaticBatch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    Vec3 centre{0.0f}; // bounding sphere of the opaque geometry, world units
    float radius = 0.0f;
    std::vector<StaticGeometry::Range> ranges;
    std::vector<StaticGeometry::Round> rounds;
    std::vector<MeshInstance> blended;
    uint32_t triangles = 0;
    bool live = false;
};

struct GpuTexture {
    GLuint id = 0;
    bool live = false;
};

// Index ranges drawn by one multi-draw; a range that starts where the last ended joins it.
struct RoundRuns {
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets; // bytes into the index buffer
    uint32_t end = 0;                 // the index after the last run
    uint32_t triangles = 0;
    // `end` may keep its old value, because Add looks at it only when a run exists.
    void Clear() {
        counts.clear();
        offsets.clear();
        triangles = 0;
    }
    // Adding (0, 36), (36, 36) and (100, 12) gives two runs: 72 indices at byte 0 and 12 at byte
    // 400, with 28 triangles in all.
    void Add(uint32_t first, uint32_t count) {
        triangles += count / 3;
        if (!counts.empty() && end == first) {
            counts.back() += static_cast<GLsizei>(count);
        } else {
            counts.push_back(static_cast<GLsizei>(count));
            offsets.push_back(reinterpret_cast<const void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
        }
        end = first + count;
    }
};

// t is where p projects onto the segment, held to [0, 1] so that points beyond an end measure to
// that end. The lower bound on the divisor covers a segment of no length, which then acts as the
// point a.
float DistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

struct DrawItem {
    const MeshInstance* instance = nullptr;
    float depth = 0.0f; // along the view, for sorting blended items
    uint16_t key = 0;   // material then GPU mesh, for grouping
};

// GPU meshes: one per primitive shape and detail, shape k's at kMeshDetailCount * k + detail.
constexpr size_t MeshSlot(PrimitiveMesh mesh, MeshDetail detail) {
    return kMeshDetailCount * static_cast<size_t>(mesh) + static_cast<size_t>(detail);
}

// The six planes of the view volume (inward normals in xyz, offset in w) from a view-projection
// matrix; a sphere is outside when it lies wholly behind one of them.
struct Frustum {
    std::array<Vec4, 6> planes;
    explicit Frustum(const Mat4& m) {
        // glm stores columns, so a row is gathered across the four of them. A point is inside when
        // -w <= x, y, z <= w in clip space, which makes each plane the last row plus or minus one
        // other.
        const auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        // With unit normals the plane equation yields world distances, which Outside compares with
        // a sphere's radius.
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    // The test is conservative: a sphere near a corner of the view can pass without being visible,
    // which costs a draw but loses nothing on screen.
    bool Outside(Vec3 centre, float radius) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return true;
        return false;
    }
};

// Picks the shader branch for a material. Those not named in the switch share the surface branch,
// with the world size of their texture as a define, and terrain adds one more define on top.
std::string MaterialDefine(MaterialId id) {
    switch (id) {
    case MaterialId::AimVisual: return "#define MATERIAL_AIM_VISUAL 1";
    case MaterialId::ScrollingBackground: return "#define MATERIAL_SCROLLING_BACKGROUND 1";
    case MaterialId::BlobShadow: return "#define MATERIAL_BLOB_SHADOW 1";
    case MaterialId::Standard: return "#define MATERIAL_STANDARD 1";
    default: break;
    }
    std::string d = "#define MATERIAL_SURFACE 1\n#define SURFACE_WORLD_SIZE " + std::to_string(SurfaceWorldSize(id)) +
                    "\n";
    if (id == MaterialId::Terrain) d += "#define MATERIAL_TERRAIN 1\n";
    return d;
}

// Where the cut-away looks (xyz, world) and its radius (w, world units; 0: none), set by the game.
constexpr const char* kCutawayGlobal = "_CutawayTarget";
// Geometry at or below this world height (the floor) never cuts away.
constexpr float kCutawayMinHeight = 0.15f;

// Each material's program comes twice: without the cut-away and with it.
constexpr size_t MeshProgramSlot(MaterialId material, bool cutaway) {
    // Material 3 has slots 6 and 7. Init undoes this with slot / 2 and slot % 2, so the two must
    // change together.
    return 2 * static_cast<size_t>(material) + (cutaway ? 1 : 0);
}

std::string MeshProgramDefines(MaterialId material, bool cutaway) {
    std::string d = MaterialDefine(material);
    // The leading newline is needed because some of MaterialDefine's results end without one, and
    // a second #define on the same line would become part of the first.
    if (cutaway) d += "\n#define CUTAWAY 1\n#define CUTAWAY_MIN_HEIGHT " + std::to_string(kCutawayMinHeight) + "\n";
    return d;
}

// The global values each material reads (see Material.h).
constexpr std::array<const char*, 3> kGlobalNames{"_GlobalAimVisualAlpha", "_GlobalAimVisualAutoAim",
                                                  "_ParallaxPosition"};

// Acts on the vertex array and array buffer bound at the time of the call. Divisor 0 steps the
// attribute per vertex, 1 per instance.
void SetFloatAttribute(GLuint location, int components, GLsizei stride, size_t offset, GLuint divisor = 0) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, divisor);
}

} // namespace

// Owns the GL objects and the scratch arrays of the renderer. Init must succeed before a frame is
// drawn, and Render sets camera and globals before it calls Frame.
struct GlRenderer::Impl {
    struct MeshProgram {
        GlProgram program;
        // A uniform that a program lacks keeps location -1, and GL ignores writes to that, so the
        // variants can share one upload path.
        GLint viewProjection = -1, lightDirection = -1, lightColor = -1, ambient = -1;
        GLint cutaway = -1, cutawayLine = -1, cutawayAcross = -1, eye = -1, surface = -1, fog = -1, fogCentre = -1;
        std::array<GLint, kGlobalNames.size()> globals{};
    };

    GlRendererOptions options;
    std::array<MeshProgram, 2 * kMaterialCount> meshPrograms; // see MeshProgramSlot
    struct SpriteProgram {
        GlProgram program;
        GLint matrix = -1, texture = -1;
    };
    std::array<SpriteProgram, 2> spritePrograms; // untextured batches, textured ones

    std::array<GpuMesh, kMeshDetailCount * kPrimitiveMeshCount> meshes;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0; // bytes
    GLuint spriteVao = 0, spriteVbo = 0;
    size_t spriteCapacity = 0; // bytes

    GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;
    int width = 0, height = 0;
    // True once a frame has been drawn at the current size. A resize drops it, since new storage
    // holds no picture to read or present.
    bool hasFrame = false;

    // Destroyed slots stay in the vector as dead entries and are not handed out again, so an old
    // id cannot come to mean a newer batch.
    std::vector<GpuStaticBatch> batches; // id = index + 1
    std::vector<GpuTexture> textures;    // id = index + kFontAtlasTexture + 1
    FontAtlas font;
    GLuint fontTexture = 0;
    std::vector<GLuint> surfaceTextures; // one per surface material, at its SurfaceLayer

    // Per-frame scratch; cleared, never shrunk.
    std::vector<DrawItem> opaque, blended;
    std::vector<InstanceData> instances;
    std::vector<SpriteVertex> sprites;
    std::vector<SpriteBatch> spriteBatches;
    // Depth along the view and the particle's index, so sorting moves small pairs rather than
    // particles.
    std::vector<std::pair<float, uint32_t>> particleOrder;
    // A static range's round shapes, in runs of indices: those that cannot stand in the cut-away,
    // and those that can.
    std::array<RoundRuns, 2> roundRuns;

    RenderStats stats;
    Camera camera;
    // Not owned. Render points it at the shared globals before each frame.
    const ShaderGlobals* globals = nullptr;
    // Slot of the mesh program in use, which lets UseMeshProgram skip repeated uploads; -1 forces
    // the next one.
    int currentProgram = -1;
    Vec4 cutawayTarget{0.0f}; // this frame's; w > 0 while the cut-away is on

    ~Impl();
    bool Init(std::string& error);
    void ResizeTarget(int w, int h);
    void Frame(const DrawList& list);
    void DrawMeshPasses(const DrawList& list);
    // Static geometry (walls and props) cuts away in front of the target; characters never do.
    void UseMeshProgram(MaterialId material, const RenderEnvironment& env, bool cutaway = false);
    void DrawInstances(size_t meshSlot, size_t first, size_t count);
    void BuildSprites(const DrawList& list);
    // `panel` maps a world panel's units to the world; null for the screen.
    void AddUiElement(const DrawList& list, const UiElement& e, const Mat4* panel);
    void DrawSprites();
    void AddQuad(SpritePass pass, TextureId texture, int mode, const std::array<Vec3, 4>& corners, Vec4 uv,
                 Color color, float radialFill = -1.0f);
    GLuint TextureFor(TextureId id) const;
};

// GL ignores the name 0 in these delete calls, so an Impl whose Init stopped halfway can be
// destroyed too. The context must still be current.
GlRenderer::Impl::~Impl() {
    for (GpuMesh& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (GpuStaticBatch& b : batches) {
        if (!b.live) continue;
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vbo);
        glDeleteBuffers(1, &b.ibo);
    }
    for (GpuTexture& t : textures)
        if (t.live) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &fontTexture);
    glDeleteTextures(static_cast<GLsizei>(surfaceTextures.size()), surfaceTextures.data());
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteBuffers(1, &spriteVbo);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colorBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
}

bool GlRenderer::Impl::Init(std::string& error) {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // The version is compared as one number, 3.3 being 33, before a shader or buffer is created.
    if (major * 10 + minor < 33) {
        error = "OpenGL 3.3 is needed, the context offers " + std::to_string(major) + "." + std::to_string(minor);
        return false;
    }

    for (size_t slot = 0; slot < meshPrograms.size(); ++slot) {
        MeshProgram& p = meshPrograms[slot];
        const auto material = static_cast<MaterialId>(slot / 2);
        if (!p.program.Build(glsl::kMeshVertex, glsl::kMeshFragment, MeshProgramDefines(material, slot % 2 == 1),
                             error))
            return false;
        p.cutaway = p.program.Uniform("uCutaway");
        p.cutawayLine = p.program.Uniform("uCutawayLine");
        p.cutawayAcross = p.program.Uniform("uCutawayAcross");
        p.eye = p.program.Uniform("uEye");
        p.surface = p.program.Uniform("uSurface");
        p.fog = p.program.Uniform("uFog");
        p.fogCentre = p.program.Uniform("uFogCentre");
        p.viewProjection = p.program.Uniform("uViewProjection");
        p.lightDirection = p.program.Uniform("uLightDirection");
        p.lightColor = p.program.Uniform("uLightColor");
        p.ambient = p.program.Uniform("uAmbient");
        // Materials that do not read a global get -1 here, and UseMeshProgram then skips its
        // lookup.
        for (size_t g = 0; g < kGlobalNames.size(); ++g) p.globals[g] = p.program.Uniform(kGlobalNames[g]);
    }
    for (size_t k = 0; k < spritePrograms.size(); ++k) {
        SpriteProgram& p = spritePrograms[k];
        const std::string defines =
            k == 1 ? fmt::format("#define SPRITE_TEXTURED 1\n#define GLYPH_FIELD_PER_PIXEL {:.6f}", FontAtlas::kFieldPerPixel)
                   : std::string();
        if (!p.program.Build(glsl::kSpriteVertex, glsl::kSpriteFragment, defines, error))
            return false;
        p.matrix = p.program.Uniform("uMatrix");
        p.texture = p.program.Uniform("uTexture");
    }

    // The surface materials' textures, one each, mipmapped so that far floors do not shimmer.
    // Bilinear within the nearest level: blending two levels doubles the cost of every textured
    // pixel in the software rasteriser and does not show from the game's camera.
    {
        const SurfaceTextureSet& set = SurfaceTextures();
        surfaceTextures.resize(static_cast<size_t>(set.layers));
        glGenTextures(set.layers, surfaceTextures.data());
        // Rows are packed without padding, while GL's default expects them to start at multiples
        // of four bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The images lie one after another in a single array at four bytes a pixel, so layer n
        // starts at n * layerBytes.
        const size_t layerBytes = static_cast<size_t>(set.size) * static_cast<size_t>(set.size) * 4;
        for (size_t layer = 0; layer < surfaceTextures.size(); ++layer) {
            glBindTexture(GL_TEXTURE_2D, surfaceTextures[layer]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, set.size, set.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         set.rgba.data() + layer * layerBytes);
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    glGenBuffers(1, &instanceVbo);
    // k / kMeshDetailCount and k % kMeshDetailCount take MeshSlot's index apart again, so
    // meshes[MeshSlot(shape, detail)] holds that shape at that detail.
    for (size_t k = 0; k < meshes.size(); ++k) {
        const MeshData& data = SharedPrimitiveMesh(static_cast<PrimitiveMesh>(k / kMeshDetailCount),
                                                   static_cast<MeshDetail>(k % kMeshDetailCount));
        GpuMesh& m = meshes[k];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        SetFloatAttribute(glsl::kPosition, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
        SetFloatAttribute(glsl::kNormal, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        // The index buffer binding is recorded in the bound vertex array, so this has to follow
        // the bind of m.vao. The vertex buffer is recorded by the attribute calls instead.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
    }

    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    // The attributes refer to the buffer object and not its storage, so they stay valid when
    // DrawSprites later gives the buffer more room.
    SetFloatAttribute(glsl::kSpritePosition, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
    SetFloatAttribute(glsl::kSpriteUv, 2, sizeof(SpriteVertex), offsetof(SpriteVertex, uv));
    SetFloatAttribute(glsl::kSpriteColor, 4, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
    SetFloatAttribute(glsl::kSpriteParams, 4, sizeof(SpriteVertex), offsetof(SpriteVertex, params));
    glBindVertexArray(0);

    // Text is optional: a missing font is reported once by the atlas and the game runs without it.
    if (!options.fontPath.empty() && font.Load(options.fontPath)) {
        glGenTextures(1, &fontTexture);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        // The atlas has one byte per pixel, uploaded as tightly packed rows into a single red
        // channel.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.Width(), font.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.Pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colorBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    const GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        error = "OpenGL error 0x" + std::to_string(glError) + " while creating the renderer";
        return false;
    }
    return true;
}

// Frame passes sizes of at least 1 while width and height start at 0, so the first frame allocates
// the storage. Later frames of the same size return at once.
void GlRenderer::Impl::ResizeTarget(int w, int h) {
    if (w == width && h == height) return;
    width = w;
    height = h;
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Both attachments are made again after the storage changes, and the framebuffer is then
    // checked at its new size. An incomplete target is logged, not treated as fatal.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::ErrorF("render target {}x{} is incomplete; frames will be blank", w, h);
    hasFrame = false;
}

// Binds the program for a material and uploads what it needs of camera, light, fog, surface
// texture, cut-away and globals. The upload is skipped when the program is already in use, so
// these values must not change between DrawMeshPasses resetting currentProgram and the end of its
// passes.
void GlRenderer::Impl::UseMeshProgram(MaterialId material, const RenderEnvironment& env, bool cutaway) {
    const auto index = static_cast<int>(MeshProgramSlot(material, cutaway));
    if (currentProgram == index) return;
    currentProgram = index;
    MeshProgram& p = meshPrograms[static_cast<size_t>(index)];
    glUseProgram(p.program.id());
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(camera.ViewProjectionMatrix()));
    // The environment stores the way light travels, while the shader is given the way towards it.
    // A zero direction cannot be normalised and counts as light from straight above.
    const Vec3 toLight = glm::length(env.light.direction) > 0.0f ? -glm::normalize(env.light.direction)
                                                                  : Vec3(0, 1, 0);
    glUniform3f(p.lightDirection, toLight.x, toLight.y, toLight.z);
    const float i = env.light.intensity;
    glUniform3f(p.lightColor, env.light.color.r * i, env.light.color.g * i, env.light.color.b * i);
    glUniform3f(p.ambient, env.ambient.r, env.ambient.g, env.ambient.b);
    glUniform3f(p.eye, camera.position.x, camera.position.y, camera.position.z);
    glUniform3f(p.fog, env.clearColor.r, env.clearColor.g, env.clearColor.b);
    if (p.fogCentre >= 0) {
        // Far terrain fades with its distance from what the player looks at, wherever the room is.
        const Vec3 forward = camera.Forward();
        Vec3 centre = camera.position;
        // Follows the view ray down to height 0: from a height of 10 with forward.y = -0.5 that is
        // 20 units along. A level or rising view does not meet the floor ahead, so the camera's
        // own position serves.
        if (forward.y < -1e-3f) centre += forward * (-camera.position.y / forward.y);
        glUniform2f(p.fogCentre, centre.x, centre.z);
    }
    const int layer = SurfaceLayer(material);
    if (p.surface >= 0 && layer >= 0 && static_cast<size_t>(layer) < surfaceTextures.size()) {
        // Surfaces use texture unit 1. Unit 0 is made active again afterwards because the other
        // texture binds in this code work on whichever unit is active.
        glUniform1i(p.surface, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, surfaceTextures[static_cast<size_t>(layer)]);
        glActiveTexture(GL_TEXTURE0);
    }
    if (cutaway) {
        const Vec3 target(cutawayTarget);
        const Vec3 line = target - camera.position;
        // The small offset gives normalize something to work with when the target lies straight
        // below or above the camera, where the horizontal part is zero.
        const Vec2 across = glm::normalize(Vec2(line.x, line.z) + Vec2(1e-6f));
        glUniform4f(p.cutaway, target.x, target.y, target.z, cutawayTarget.w);
        // The fourth component is the squared length of the eye-to-target line, kept above zero
        // for a target at the eye itself.
        glUniform4f(p.cutawayLine, line.x, line.y, line.z, std::max(glm::dot(line, line), 1e-6f));
        glUniform2f(p.cutawayAcross, across.x, across.y);
    }
    for (size_t g = 0; g < kGlobalNames.size(); ++g) {
        if (p.globals[g] < 0) continue;
        const Vec4 v = globals->GetVector(kGlobalNames[g]);
        glUniform4f(p.globals[g], v.x, v.y, v.z, v.w);
    }
}

// Draws `count` records of the instance buffer starting at `first` with one GPU mesh. The records
// must have been uploaded and the program chosen beforehand.
void GlRenderer::Impl::DrawInstances(size_t meshSlot, size_t first, size_t count) {
    const GpuMesh& m = meshes[meshSlot];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Core OpenGL 3.3 has no base-instance argument, so the attribute offsets are moved instead:
    // first = 10 starts reading at byte 960.
    const size_t base = first * sizeof(InstanceData);
    SetFloatAttribute(glsl::kColor, 4, sizeof(InstanceData), base + offsetof(InstanceData, color), 1);
    // Two components, reading unlit and the flash value right behind it.
    SetFloatAttribute(glsl::kUnlit, 2, sizeof(InstanceData), base + offsetof(InstanceData, unlit), 1);
    // A matrix attribute takes four consecutive locations, one for each column.
    for (GLuint c = 0; c < 4; ++c)
        SetFloatAttribute(glsl::kWorld + c, 4, sizeof(InstanceData), base + c * sizeof(Vec4), 1);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.triangles += static_cast<uint32_t>(m.indexCount / 3 * static_cast<GLsizei>(count));
}

// Sorts the visible meshes into opaque and blended lists, uploads both to one instance buffer,
// then draws opaque geometry with depth writes and blended geometry over it. It leaves depth
// writes on, and the sprites that follow are tested against its depth buffer.
void GlRenderer::Impl::DrawMeshPasses(const DrawList& list) {
    const Vec3 eye = camera.position;
    const Vec3 forward = camera.Forward();
    opaque.clear();
    blended.clear();
    const Frustum frustum(camera.ViewProjectionMatrix());
    // Pixels covered by one world unit at a distance of one unit along the view.
    const float pixelsPerUnit =
        camera.viewportSize.y / (2.0f * std::tan(0.5f * camera.fieldOfView * kDegToRad));
    // The detail of a round shape from the size of its bounding sphere on screen; High when the
    // camera is within it.
    const auto detailAt = [&](Vec3 centre, float radius) {
        const float depth = glm::dot(centre - eye, forward);
        // With a viewport 1080 high and a 60 degree view, pixelsPerUnit is about 935, so a sphere
        // of radius 0.5 at depth 10 is about 94 pixels across. Testing depth against the radius
        // first also keeps the division away from zero and negative depths.
        return depth > radius ? DetailForScreenSize(2.0f * radius * pixelsPerUnit / depth) : MeshDetail::High;
    };
    const auto classify = [&](const MeshInstance& m) {
        const Vec3 centre(m.world[3]);
        // The lengths of the matrix's first three columns are its axis scales. Taking the largest
        // makes the sphere big enough for uneven scaling: scales 1, 3 and 2 give 3.
        const float scale = std::sqrt(std::max({glm::dot(Vec3(m.world[0]), Vec3(m.world[0])),
                                                glm::dot(Vec3(m.world[1]), Vec3(m.world[1])),
                                                glm::dot(Vec3(m.world[2]), Vec3(m.world[2]))}));
        const float radius = PrimitiveBoundingRadius(m.mesh) * scale;
        if (frustum.Outside(centre, radius)) return;
        const float depth = glm::dot(centre - eye, forward);
        // Shapes without detail keep one slot, so that they are drawn together whatever their size.
        const size_t slot = MeshSlot(m.mesh, IsRoundPrimitive(m.mesh) ? detailAt(centre, radius) : MeshDetail::High);
        // Material 2 with slot 5 becomes 0x0205. The slot must stay below 256, since the draws
        // recover it from the low byte and a larger one would spill into the material.
        const auto key = static_cast<uint16_t>((static_cast<unsigned>(m.material) << 8) | slot);
        (IsBlended(m) ? blended : opaque).push_back(DrawItem{&m, depth, key});
    };
    for (const MeshInstance& m : list.Meshes()) classify(m);
    // Blended shapes of static batches join the moving ones here, because blending needs one depth
    // order over both. Ids that are out of range or destroyed are passed over.
    for (StaticBatchId id : list.StaticBatches())
        if (id >= 1 && id <= batches.size() && batches[id - 1].live)
            for (const MeshInstance& m : batches[id - 1].blended) classify(m);

    // Opaque items need no depth order, as the depth test settles what is in front. Sorting by key
    // puts equal meshes side by side for instancing and materials in ascending order for the loop
    // below.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    std::sort(blended.begin(), blended.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    instances.clear();
    // The order fixes the layout of the buffer: opaque item i is record i, and blended item i is
    // record opaque.size() + i.
    for (const auto* items : {&opaque, &blended})
        for (const DrawItem& item : *items) {
            const MeshInstance& m = *item.instance;
            instances.push_back({m.world, m.color, m.unlit ? 1.0f : 0.0f, m.flash, {}});
        }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t bytes = instances.size() * sizeof(InstanceData);
    if (bytes > instanceCapacity) {
        // Growing at least twofold keeps reallocations rare: a need of 1000 bytes with 960 in
        // place allocates 1920.
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Camera and environment may differ from the last frame's, and DrawSprites has bound programs
    // of its own since, so the first use of a program must upload everything again.
    currentProgram = -1;
    cutawayTarget = globals->GetVector(kCutawayGlobal);
    const bool cutawayOn = cutawayTarget.w > 0.0f;

    // Opaque: the floor first, then for each material its static ranges and its instanced groups.
    // Ranges on the ground (at or below the cut-away's floor height) never cut away; the floor is
    // those of the first material that has any.
    const auto onGround = [](const StaticGeometry::Range& r) { return r.indexCount > 0 && r.top <= kCutawayMinHeight; };
    // kMaterialCount stands for no floor found: the floor pass is then skipped and isFloor is
    // false for each range.
    int floorMaterial = kMaterialCount;
    for (StaticBatchId id : list.StaticBatches()) {
        if (id < 1 || id > batches.size() || !batches[id - 1].live) continue;
        for (const StaticGeometry::Range& r : batches[id - 1].ranges)
            if (onGround(r)) floorMaterial = std::min(floorMaterial, static_cast<int>(r.material));
    }
    // Used on both sides of the split: the first pass takes the ranges for which it holds and the
    // later one the rest, so no range is drawn twice or left out.
    const auto isFloor = [&](const StaticGeometry::Range& r) {
        return static_cast<int>(r.material) == floorMaterial && onGround(r);
    };
    // One material's static ranges, those of the floor or all the others.
    const auto drawStatic = [&](MaterialId material, bool floor) {
        // Tracked per call of drawStatic, since instanced draws between calls feed the same
        // attributes from arrays, after which GL does not promise their constant values.
        bool staticBound = false;
        for (StaticBatchId id : list.StaticBatches()) {
            if (id < 1 || id > batches.size() || !batches[id - 1].live) continue;
            const GpuStaticBatch& b = batches[id - 1];
            if (frustum.Outside(b.centre, b.radius)) continue;
            for (const StaticGeometry::Range& r : b.ranges) {
                if (r.material != material || isFloor(r) != floor) continue;
                // Round shapes on screen, each at its detail, apart by whether they can stand in the
                // cut-away (most of them cannot, and skip its cost); neighbours in one run of indices.
                for (RoundRuns& runs : roundRuns) runs.Clear();
                for (uint32_t k = r.firstRound; k < r.firstRound + r.roundCount; ++k) {
                    const StaticGeometry::Round& round = b.rounds[k];
                    if (frustum.Outside(round.centre, round.radius)) continue;
                    // The detail picks one of the index ranges stored for this shape, so a change
                    // of detail is a different range in the same buffer.
                    const auto d = static_cast<size_t>(detailAt(round.centre, round.radius));
                    // A shape can stand in the cut-away when it rises above the floor height and
                    // its sphere comes within the target's radius of the line from eye to target.
                    // With a shape radius of 0.5 and a target radius of 2, that is a distance of
                    // up to 2.5.
                    const bool cut = cutawayOn && round.centre.y + round.radius > kCutawayMinHeight &&
                                     DistanceToSegment(round.centre, eye, Vec3(cutawayTarget)) <=
                                         round.radius + cutawayTarget.w;
                    roundRuns[cut ? 1 : 0].Add(round.firstIndex[d], round.indexCount[d]);
                }
                // The fixed part of a range is a single draw, so it is judged as a whole by its
                // highest point.
                const bool fixedCut = cutawayOn && r.top > kCutawayMinHeight;
                for (int cut = 0; cut < 2; ++cut) {
                    // True in just one of the two rounds of this loop, so the fixed part is drawn
                    // once, with the program that fits it.
                    const bool drawFixed = r.indexCount > 0 && fixedCut == (cut == 1);
                    const RoundRuns& runs = roundRuns[static_cast<size_t>(cut)];
                    // Skipping here, before UseMeshProgram, avoids switching programs for a round
                    // with nothing to draw.
                    if (!drawFixed && runs.counts.empty()) continue;
                    UseMeshProgram(material, list.environment, cut == 1);
                    if (!staticBound) {
                        // Static vertices are in world space already: the world attributes read the
                        // identity while their arrays are off.
                        glVertexAttrib4f(glsl::kWorld + 0, 1, 0, 0, 0);
                        glVertexAttrib4f(glsl::kWorld + 1, 0, 1, 0, 0);
                        glVertexAttrib4f(glsl::kWorld + 2, 0, 0, 1, 0);
                        glVertexAttrib4f(glsl::kWorld + 3, 0, 0, 0, 1);
                        staticBound = true;
                    }
                    glBindVertexArray(b.vao);
                    if (drawFixed) {
                        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                                       reinterpret_cast<const void*>(static_cast<size_t>(r.firstIndex) * sizeof(uint32_t)));
                        ++stats.drawCalls;
                        stats.triangles += r.indexCount / 3;
                    }
                    if (!runs.counts.empty()) {
                        // All runs of this range go out in one call, which is why drawCalls rises
                        // by one however many runs there are.
                        glMultiDrawElements(GL_TRIANGLES, runs.counts.data(), GL_UNSIGNED_INT, runs.offsets.data(),
                                            static_cast<GLsizei>(runs.counts.size()));
                        ++stats.drawCalls;
                        stats.triangles += runs.triangles;
                    }
                }
            }
        }
    };
    // The floor covers most of the screen: hand it to the rasteriser's threads at once, so that
    // they fill it while this thread submits the rest of the frame (one flush a frame: more cost
    // more than they overlap).
    if (floorMaterial < kMaterialCount) {
        drawStatic(static_cast<MaterialId>(floorMaterial), true);
        glFlush();
    }
    // A cursor into the sorted opaque list. Material is the high part of the key, so the list runs
    // through the materials in the same order as this loop and the cursor need not go back.
    size_t next = 0;
    for (int mi = 0; mi < kMaterialCount; ++mi) {
        const auto material = static_cast<MaterialId>(mi);
        drawStatic(material, false);
        while (next < opaque.size() && opaque[next].instance->material == material) {
            // [next, end) spans the items with equal keys, the same material and mesh slot, which
            // one instanced call can draw.
            size_t end = next + 1;
            while (end < opaque.size() && opaque[end].key == opaque[next].key) ++end;
            UseMeshProgram(material, list.environment);
            DrawInstances(opaque[next].key & 0xffu, next, end - next);
            next = end;
        }
    }

    // Blended, back to front; neighbours that share material and mesh still go in one call.
    glEnable(GL_BLEND);
    // Colour is mixed by the source's alpha. Alpha has its own factors so that it adds up as
    // coverage: 0.5 drawn over 0.5 leaves 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended meshes are still hidden by opaque ones, but they write no depth, so they cannot cut
    // out what is drawn after them.
    glDepthMask(GL_FALSE);
    for (size_t i = 0; i < blended.size();) {
        size_t end = i + 1;
        while (end < blended.size() && blended[end].key == blended[i].key) ++end;
        UseMeshProgram(blended[i].instance->material, list.environment);
        // Blended records follow the opaque ones in the instance buffer, hence the added
        // opaque.size().
        DrawInstances(blended[i].key & 0xffu, opaque.size() + i, end - i);
        i = end;
    }
    // glClear obeys this mask, so depth writes must be back on before the next frame clears the
    // depth buffer.
    glDepthMask(GL_TRUE);
}

// Appends one quad as two triangles and either widens the last batch or opens a new one. Just the
// last batch is considered, so quads are drawn in the order they were added.
void GlRenderer::Impl::AddQuad(SpritePass pass, TextureId texture, int mode, const std::array<Vec3, 4>& c, Vec4 uv,
                               Color color, float radialFill) {
    // Corners: bottom left, bottom right, top right, top left.
    const auto first = static_cast<uint32_t>(sprites.size());
    // Runs from 0 to 1 across the quad whatever part of a texture uv selects, so shapes and radial
    // fills do not depend on the texture coordinates.
    const Vec2 local[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    const float m = static_cast<float>(mode);
    // Corners 0-1-2 and 0-2-3, two triangles that share the diagonal from bottom left to top
    // right.
    for (int k : {0, 1, 2, 0, 2, 3})
        sprites.push_back({c[static_cast<size_t>(k)], uvs[k], color, Vec4(m, radialFill, local[k].x, local[k].y)});
    // Flat quads sample nothing, so they join a batch of any texture: text and panels of one canvas
    // then go out in one call.
    SpriteBatch* last = spriteBatches.empty() ? nullptr : &spriteBatches.back();
    if (last && last->pass == pass &&
        (last->texture == texture || texture == kNoTexture || last->texture == kNoTexture)) {
        last->count += 6;
        // An untextured batch takes on the first texture that joins it, and DrawSprites then draws
        // the whole batch with the textured program. A second, different texture opens a new
        // batch.
        if (last->texture == kNoTexture) last->texture = texture;
    } else {
        spriteBatches.push_back({first, 6, texture, pass});
    }
}

// Fills the sprite vertices and batches from the list in drawing order: ribbons, particles, world
// panels, world text, screen elements. DrawSprites relies on that order, as it does no sorting
// itself.
void GlRenderer::Impl::BuildSprites(const DrawList& list) {
    sprites.clear();
    spriteBatches.clear();
    const Vec3 eye = camera.position;
    const Vec3 right = camera.Right();
    const Vec3 up = camera.Up();
    const Vec3 forward = camera.Forward();

    // Ribbons: strips turned about their own line to face the camera.
    const auto points = list.RibbonPoints();
    for (const Ribbon& r : list.Ribbons()) {
        // Skips a ribbon too short for a strip or reaching past the stored points.
        if (r.count < 2 || r.first + r.count > points.size()) continue;
        Vec3 previousLeft{0.0f}, previousRight{0.0f};
        for (uint32_t i = 0; i < r.count; ++i) {
            const RibbonPoint& p = points[r.first + i];
            // The neighbours are held to the ribbon's ends: the first point takes its direction
            // from points 0 and 1, a middle one from the points on both sides of it.
            const Vec3 before = points[r.first + (i > 0 ? i - 1 : 0)].position;
            const Vec3 after = points[r.first + std::min(i + 1, r.count - 1)].position;
            // The cross product is at right angles to both the ribbon and the line of sight, which
            // turns the strip's width to the camera.
            Vec3 side = glm::cross(after - before, p.position - eye);
            const float len = glm::length(side);
            // A ribbon running straight at the eye, or with coinciding points, has no such
            // direction, and the camera's right axis stands in.
            side = len > 1e-6f ? side / len : right;
            const Vec3 l = p.position - side * (0.5f * p.width);
            const Vec3 rr = p.position + side * (0.5f * p.width);
            if (i > 0) {
                const RibbonPoint& q = points[r.first + i - 1];
                const auto startFirst = static_cast<uint32_t>(sprites.size());
                const Vec4 flat(kFlat, -1.0f, 0.0f, 0.0f);
                // The segment starts from the previous point's two edge positions, so neighbouring
                // segments meet without a gap and the colour runs smoothly from q to p.
                sprites.push_back({previousLeft, {}, q.color, flat});
                sprites.push_back({previousRight, {}, q.color, flat});
                sprites.push_back({rr, {}, p.color, flat});
                sprites.push_back({previousLeft, {}, q.color, flat});
                sprites.push_back({rr, {}, p.color, flat});
                sprites.push_back({l, {}, p.color, flat});
                if (!spriteBatches.empty() && spriteBatches.back().pass == SpritePass::World &&
                    spriteBatches.back().texture == kNoTexture)
                    spriteBatches.back().count += 6;
                else
                    spriteBatches.push_back({startFirst, 6, kNoTexture, SpritePass::World});
            }
            previousLeft = l;
            previousRight = rr;
        }
    }

    // Particles, back to front.
    const auto particles = list.Particles();
    particleOrder.clear();
    for (uint32_t i = 0; i < particles.size(); ++i)
        particleOrder.push_back({glm::dot(particles[i].position - eye, forward), i});
    std::sort(particleOrder.begin(), particleOrder.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, index] : particleOrder) {
        // Drops particles whose centre is on or before the near plane, including those behind the
        // camera.
        if (depth <= camera.nearClip) continue;
        const Particle& p = particles[index];
        const float angle = p.rotation * kDegToRad;
        const float h = 0.5f * p.size;
        // The square's axes are turned within the camera's plane and scaled to half its size. At
        // 90 degrees ax becomes up and ay becomes minus right, a counter-clockwise turn.
        const Vec3 ax = (right * std::cos(angle) + up * std::sin(angle)) * h;
        const Vec3 ay = (up * std::cos(angle) - right * std::sin(angle)) * h;
        // A sheet's frame when its texture exists, else the plain shape.
        const bool sheet = p.texture != kNoTexture && TextureFor(p.texture) != 0;
        AddQuad(SpritePass::World, sheet ? p.texture : kNoTexture,
                sheet ? kTextured : (p.shape == ParticleShape::Disc ? kDisc : kFlat),
                {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay},
                sheet ? p.uv : Vec4(0, 0, 1, 1), p.color);
    }

    // World panels (health bars) over the scene, then world text, then the screen interface.
    const auto panels = list.UiPanels();
    for (const UiElement& e : list.UiElements())
        if (e.panel != 0 && e.panel <= panels.size()) AddUiElement(list, e, &panels[e.panel - 1]);

    if (font.Loaded()) {
        for (const WorldText& t : list.WorldTexts()) {
            // This text is drawn without a depth test, and one anchored on or before the near
            // plane is left out whole.
            if (glm::dot(t.position - eye, forward) <= camera.nearClip) continue;
            // A dark copy a little down and right first, so that numbers read on light floors too.
            const Vec3 drop = (right - up) * (0.06f * t.size);
            const Color shade{0.0f, 0.0f, 0.0f, 0.75f * t.color.a};
            // The first pass lays out the shade and the second the text itself, so the text covers
            // its own shade where they overlap.
            for (int pass = 0; pass < 2; ++pass)
                font.Layout(list.Text(t.textOffset, t.textLength), t.size, t.pivot, [&](const GlyphQuad& g) {
                    // Glyph positions from Layout are distances in world units along the camera's
                    // right and up axes, measured from the text's position.
                    const Vec3 o = t.position + (pass == 0 ? drop : Vec3(0.0f));
                    const auto at = [&](float x, float y) { return o + right * x + up * y; };
                    AddQuad(SpritePass::WorldOverlay, kFontAtlasTexture, kGlyph,
                            {at(g.min.x, g.min.y), at(g.max.x, g.min.y), at(g.max.x, g.max.y), at(g.min.x, g.max.y)},
                            Vec4(g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y), pass == 0 ? shade : t.color);
                });
        }
    }

    // A separate walk over the same elements, so screen elements follow world text and panels even
    // when they were added earlier.
    for (const UiElement& e : list.UiElements())
        if (e.panel == 0) AddUiElement(list, e, nullptr);
}

// Turns one element into quads, either on a world panel or on the screen. Text yields a quad for
// each visible glyph, other kinds one quad at most.
void GlRenderer::Impl::AddUiElement(const DrawList& list, const UiElement& e, const Mat4* panel) {
    const SpritePass pass = panel ? SpritePass::WorldOverlay : SpritePass::Screen;
    // A turned quad turns about the centre of its whole rect (a partly filled one too).
    const float turn = e.kind == UiKind::Quad ? e.rotation * kDegToRad : 0.0f;
    // Taken from the full rect before a fill shortens it, so a turned bar keeps its place as its
    // fill changes.
    const Vec2 pivot = 0.5f * (e.min + e.max);
    const float cs = std::cos(turn), sn = std::sin(turn);
    // Gives the corners in AddQuad's order, turned about the pivot and then, for a panel, carried
    // into the world by its matrix.
    const auto corners = [panel, turn, pivot, cs, sn](Vec2 a, Vec2 b) -> std::array<Vec3, 4> {
        std::array<Vec2, 4> p = {Vec2(a.x, a.y), Vec2(b.x, a.y), Vec2(b.x, b.y), Vec2(a.x, b.y)};
        if (turn != 0.0f)
            for (Vec2& q : p) {
                const Vec2 d = q - pivot;
                // With a 90 degree turn, the offset (1, 0) from the pivot becomes (0, 1).
                q = pivot + Vec2(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
            }
        if (!panel) return {Vec3(p[0], 0), Vec3(p[1], 0), Vec3(p[2], 0), Vec3(p[3], 0)};
        const Mat4& m = *panel;
        return {Vec3(m * Vec4(p[0], 0, 1)), Vec3(m * Vec4(p[1], 0, 1)), Vec3(m * Vec4(p[2], 0, 1)),
                Vec3(m * Vec4(p[3], 0, 1))};
    };
    if (e.kind == UiKind::Text) {
        if (!font.Loaded()) return;
        // Layout has already applied the text's pivot, so its quads just need moving to the anchor
        // in e.min.
        font.Layout(list.Text(e.textOffset, e.textLength), e.textSize, e.pivot, [&](const GlyphQuad& g) {
            AddQuad(pass, kFontAtlasTexture, kGlyph, corners(e.min + g.min, e.min + g.max),
                    Vec4(g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y), e.color);
        });
        return;
    }
    int mode = kFlat;
    if (e.texture == kFontAtlasTexture) {
        if (!font.Loaded()) return;
        mode = kGlyph;
    } else if (e.texture != kNoTexture) {
        // A quad whose texture no longer exists is left out, unlike a particle, which falls back
        // to its plain shape.
        if (TextureFor(e.texture) == 0) return;
        mode = kTextured;
    }
    Vec2 a = e.min, b = e.max;
    Vec4 uv = e.uv;
    float radial = -1.0f;
    const float amount = std::clamp(e.fillAmount, 0.0f, 1.0f);
    switch (e.fill) {
    case UiFill::Horizontal:
        // The rect and its texture range shrink together, so the picture is cropped and not
        // squeezed. A bar from x 100 to 300 at 0.25 ends at 150, and uv 0 to 1 ends at 0.25.
        b.x = a.x + (b.x - a.x) * amount;
        uv.z = uv.x + (uv.z - uv.x) * amount;
        break;
    case UiFill::Vertical:
        b.y = a.y + (b.y - a.y) * amount;
        uv.w = uv.y + (uv.w - uv.y) * amount;
        break;
    // Radial fill keeps the whole rect and passes the amount on with the vertices. The other fills
    // leave -1 there.
    case UiFill::Radial: radial = amount; break;
    case UiFill::None: break;
    }
    // Catches a fill of zero as well as a rect given with no or negative size.
    if (b.x <= a.x || b.y <= a.y) return;
    AddQuad(pass, mode == kFlat ? kNoTexture : e.texture, mode, corners(a, b), uv, e.color, radial);
}

// Maps an id to its GL name, or 0 when there is none: no texture, an unknown id, a destroyed one,
// or the font atlas when no font was loaded. The first created texture has id kFontAtlasTexture +
// 1 and index 0.
GLuint GlRenderer::Impl::TextureFor(TextureId id) const {
    if (id == kFontAtlasTexture) return fontTexture;
    if (id <= kFontAtlasTexture) return 0;
    const size_t index = id - kFontAtlasTexture - 1;
    return index < textures.size() && textures[index].live ? textures[index].id : 0;
}

// Uploads the sprite vertices and draws the batches in order, changing state only where a batch
// differs from the one before. It expects the frame's target to be bound and the depth buffer to
// hold the meshes.
void GlRenderer::Impl::DrawSprites() {
    if (sprites.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    const size_t bytes = sprites.size() * sizeof(SpriteVertex);
    if (bytes > spriteCapacity) {
        spriteCapacity = std::max(bytes, spriteCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites.data());

    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(spriteVao);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Sprites are layered by their order, so they test depth where wanted but do not write it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE); // billboards and glyphs face the camera either way round
    const Mat4 world = camera.ViewProjectionMatrix();
    // One unit is one pixel with (0, 0) at the bottom left, the space in which screen elements are
    // given.
    const Mat4 screen = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    int currentPass = -1;
    // A value that is no valid program, so the first batch binds its own.
    size_t currentSprite = spritePrograms.size();
    std::array<int, 2> matrixPass{-1, -1}; // the pass each program's matrix was set for
    for (const SpriteBatch& b : spriteBatches) {
        const size_t program = b.texture == kNoTexture ? 0 : 1;
        const int pass = static_cast<int>(b.pass);
        if (pass != currentPass) {
            currentPass = pass;
            // World sprites can be hidden by meshes; overlays and the screen interface are drawn
            // over whatever is there.
            if (b.pass == SpritePass::World) glEnable(GL_DEPTH_TEST);
            else glDisable(GL_DEPTH_TEST);
        }
        if (program != currentSprite) {
            currentSprite = program;
            glUseProgram(spritePrograms[program].program.id());
            // The sampler reads unit 0. It is set on a program's first use in the frame, while
            // matrixPass still holds -1.
            if (matrixPass[program] < 0) glUniform1i(spritePrograms[program].texture, 0);
        }
        // Uniforms belong to a program and survive switching to the other one, so the pass is
        // remembered for each and the matrix is sent only when it is out of date.
        if (matrixPass[program] != pass) {
            matrixPass[program] = pass;
            glUniformMatrix4fv(spritePrograms[program].matrix, 1, GL_FALSE,
                               glm::value_ptr(b.pass == SpritePass::Screen ? screen : world));
        }
        if (program == 1) glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
    }
    // Puts back the depth writes that the next frame's clear depends on, and the culling that was
    // turned off above.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Sizes and clears the target, sets the state both mesh passes share, then draws meshes before
// sprites, since sprites are tested and blended against what the meshes left.
void GlRenderer::Impl::Frame(const DrawList& list) {
    // Rounded to whole pixels and held to at least 1, so a viewport of zero size still yields a
    // target that can be allocated.
    const int w = std::clamp(static_cast<int>(std::lround(camera.viewportSize.x)), 1, kMaxViewport);
    const int h = std::clamp(static_cast<int>(std::lround(camera.viewportSize.y)), 1, kMaxViewport);
    ResizeTarget(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    const Color& clear = list.environment.clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The view is left-handed (x right, y up, z forward), so outward faces wind clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // Equal depth passes, so a surface drawn later on exactly the same plane still shows.
    glDepthFunc(GL_LEQUAL);

    DrawMeshPasses(list);
    BuildSprites(list);
    DrawSprites();
    glBindVertexArray(0);
    hasFrame = true;
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

// Needs a current GL context. On failure it logs the reason and returns null, and the half-built
// Impl is freed on the way out.
std::unique_ptr<GlRenderer> GlRenderer::Create(const GlRendererOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    std::string error;
    if (!impl->Init(error)) {
        Log::ErrorF("the OpenGL renderer cannot start: {}", error);
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::Render(const DrawList& list, const Camera& camera) {
    const auto start = std::chrono::steady_clock::now();
    Impl& s = *impl_;
    // Copied, so the drawing steps can read the camera from Impl without holding on to the
    // caller's object.
    s.camera = camera;
    s.globals = &Globals();
    s.stats.drawCalls = 0;
    s.stats.triangles = 0;
    s.stats.meshInstances = static_cast<uint32_t>(list.Meshes().size());
    s.Frame(list);
    s.stats.finishMs = 0.0f;
    // glFinish blocks until the GPU is done, so renderMs then covers the real drawing. Without it,
    // the time is largely that of submitting commands, and finishMs stays 0.
    if (s.options.finishEachFrame) {
        const auto submitted = std::chrono::steady_clock::now();
        glFinish();
        s.stats.finishMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - submitted).count();
    }
    ++s.stats.frames;
    s.stats.renderMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

const RenderStats& GlRenderer::Stats() const { return impl_->stats; }

// Copies the last frame into `out`, resized to fit, with the bottom row first as GL delivers it.
// Returns false before the first frame.
bool GlRenderer::ReadPixels(RgbaImage& out) {
    Impl& s = *impl_;
    if (!s.hasFrame) return false;
    out.Resize(s.width, s.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    // Rows are written without padding between them; the default alignment of four would also fit,
    // as a pixel has four bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, out.Data());
    return glGetError() == GL_NO_ERROR;
}

// Copies the last frame to the window's framebuffer, stretched to the given size. Without a frame
// the window is just cleared to black.
void GlRenderer::PresentToScreen(int width, int height) {
    Impl& s = *impl_;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!s.hasFrame) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    // At equal sizes pixels map one to one and need no filtering; otherwise linear filtering
    // smooths the scaling.
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      s.width == width && s.height == height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Merges the instances into one vertex and index buffer and keeps the ranges needed to draw them.
// Blended instances stay out of the buffers and are drawn with the frame's own meshes. Even
// without opaque geometry a batch and a valid id result.
StaticBatchId GlRenderer::CreateStaticBatch(std::span<const MeshInstance> instances) {
    const StaticGeometry geometry = MergeStaticMeshes(instances);
    GpuStaticBatch b;
    b.live = true;
    b.ranges = geometry.ranges;
    b.rounds = geometry.rounds;
    b.blended = geometry.blended;
    b.triangles = static_cast<uint32_t>(geometry.indices.size() / 3);
    if (!geometry.vertices.empty()) {
        Vec3 lo = geometry.vertices[0].position, hi = lo;
        for (const StaticVertex& v : geometry.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        // The sphere round the bounding box, which may be larger than needed but holds each
        // vertex: a box of 2 by 2 by 1 has a diagonal of 3 and so a radius of 1.5.
        b.centre = 0.5f * (lo + hi);
        b.radius = 0.5f * glm::length(hi - lo);
    }
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.vertices.size() * sizeof(StaticVertex)),
                 geometry.vertices.data(), GL_STATIC_DRAW);
    SetFloatAttribute(glsl::kPosition, 3, sizeof(StaticVertex), offsetof(StaticVertex, position));
    SetFloatAttribute(glsl::kNormal, 3, sizeof(StaticVertex), offsetof(StaticVertex, normal));
    SetFloatAttribute(glsl::kColor, 4, sizeof(StaticVertex), offsetof(StaticVertex, color));
    // One component where instances supply two. GL fills the missing second with 0, so static
    // geometry has no flash.
    SetFloatAttribute(glsl::kUnlit, 1, sizeof(StaticVertex), offsetof(StaticVertex, unlit));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(uint32_t)),
                 geometry.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    impl_->batches.push_back(std::move(b));
    // The size after the push is index + 1, which leaves 0 free as an id that names no batch.
    return static_cast<StaticBatchId>(impl_->batches.size());
}

void GlRenderer::DestroyStaticBatch(StaticBatchId id) {
    auto& batches = impl_->batches;
    if (id < 1 || id > batches.size() || !batches[id - 1].live) return;
    GpuStaticBatch& b = batches[id - 1];
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
    // Clears the live flag and frees the ranges, and the slot stays so that the ids of later
    // batches keep their meaning. Destroying the same id again does nothing.
    b = GpuStaticBatch{};
}

TextureId GlRenderer::CreateTexture(int width, int height, std::span<const uint8_t> rgba) {
    // Signs are checked before the conversion to size_t, which would turn a negative side into a
    // huge number. The product is formed in size_t so that large sides do not overflow int.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::ErrorF("texture {}x{} needs {} bytes of RGBA, {} given", width, height,
                    static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4,
                    rgba.size());
        return kNoTexture;
    }
    GpuTexture t;
    t.live = true;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    impl_->textures.push_back(t);
    // The first texture becomes kFontAtlasTexture + 1, the reverse of the index arithmetic in
    // TextureFor and DestroyTexture.
    return static_cast<TextureId>(impl_->textures.size()) + kFontAtlasTexture;
}

void GlRenderer::DestroyTexture(TextureId id) {
    // The reserved ids are ignored, so the font atlas cannot be deleted through this call.
    if (id <= kFontAtlasTexture) return;
    const size_t index = id - kFontAtlasTexture - 1;
    auto& textures = impl_->textures;
    if (index >= textures.size() || !textures[index].live) return;
    glDeleteTextures(1, &textures[index].id);
    textures[index] = GpuTexture{};
}

// Null when no font was loaded. The pointer refers into this renderer and must not outlive it.
const FontAtlas* GlRenderer::Font() const { return impl_->font.Loaded() ? &impl_->font : nullptr; }

} // namespace engine
