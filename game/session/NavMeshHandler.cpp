/*
 * Builds the scene's navigation data and answers queries against it by navigation group. On
 * creation Rebuild clears the old data, installs the area table if one is defined, walks the scene
 * from each root to collect floors and obstacles, and builds the meshes. The static queries turn a
 * group into an area mask and pass it to the navigation system. They need no handler instance, but
 * share one position filter and a mask table computed on first use. Destroying the handler clears
 * the navigation world again.
 */
#include "session/NavMeshHandler.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Transform.h"
#include "navigation/NavAreaSettings.h"
#include "navigation/NavBuildInput.h"
#include "navigation/Navigation.h"
#include "navigation/NavigationSystem.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Collider.h"
#include "physics/MeshCollider.h"
#include "physics/SphereCollider.h"
#include "session/NavBlock.h"

using engine::Vec3;

namespace {

// Index of an area by name: in the running navigation world when there is one, else in the game's
// default table.
int AreaIndex(std::string_view name) {
    if (engine::Navigation::World()) return engine::Navigation::FindArea(name);
    const std::vector<engine::NavAreaSettings> table = engine::DefaultNavAreas();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name) return static_cast<int>(i);
    return -1;
}

// The collider as a world-space oriented box (spheres and capsules by their bounding box).
engine::NavBoxObstacle BoxOf(const engine::Collider& c) {
    const engine::Transform& t = c.transform();
    // Absolute values keep the extents positive when an object is mirrored by a negative scale.
    const Vec3 scale = glm::abs(t.lossyScale());
    const float largest = std::max({scale.x, scale.y, scale.z});
    // A collider that is none of the three shapes below keeps this half extent of 0.5 on each
    // axis, without scaling.
    Vec3 half(0.5f);
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
        half = glm::abs(box->size) * 0.5f * scale;
    } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&c)) {
        // The largest scale axis applies to the whole sphere: radius 0.5 under scale (2, 1, 1)
        // gives a half extent of 1 on each axis.
        half = Vec3(sphere->radius * largest);
    } else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
        const int axis = std::clamp(capsule->direction, 0, 2);
        half = Vec3(capsule->radius * largest);
        // The long axis uses its own scale, the other two the largest. Radius 0.5, height 2,
        // direction 1 and scale (2, 3, 1) give (1.5, 3, 1.5). A height below twice the radius
        // counts as a sphere, hence the max.
        half[axis] = std::max(capsule->radius, capsule->height * 0.5f) * scale[axis];
    }
    engine::NavBoxObstacle o;
    o.center = t.TransformPoint(c.centre);
    o.halfExtents = half;
    o.rotation = t.rotation();
    return o;
}

// Height of an oriented box in the world, metres.
float WorldHeight(const engine::NavBoxObstacle& box) {
    // Measured over the rotated corners, so a box of 1 x 4 x 1 lying on its side is 1 high, not 4.
    // This is what the low-obstacle test needs.
    Vec3 corners[8];
    box.Corners(corners);
    float lo = corners[0].y, hi = corners[0].y;
    for (const Vec3& p : corners) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    return hi - lo;
}

void AddMesh(const engine::MeshCollider& mesh, engine::NavBuildInput& input) {
    const engine::Transform& t = mesh.transform();
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    // Writing the test as i + 2 < size avoids unsigned wrap-around on an empty list and drops an
    // incomplete last triple. Triangles with an index past the vertices are skipped.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        input.AddTriangle(t.TransformPoint(v[idx[i]] + mesh.centre), t.TransformPoint(v[idx[i + 1]] + mesh.centre),
                          t.TransformPoint(v[idx[i + 2]] + mesh.centre));
    }
}

} // namespace

// navMeshDataInstance_id is left out because it is a result of Rebuild, not an input.
void NavMeshHandler::Describe(engine::TypeBuilder<NavMeshHandler>& t) {
    t.Field("navMeshDatas", &NavMeshHandler::navMeshDatas);
    t.Field("groundRoot", &NavMeshHandler::groundRoot);
    t.Field("mapRoot", &NavMeshHandler::mapRoot);
    t.Field("meshMaterial", &NavMeshHandler::meshMaterial);
    t.Field("areaDefinitions", &NavMeshHandler::areaDefinitions);
    t.Field("finalAgentRadius", &NavMeshHandler::finalAgentRadius);
    t.Field("finalAgentHeight", &NavMeshHandler::finalAgentHeight);
    t.Field("finalMaxSlope", &NavMeshHandler::finalMaxSlope);
    t.Field("finalMaxStep", &NavMeshHandler::finalMaxStep);
    t.Field("debugColors", &NavMeshHandler::debugColors);
    t.Field("lowObstacleHeight", &NavMeshHandler::lowObstacleHeight);
}

uint32_t NavMeshHandler::AreaMask(E_NAV_GROUP navGroup) {
    // Once per process, as the groups' areas never change while the game runs.
    static const std::array<uint32_t, 4> masks = [] {
        // The first call fixes the masks from the area table in force at that moment; a table
        // installed later with another order is not picked up. An area at index 1 yields mask 2,
        // and the fixed 4 is the bit of index 2.
        return std::array<uint32_t, 4>{MaskForAreaIndex(AreaIndex("SMALL")), MaskForAreaIndex(AreaIndex("MEDIUM")),
                                       MaskForAreaIndex(AreaIndex("LARGE")), 4u};
    }();
    const auto i = static_cast<size_t>(navGroup);
    // A group value outside the table gets mask 0, which selects no area.
    return i < masks.size() ? masks[i] : 0u;
}

bool NavMeshHandler::SamplePosition(Vec3 pt, engine::NavHit& hit, float maxDistance, E_NAV_GROUP navGroup,
                                    bool filterPosition) {
    // Until a filter has been set, the point is used as given even when filtering is requested.
    if (filterPosition && positionFilter_) pt = positionFilter_(pt);
    const std::optional<engine::NavHit> found = engine::Navigation::SamplePosition(pt, maxDistance, AreaMask(navGroup));
    // A miss resets hit to its defaults, so the caller does not see the result of an earlier
    // query.
    hit = found.value_or(engine::NavHit{});
    return found.has_value();
}

bool NavMeshHandler::CalculatePath(Vec3 source, Vec3 target, engine::NavPath& path, E_NAV_GROUP navGroup) {
    return engine::PathUsable(engine::Navigation::CalculatePath(source, target, AreaMask(navGroup), path));
}

Vec3 NavMeshHandler::Raycast(Vec3 start, Vec3 end, E_NAV_GROUP navGroup) {
    const engine::NavRaycastResult r = engine::Navigation::Raycast(start, end, AreaMask(navGroup));
    return r.blocked ? r.position : end;
}

void NavMeshHandler::OnCreate() { Rebuild(); }

// The navigation world belongs to the system, not to this component, so it has to be emptied
// explicitly; the system may be absent.
void NavMeshHandler::OnDestroy() {
    if (engine::NavigationSystem* system = engine::NavigationSystem::For(&gameObject().runtime()))
        system->world().Clear();
    navMeshDataInstance_id = -1;
}

void NavMeshHandler::CollectBuildInput(engine::NavBuildInput& input) const {
    const engine::GameObject* ground = groundRoot.Get();
    const engine::GameObject* map = mapRoot.Get();
    // Without roots, content marks floors and obstacles by layer.
    const int worldLayer = engine::LayerNames::NameToLayer("World");
    const int obstacleLayer = engine::LayerNames::NameToLayer("Obstacles");

    // The lambda receives itself as a parameter because it cannot name itself for the recursion.
    // The blocked flag is passed down, so a NavBlock on a parent also covers the colliders of its
    // descendants. Active state is not tested, which is how hidden rooms get into the build.
    auto visit = [&](auto& self, const engine::GameObject& o, bool blocked) -> void {
        if (!o.IsAlive()) return;
        blocked = blocked || o.GetComponent<NavBlock>() != nullptr;
        for (size_t i = 0; i < o.componentCount(); ++i) {
            const auto* c = dynamic_cast<const engine::Collider*>(o.component(i));
            if (!c || c->isTrigger) continue;
            // The order of precedence is NavBlock, then floor, then obstacle: a blocked collider
            // cannot be floor, and one that qualifies as both floor and obstacle becomes floor.
            // Each missing root falls back to its layer separately.
            const bool isGround = !blocked && (ground ? o.IsChildOf(*ground) : o.layer() == worldLayer);
            const bool isObstacle = blocked || (map ? o.IsChildOf(*map) : o.layer() == obstacleLayer);
            if (isGround) {
                if (const auto* mesh = dynamic_cast<const engine::MeshCollider*>(c)) {
                    AddMesh(*mesh, input);
                } else {
                    const engine::NavBoxObstacle box = BoxOf(*c);
                    input.AddBox(box.center, box.halfExtents, box.rotation);
                }
            } else if (isObstacle && !dynamic_cast<const engine::MeshCollider*>(c)) {
                engine::NavBoxObstacle box = BoxOf(*c);
                // With the default limit, an obstacle 1.2 high is low and one 2.0 high is not.
                // Colliders under a NavBlock are not marked low whatever their height, so they
                // block flying areas too.
                box.low = !blocked && WorldHeight(box) <= lowObstacleHeight;
                input.AddObstacle(box);
            }
        }
        for (size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i), blocked);
    };
    gameObject().runtime().ForEachRoot([&](const engine::GameObject& root) { visit(visit, root, false); });
}

// The id is reset and the world cleared before anything can fail, so an early return leaves -1 and
// no stale meshes. Only a missing navigation system stops it before the clear.
void NavMeshHandler::Rebuild() {
    navMeshDataInstance_id = -1;
    engine::NavigationSystem* system = engine::NavigationSystem::For(&gameObject().runtime());
    if (!system) {
        engine::Log::Error("NavMeshHandler: no navigation system; the scene has no navigation data");
        return;
    }
    engine::NavigationWorld& world = system->world();
    world.Clear();

    if (!areaDefinitions.empty()) {
        // Index i of the table is the definition whose navArea is i; every index must be present.
        std::vector<engine::NavAreaSettings> table(areaDefinitions.size());
        std::vector<bool> filled(areaDefinitions.size(), false);
        bool ok = true;
        for (const AreaDefinition& d : areaDefinitions) {
            // Range and duplicate checks are enough to prove the table complete: n entries with
            // distinct indices in 0..n-1 fill each slot. For three definitions with navArea 0, 2,
            // 2 the third is refused.
            if (d.navArea < 0 || static_cast<size_t>(d.navArea) >= table.size() || filled[size_t(d.navArea)]) {
                engine::Log::ErrorF("NavMeshHandler on '{}': area '{}' has navArea {}, expected each of 0..{} once",
                                    gameObject().name(), d.name, d.navArea, table.size() - 1);
                ok = false;
                break;
            }
            engine::NavAreaSettings& s = table[size_t(d.navArea)];
            s.name = d.name;
            s.agentRadius = d.agentRadius;
            s.agentHeight = d.agentHeight;
            s.maxSlopeDegrees = d.maxSlope;
            s.maxClimb = d.maxStep;
            s.fly = d.fly;
            filled[size_t(d.navArea)] = true;
        }
        // A faulty table does not stop the build; it continues with the areas the world already
        // has.
        if (ok) world.SetAreas(std::move(table)); // logs and keeps the old table when refused
    }

    engine::NavBuildInput input;
    CollectBuildInput(input);
    // Obstacles alone give nothing to walk on, so the build needs at least one floor triangle.
    if (input.TriangleCount() == 0) {
        engine::Log::WarningF("NavMeshHandler on '{}': no walkable geometry found; the scene has no navigation data",
                              gameObject().name());
        return;
    }
    if (!world.Build(input)) return; // the world logged why

    // Add the listed areas' data in order (all of them when none is listed), keeping the last id.
    const auto& areas = world.Areas();
    if (navMeshDatas.empty()) {
        // Runs to the end so that the last area with a mesh remains: meshes for areas 0, 1 and 3
        // leave the id at 3.
        for (size_t i = 0; i < areas.size(); ++i)
            if (world.HasMesh(static_cast<int>(i))) navMeshDataInstance_id = static_cast<int>(i);
        return;
    }
    // The last listed name that has a mesh decides the id. A name without one is logged and leaves
    // the earlier id in place.
    for (const std::string& name : navMeshDatas) {
        const int index = world.FindArea(name);
        if (index >= 0 && world.HasMesh(index))
            navMeshDataInstance_id = index;
        else
            engine::Log::WarningF("NavMeshHandler on '{}': no navigation data for area '{}'", gameObject().name(), name);
    }
}
