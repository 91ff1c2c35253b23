/*
 * Turns built meshes into one byte string and back, and computes the key that ties the bytes to
 * their input. A blob is a header (magic, format, key, area count), then per area a presence byte
 * and, if set, the mesh parameters and tiles, then a checksum of all that precedes it. SaveMeshes
 * and LoadMeshes must keep the same field order and types, since values are copied as raw memory
 * with no tags between them.
 */
#include "navigation/internal/NavMeshCache.h"

#include <cstring>
#include <type_traits>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

namespace engine::nav {
namespace {

constexpr char kMagic[8] = {'B', 'L', 'N', 'A', 'V', 'M', 'S', 'H'};
// Bumped whenever the build or this layout changes what a blob means.
constexpr uint32_t kFormat = 1;

struct Hasher {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Only plain numbers are accepted: hashing a struct whole would take in any padding bytes,
    // which may differ between equal values.
    template <typename T> void Add(const T& v) {
        static_assert(std::is_arithmetic_v<T>);
        Bytes(&v, sizeof(v));
    }
    void Add(Vec3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
};

uint64_t Checksum(std::string_view bytes) {
    Hasher h;
    h.Bytes(bytes.data(), bytes.size());
    return h.h;
}

class Writer {
public:
    template <typename T> void Put(const T& v) { out.append(reinterpret_cast<const char*>(&v), sizeof(v)); }
    void Bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
    std::string out;
};

class Reader {
public:
    explicit Reader(std::string_view b) : bytes_(b) {}
    template <typename T> bool Get(T& v) { return Bytes(&v, sizeof(v)); }
    bool Bytes(void* p, size_t n) {
        // Compares with what is left instead of adding n to at_, so a huge n cannot wrap round and
        // pass.
        if (bytes_.size() - at_ < n) return false;
        std::memcpy(p, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

} // namespace

uint64_t NavCacheKey(const NavBuildInput& input, const std::vector<NavAreaSettings>& areas) {
    Hasher h;
    // Constants inside the builder, such as its border padding of 3 cells, are not hashed, so
    // changing one needs a new kFormat. A new build setting must be added below, or old blobs
    // would still match.
    h.Add(kFormat);
    h.Add(int32_t(DT_NAVMESH_VERSION));
    // Counts go in ahead of their lists, so where one list ends and the next begins is part of the
    // key.
    h.Add(uint64_t(input.vertices.size()));
    for (const Vec3& v : input.vertices) h.Add(v);
    h.Add(uint64_t(input.indices.size()));
    for (int32_t i : input.indices) h.Add(i);
    h.Add(uint64_t(input.obstacles.size()));
    for (const NavBoxObstacle& b : input.obstacles) {
        h.Add(b.center);
        h.Add(b.halfExtents);
        h.Add(b.rotation.w);
        h.Add(b.rotation.x);
        h.Add(b.rotation.y);
        h.Add(b.rotation.z);
        h.Add(b.low);
    }
    const NavBuildSettings& s = input.settings;
    h.Add(s.cellSize);
    h.Add(s.cellHeight);
    h.Add(s.tileSizeCells);
    h.Add(s.edgeMaxLength);
    h.Add(s.edgeMaxError);
    h.Add(s.regionMinSize);
    h.Add(s.regionMergeSize);
    h.Add(s.detailSampleDistance);
    h.Add(s.detailSampleMaxError);
    h.Add(uint64_t(areas.size()));
    for (const NavAreaSettings& a : areas) {
        h.Add(uint64_t(a.name.size()));
        h.Bytes(a.name.data(), a.name.size());
        h.Add(a.agentRadius);
        h.Add(a.agentHeight);
        h.Add(a.maxSlopeDegrees);
        h.Add(a.maxClimb);
        h.Add(a.fly);
    }
    return h.h;
}

std::string SaveMeshes(uint64_t key, const std::vector<BuiltMesh>& meshes) {
    Writer w;
    w.Bytes(kMagic, sizeof(kMagic));
    w.Put(kFormat);
    w.Put(key);
    w.Put(uint32_t(meshes.size()));
    for (const BuiltMesh& m : meshes) {
        const dtNavMesh* mesh = m.mesh.get();
        w.Put(uint8_t(mesh ? 1 : 0));
        if (!mesh) continue;
        w.Put(*mesh->getParams());
        w.Put(int32_t(m.polygons));
        // Tiles in slot order: added back in that order they take the same slots, so polygon
        // references come out as they were.
        int32_t count = 0;
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
            if (const dtMeshTile* t = mesh->getTile(i); t && t->header) ++count;
        w.Put(count);
        for (int i = 0; i < mesh->getMaxTiles(); ++i) {
            const dtMeshTile* t = mesh->getTile(i);
            if (!t || !t->header) continue;
            w.Put(int32_t(i));
            w.Put(int32_t(t->dataSize));
            w.Bytes(t->data, size_t(t->dataSize));
        }
    }
    // The checksum is computed before Put appends it, so it covers everything but itself.
    w.Put(Checksum(w.out));
    // A member is not moved on return by itself; without std::move the whole blob would be copied.
    return std::move(w.out);
}

bool LoadMeshes(std::string_view bytes, uint64_t key, size_t areaCount, std::vector<BuiltMesh>& out) {
    out.clear();
    if (bytes.size() < sizeof(kMagic) + sizeof(uint64_t)) return false;
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(uint64_t));
    uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + body.size(), sizeof(sum));
    // Checked before any field is read, so damaged counts and sizes are not acted on.
    if (sum != Checksum(body)) return false;
    Reader r(body);
    char magic[sizeof(kMagic)];
    uint32_t format = 0, areas = 0;
    uint64_t storedKey = 0;
    if (!r.Bytes(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0 || !r.Get(format) ||
        format != kFormat || !r.Get(storedKey) || storedKey != key || !r.Get(areas) || areas != areaCount)
        return false;
    // Filled locally and handed over only at the end, so an early return leaves out empty.
    std::vector<BuiltMesh> meshes(areaCount);
    for (BuiltMesh& m : meshes) {
        uint8_t present = 0;
        if (!r.Get(present) || present > 1) return false;
        if (!present) continue;
        dtNavMeshParams params;
        int32_t polygons = 0, count = 0;
        // The builder gives an area without tiles a null mesh, saved as absent, so a present one
        // must have at least one tile.
        if (!r.Get(params) || !r.Get(polygons) || !r.Get(count) || count <= 0 || count > params.maxTiles) return false;
        NavMeshPtr mesh(dtAllocNavMesh());
        if (!mesh || dtStatusFailed(mesh->init(&params))) return false;
        int32_t previous = -1;
        for (int32_t k = 0; k < count; ++k) {
            int32_t slot = 0, size = 0;
            if (!r.Get(slot) || !r.Get(size) || slot <= previous || size <= 0) return false;
            previous = slot;
            // Taken from Detour's allocator because the mesh releases accepted tiles with dtFree.
            auto* data = static_cast<unsigned char*>(dtAlloc(size_t(size), DT_ALLOC_PERM));
            if (!data) return false;
            dtTileRef ref = 0;
            // The tile must land in the slot it was saved from (tile header checks are the library's).
            if (!r.Bytes(data, size_t(size)) ||
                dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, &ref)) ||
                mesh->decodePolyIdTile(ref) != unsigned(slot)) {
                // ref is set only when addTile succeeds. The mesh then owns the data and frees it
                // on the way out, even if the slot is wrong; with ref still 0 the data is ours to
                // free.
                if (!ref) dtFree(data);
                return false;
            }
        }
        m.mesh = std::move(mesh);
        m.polygons = polygons;
        m.tiles = count;
    }
    if (!r.AtEnd()) return false;
    out = std::move(meshes);
    return true;
}

} // namespace engine::nav
