/*
 * Owns the walkable mesh of each area and the agents that walk on them. SetAreas fixes the area
 * table; Build then fills one mesh slot per area, from saved data when some matches and by a fresh
 * build otherwise, and binds the agent pool to the meshes. Point, path and ray queries try the
 * meshes selected by a mask and keep the best answer. Agent calls look up a slot by handle, and a
 * stale handle gives false, zero or another empty value. The pool points into the meshes, so it
 * must be unbound before they are released.
 */
#include "navigation/NavigationWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>

#include "core/Log.h"
#include "navigation/internal/NavAgentPool.h"
#include "navigation/internal/NavAreaMesh.h"
#include "navigation/internal/NavMeshBuilder.h"
#include "navigation/internal/NavMeshCache.h"
#include "store/DurableFile.h"

namespace engine {
namespace {

// The last builds of this process, as saved blobs: playing a level again skips its build even
// without a cache folder.
constexpr size_t kRememberedBuilds = 4;
std::deque<std::pair<uint64_t, std::shared_ptr<const std::string>>>& RememberedBuilds() {
    static std::deque<std::pair<uint64_t, std::shared_ptr<const std::string>>> builds;
    return builds;
}

// Adding a key again replaces its blob and makes it the newest. With keys 1, 2, 3, 4 held,
// remembering 1 gives 2, 3, 4, 1, and remembering 5 then drops 2. The order follows calls to this
// function, so a load from memory does not renew an entry.
void Remember(uint64_t key, std::shared_ptr<const std::string> blob) {
    auto& builds = RememberedBuilds();
    for (auto it = builds.begin(); it != builds.end(); ++it)
        if (it->first == key) {
            builds.erase(it);
            break;
        }
    builds.emplace_back(key, std::move(blob));
    if (builds.size() > kRememberedBuilds) builds.pop_front();
}

// The key is padded to 16 hex digits, so 255 gives navmesh-00000000000000ff.bin. The cache and
// baked folders share this naming, so a file written to one can be read from the other.
std::filesystem::path CacheFile(const std::filesystem::path& dir, uint64_t key) {
    return dir / fmt::format("navmesh-{:016x}.bin", key);
}

bool LoadFile(const std::filesystem::path& file, uint64_t key, size_t areaCount, std::vector<nav::BuiltMesh>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto blob = std::make_shared<const std::string>(std::move(bytes).str());
    // The blob is remembered only once it has loaded, so a damaged file does not take up one of
    // the few places.
    if (!nav::LoadMeshes(*blob, key, areaCount, out)) return false;
    Remember(key, std::move(blob));
    return true;
}

// The values index kSources in Build, so the two must keep the same order.
enum class Found { None, Remembered, Cached, Baked };

// The saved meshes of this key, from memory, the cache folder or the baked folder; None when there
// are none that load (a damaged cache file is left to be replaced, a damaged baked one is ignored).
Found LoadRemembered(uint64_t key, const NavWorldSettings& settings, size_t areaCount,
                     std::vector<nav::BuiltMesh>& out) {
    // A remembered blob that fails to load does not end the search; the folders are tried next.
    for (const auto& [k, blob] : RememberedBuilds())
        if (k == key && nav::LoadMeshes(*blob, key, areaCount, out)) return Found::Remembered;
    // A file hit is also remembered, so while it stays in memory a repeated build reports memory
    // as its source, and fromBaked is then false.
    if (!settings.cacheDirectory.empty() && LoadFile(CacheFile(settings.cacheDirectory, key), key, areaCount, out))
        return Found::Cached;
    if (!settings.bakedDirectory.empty() && LoadFile(CacheFile(settings.bakedDirectory, key), key, areaCount, out))
        return Found::Baked;
    return Found::None;
}

void Keep(uint64_t key, const std::filesystem::path& dir, const std::vector<nav::BuiltMesh>& meshes) {
    auto blob = std::make_shared<const std::string>(nav::SaveMeshes(key, meshes));
    if (!dir.empty()) {
        // Taking ec keeps a failed create_directories from throwing; a folder that could not be
        // made shows up as a failed write below.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const DurableWriteResult written = DurableFile::Write(CacheFile(dir, key), *blob);
        // Only a lost shortcut: the next start builds again.
        if (!written) Log::WarningF("navigation cache: {}", written.error);
    }
    // Remembered even when the file write failed. This comes last because it gives the blob away.
    Remember(key, std::move(blob));
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool ValidArea(const NavAreaSettings& a) {
    // NaN fails each of these number comparisons, so it is refused along with values out of range.
    return !a.name.empty() && a.agentRadius >= 0.f && a.agentHeight > 0.f && a.maxSlopeDegrees >= 0.f &&
           a.maxSlopeDegrees < 90.f && a.maxClimb >= 0.f;
}

bool ValidBuildSettings(const NavBuildSettings& s) {
    return s.cellSize > 0.f && s.cellHeight > 0.f && s.tileSizeCells >= 16 && s.tileSizeCells <= 1024 &&
           s.edgeMaxLength >= 0.f && s.edgeMaxError >= 0.f && s.regionMinSize >= 0 && s.regionMergeSize >= 0 &&
           s.detailSampleDistance >= 0.f && s.detailSampleMaxError >= 0.f;
}

// Out-of-range tunables from content are brought into range rather than fed to the steering.
AgentParams Sanitized(const AgentParams& p) {
    // Starting from a copy keeps avoidance, which has no limit here. A radius of 0 becomes 0.01
    // and a speed of -2 becomes 0.
    AgentParams s = p;
    s.radius = std::max(p.radius, 0.01f);
    s.height = std::max(p.height, 0.01f);
    s.speed = std::max(p.speed, 0.f);
    s.acceleration = std::max(p.acceleration, 0.01f);
    s.angularSpeed = std::max(p.angularSpeed, 0.f);
    s.stoppingDistance = std::max(p.stoppingDistance, 0.f);
    return s;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

NavigationWorld::NavigationWorld(NavWorldSettings settings) : settings_(settings) {
    // The limits come first because the pool is sized from them, and the pool must exist before
    // SetAreas, which unbinds and trims it. The world then has areas but no meshes until Build.
    settings_.maxSearchNodes = std::clamp(settings_.maxSearchNodes, 64, 65535);
    settings_.maxAgentsPerArea = std::clamp(settings_.maxAgentsPerArea, 1, 1024);
    agents_ = std::make_unique<nav::NavAgentPool>(settings_.maxAgentsPerArea, settings_.snapHalfExtents);
    SetAreas(DefaultNavAreas());
}

NavigationWorld::~NavigationWorld() {
    // The crowds point into the meshes: they go first.
    agents_.reset();
    meshes_.clear();
}

// The whole table is checked before anything changes, so a refused table leaves the old areas and
// meshes in use. An accepted one drops the meshes, because they belong to the old table; Build has
// to run again.
bool NavigationWorld::SetAreas(std::vector<NavAreaSettings> areas) {
    if (areas.empty() || areas.size() > static_cast<size_t>(kMaxNavAreas)) {
        Log::ErrorF("navigation areas: {} given, 1 to {} allowed", areas.size(), kMaxNavAreas);
        return false;
    }
    for (size_t i = 0; i < areas.size(); ++i) {
        if (!ValidArea(areas[i])) {
            Log::ErrorF("navigation area {} (\"{}\"): needs a name, radius >= 0, height > 0, slope in [0, 90), "
                        "step >= 0",
                        i, areas[i].name);
            return false;
        }
        // Comparing only with earlier entries covers each pair once. Names must differ because
        // FindArea returns the first match.
        for (size_t j = 0; j < i; ++j)
            if (areas[j].name == areas[i].name) {
                Log::ErrorF("navigation area name \"{}\" is used twice", areas[i].name);
                return false;
            }
    }
    DropMeshes();
    areas_ = std::move(areas);
    // One slot per area, null until built, so an area index fits both vectors.
    meshes_.resize(areas_.size());
    agents_->TrimAreas(static_cast<int>(areas_.size()));
    return true;
}

int NavigationWorld::FindArea(std::string_view name) const {
    for (size_t i = 0; i < areas_.size(); ++i)
        if (areas_[i].name == name) return static_cast<int>(i);
    return -1;
}

// An unknown name passes -1 on, which NavAreaMask turns into 0. In the default table "FLY" has
// index 2 and gives 4.
uint32_t NavigationWorld::AreaMask(std::string_view name) const { return NavAreaMask(FindArea(name)); }

void NavigationWorld::DropMeshes() {
    // Agents let go first, since their crowds point into the meshes. The slots themselves stay, so
    // meshes_ keeps its size.
    agents_->Unbind();
    for (auto& m : meshes_) m.reset();
}

// Works in three stages: check the input, obtain mesh data, then create and bind the meshes.
// Refused input returns before DropMeshes, so the previous meshes stay in use; a later failure
// leaves the world with no mesh.
bool NavigationWorld::Build(const NavBuildInput& input) {
    const auto start = std::chrono::steady_clock::now();
    stats_ = {};
    if (!ValidBuildSettings(input.settings)) {
        Log::Error("navigation build: cell sizes must be > 0 and tileSizeCells in [16, 1024]");
        return false;
    }
    if (input.indices.size() % 3 != 0) {
        Log::ErrorF("navigation build: {} indices is not a whole number of triangles", input.indices.size());
        return false;
    }
    for (int32_t i : input.indices)
        if (i < 0 || static_cast<size_t>(i) >= input.vertices.size()) {
            Log::ErrorF("navigation build: index {} is outside the {} vertices", i, input.vertices.size());
            return false;
        }
    for (const Vec3& v : input.vertices)
        if (!Finite(v)) {
            Log::Error("navigation build: a vertex is not finite");
            return false;
        }
    for (const NavBoxObstacle& b : input.obstacles)
        if (!Finite(b.center) || !Finite(b.halfExtents)) {
            Log::Error("navigation build: an obstacle box is not finite");
            return false;
        }

    DropMeshes();
    const uint64_t key = nav::NavCacheKey(input, areas_);
    std::vector<nav::BuiltMesh> built;
    const Found found = LoadRemembered(key, settings_, areas_.size(), built);
    stats_.fromCache = found != Found::None;
    stats_.fromBaked = found == Found::Baked;
    if (!stats_.fromCache) {
        // Every area's tiles are built side by side (see NavMeshBuilder).
        if (!nav::NavMeshBuilder::Build(input, areas_, built)) {
            DropMeshes();
            return false;
        }
        // Only fresh builds are kept here; a loaded file was already remembered by LoadFile.
        Keep(key, settings_.cacheDirectory, built);
    }
    bool any = false;
    for (size_t a = 0; a < areas_.size(); ++a) {
        NavAreaBuildStats areaStats;
        areaStats.name = areas_[a].name;
        nav::BuiltMesh& area = built[a];
        areaStats.polygons = area.polygons;
        areaStats.tiles = area.tiles;
        if (area.mesh) {
            auto mesh = std::make_unique<nav::NavAreaMesh>(std::move(area.mesh), static_cast<int>(a),
                                                           settings_.maxSearchNodes);
            // A mesh that is not Valid is let go and its slot stays null, so queries pass over the
            // area.
            if (mesh->Valid()) {
                meshes_[a] = std::move(mesh);
                any = true;
            }
        } else {
            Log::WarningF("navigation area {}: nothing is walkable for its agent size", areas_[a].name);
        }
        stats_.areas.push_back(std::move(areaStats));
    }
    // One walkable area is enough for success.
    if (!any) {
        Log::Error("navigation build: no area got a walkable mesh");
        return false;
    }
    // The pool gets plain pointers, one per area, with null for those lacking a mesh; meshes_
    // stays the owner.
    std::vector<nav::NavAreaMesh*> bound(meshes_.size());
    for (size_t a = 0; a < meshes_.size(); ++a) bound[a] = meshes_[a].get();
    agents_->Bind(bound);
    stats_.milliseconds = MillisecondsSince(start);
    static constexpr const char* kSources[] = {"built", "read back from memory", "read from the cache folder",
                                               "read from the baked folder"};
    Log::InfoF("navigation: meshes {} in {:.1f} ms", kSources[static_cast<int>(found)], stats_.milliseconds);
    return true;
}

// Cache and baked files are untouched, so the next build may still load from a folder.
void NavigationWorld::ForgetRememberedBuilds() { RememberedBuilds().clear(); }

// Areas and agents stay; the agents are only unbound, and RemoveAllAgents is the separate call for
// removing them.
void NavigationWorld::Clear() {
    DropMeshes();
    stats_ = {};
}

void NavigationWorld::RemoveAllAgents() { agents_->RemoveAll(); }

bool NavigationWorld::HasMesh(int areaIndex) const { return MeshOf(areaIndex) != nullptr; }

// Null stands for both an index out of range and an area without a mesh, so callers need a single
// test.
const nav::NavAreaMesh* NavigationWorld::MeshOf(int areaIndex) const {
    if (areaIndex < 0 || static_cast<size_t>(areaIndex) >= meshes_.size()) return nullptr;
    return meshes_[static_cast<size_t>(areaIndex)].get();
}

std::optional<NavHit> NavigationWorld::SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask) const {
    std::optional<NavHit> best;
    if (!Finite(point)) return best;
    for (size_t a = 0; a < meshes_.size(); ++a) {
        // The shift is defined because SetAreas allows at most 32 areas, which keeps a at 31 or
        // below.
        if (!meshes_[a] || !(areaMask & (1u << a))) continue;
        const auto hit = meshes_[a]->SamplePosition(point, maxDistance);
        if (hit && (!best || hit->distance < best->distance)) best = hit;
    }
    return best;
}

// Unlike SamplePosition, the reach is the fixed snapHalfExtents rather than a distance from the
// caller, and the distance is measured here.
std::optional<NavHit> NavigationWorld::Nearest(Vec3 point, uint32_t areaMask) const {
    std::optional<NavHit> best;
    if (!Finite(point)) return best;
    for (size_t a = 0; a < meshes_.size(); ++a) {
        if (!meshes_[a] || !(areaMask & (1u << a))) continue;
        Vec3 onMesh;
        if (!meshes_[a]->Nearest(point, settings_.snapHalfExtents, onMesh)) continue;
        const float distance = glm::distance(point, onMesh);
        if (!best || distance < best->distance) best = NavHit{onMesh, distance, int(a)};
    }
    return best;
}

PathStatus NavigationWorld::CalculatePath(Vec3 start, Vec3 end, uint32_t areaMask, NavPath& out) const {
    out.Clear();
    if (!Finite(start) || !Finite(end)) return PathStatus::Invalid;
    // Ranks a candidate: complete first, then (for partial paths) nearness of its end to the goal,
    // then length.
    auto better = [&](const NavPath& a, const NavPath& b) {
        if (b.status == PathStatus::Invalid) return true;
        if (a.status != b.status) return a.status == PathStatus::Complete;
        if (a.status == PathStatus::Partial) {
            const float da = glm::distance(a.corners[a.count - 1], end);
            const float db = glm::distance(b.corners[b.count - 1], end);
            // Ends within 1 mm count as equally near: 2.0 m against 2.0005 m is settled by length,
            // while 2.0 m beats 2.5 m even with a longer path.
            if (std::fabs(da - db) > 1e-3f) return da < db;
        }
        return a.Length() < b.Length();
    };
    for (size_t a = 0; a < meshes_.size(); ++a) {
        if (!meshes_[a] || !(areaMask & (1u << a))) continue;
        // The first usable path is written straight into out; later areas go through scratchPath_
        // so that a worse or failed result cannot overwrite it.
        if (out.status == PathStatus::Invalid) {
            meshes_[a]->CalculatePath(start, end, settings_.snapHalfExtents, out);
            continue;
        }
        if (meshes_[a]->CalculatePath(start, end, settings_.snapHalfExtents, scratchPath_) != PathStatus::Invalid &&
            better(scratchPath_, out)) {
            // Copies only the corners in use, not all 128. The other fields follow one by one, so
            // a field added to NavPath needs a line here.
            std::copy_n(scratchPath_.corners.begin(), scratchPath_.count, out.corners.begin());
            out.count = scratchPath_.count;
            out.status = scratchPath_.status;
            out.areaIndex = scratchPath_.areaIndex;
        }
    }
    return out.status;
}

NavRaycastResult NavigationWorld::Raycast(Vec3 start, Vec3 end, uint32_t areaMask) const {
    NavRaycastResult best;
    best.position = start;
    if (!Finite(start) || !Finite(end)) return best;
    float bestSnap = std::numeric_limits<float>::infinity();
    for (size_t a = 0; a < meshes_.size(); ++a) {
        if (!meshes_[a] || !(areaMask & (1u << a))) continue;
        Vec3 onMesh;
        if (!meshes_[a]->Nearest(start, settings_.snapHalfExtents, onMesh)) continue;
        // The walk belongs to the mesh the start stands on; on a tie the longer walk wins.
        const float snap = glm::distance(start, onMesh);
        if (snap > bestSnap + 1e-3f) continue;
        const NavRaycastResult r = meshes_[a]->Raycast(start, end, settings_.snapHalfExtents);
        // Snaps within 1 mm are a tie. Say best is a blocked 3 m walk at snap 0.100: a 5 m walk at
        // 0.1005 replaces it, one at 0.098 wins whatever its length, and one at 0.102 was skipped
        // above.
        if (snap < bestSnap - 1e-3f || best.areaIndex < 0 || (best.blocked && (!r.blocked || r.distance > best.distance)))
            best = r;
        // The smallest snap is kept even when its walk is not, so a run of near ties cannot widen
        // the allowance step by step.
        bestSnap = std::min(bestSnap, snap);
    }
    return best;
}

AgentId NavigationWorld::AddAgent(int areaIndex, Vec3 position, const AgentParams& params) {
    // Only the index is checked here, not whether the area has a mesh. A bad index gives the empty
    // handle.
    if (areaIndex < 0 || static_cast<size_t>(areaIndex) >= areas_.size()) {
        Log::ErrorF("navigation agent: area {} does not exist ({} areas)", areaIndex, areas_.size());
        return {};
    }
    return agents_->Add(areaIndex, position, Sanitized(params));
}

bool NavigationWorld::RemoveAgent(AgentId id) { return agents_->Remove(id); }
bool NavigationWorld::IsValid(AgentId id) const { return agents_->Find(id) != nullptr; }
int NavigationWorld::AgentCount() const { return agents_->Count(); }

// Stale handles and non-finite points are refused before the pool sees them; otherwise the pool's
// own result is returned.
bool NavigationWorld::SetDestination(AgentId id, Vec3 destination) {
    nav::AgentSlot* s = agents_->Find(id);
    return s && Finite(destination) && agents_->SetDestination(*s, destination);
}

void NavigationWorld::ResetPath(AgentId id) {
    if (nav::AgentSlot* s = agents_->Find(id)) agents_->ResetPath(*s);
}

bool NavigationWorld::Warp(AgentId id, Vec3 position) {
    nav::AgentSlot* s = agents_->Find(id);
    return s && Finite(position) && agents_->Warp(*s, position);
}

bool NavigationWorld::SetParams(AgentId id, const AgentParams& params) {
    nav::AgentSlot* s = agents_->Find(id);
    if (!s) return false;
    s->params = Sanitized(params);
    return true;
}

bool NavigationWorld::SetSpeed(AgentId id, float speed) {
    nav::AgentSlot* s = agents_->Find(id);
    if (!s) return false;
    // Writes one field directly and so repeats the floor from Sanitized; the two must agree.
    s->params.speed = std::max(speed, 0.f);
    return true;
}

bool NavigationWorld::SetStoppingDistance(AgentId id, float stoppingDistance) {
    nav::AgentSlot* s = agents_->Find(id);
    if (!s) return false;
    s->params.stoppingDistance = std::max(stoppingDistance, 0.f);
    return true;
}

// Only the flag changes here; the slot's path and destination are left as they are.
bool NavigationWorld::SetStopped(AgentId id, bool stopped) {
    nav::AgentSlot* s = agents_->Find(id);
    if (!s) return false;
    s->stopped = stopped;
    return true;
}

bool NavigationWorld::SetFacing(AgentId id, Vec3 facing) {
    nav::AgentSlot* s = agents_->Find(id);
    const Vec3 flat{facing.x, 0.f, facing.z};
    // Height is already dropped, so a vector pointing straight up has no length left and is
    // refused before normalize would divide by it. The limit applies to the squared length, so it
    // means about 0.0001. A facing of (3, 7, 4) becomes (0.6, 0, 0.8).
    if (!s || !Finite(flat) || glm::dot(flat, flat) < 1e-8f) return false;
    s->facing = glm::normalize(flat);
    return true;
}

void NavigationWorld::Update(float dt) { agents_->Update(dt); }

// Gives the limited values, which can differ from those passed in; an empty optional marks a stale
// handle.
std::optional<AgentParams> NavigationWorld::GetParams(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s ? std::optional<AgentParams>(s->params) : std::nullopt;
}

// Zero is also a possible position, so callers that must tell the two apart check IsValid.
Vec3 NavigationWorld::GetPosition(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s ? s->position : Vec3{0.f};
}

Vec3 NavigationWorld::GetVelocity(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s ? s->velocity : Vec3{0.f};
}

Vec3 NavigationWorld::GetDesiredVelocity(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s ? s->desiredVelocity : Vec3{0.f};
}

Vec3 NavigationWorld::GetFacing(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s ? s->facing : Vec3{0.f};
}

Vec3 NavigationWorld::GetSteeringTarget(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s ? agents_->SteeringTarget(*s) : Vec3{0.f};
}

// The stored destination counts only while hasPath is set.
Vec3 NavigationWorld::GetDestination(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s && s->hasPath ? s->destination : Vec3{0.f};
}

// A stale handle also gives 0, so 0 alone does not prove arrival.
float NavigationWorld::GetRemainingDistance(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s ? agents_->RemainingDistance(*s) : 0.f;
}

PathStatus NavigationWorld::GetPathStatus(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s && s->hasPath ? s->status : PathStatus::Invalid;
}

bool NavigationWorld::HasPath(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s && s->hasPath;
}

// False for live and stale handles alike, so a caller waiting on it goes on at once.
bool NavigationWorld::PathPending(AgentId) const { return false; }

bool NavigationWorld::IsStopped(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s && s->stopped;
}

// A negative crowdIndex means the agent is in no crowd, and so not on a mesh.
bool NavigationWorld::IsOnMesh(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s && s->crowdIndex >= 0;
}

int NavigationWorld::GetAreaIndex(AgentId id) const {
    const nav::AgentSlot* s = agents_->Find(id);
    return s ? s->area : -1;
}

// Visits nothing for a bad index or an area without a mesh.
void NavigationWorld::ForEachPolygonEdge(int areaIndex, const EdgeVisitor& visit) const {
    if (const nav::NavAreaMesh* m = MeshOf(areaIndex)) m->ForEachPolygonEdge(visit);
}

} // namespace engine
