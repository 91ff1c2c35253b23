#include "physics/PhysicsWorld.h"

#include "physics/RayPrimitive.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace engine {

namespace {

// Contacts closer than this count as touching: the narrow phase reports separations of a few
// hundredths as contacts, and a trigger should only see what is really inside it.
constexpr btScalar kTouchTolerance = 1e-4f;
constexpr float kMinScale = 1e-5f;
// A ray or sweep starting this close to a surface is taken as starting inside it.
constexpr btScalar kStartFraction = 1e-6f;
constexpr btScalar kBoxMargin = 0.04f;

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

float HoldScale(float s) {
    if (std::fabs(s) >= kMinScale) return s;
    return s < 0 ? -kMinScale : kMinScale;
}
Vec3 HoldScale(Vec3 s) { return {HoldScale(s.x), HoldScale(s.y), HoldScale(s.z)}; }

// Box, sphere and capsule shapes are rebuilt in place when their size changes, so resizing a
// collider (or scaling its object) allocates nothing.
class PrimitiveStorage {
public:
    PrimitiveStorage() = default;
    PrimitiveStorage(const PrimitiveStorage&) = delete;
    PrimitiveStorage& operator=(const PrimitiveStorage&) = delete;
    ~PrimitiveStorage() { Reset(); }

    template <typename T, typename... Args> T* Make(Args&&... args) {
        static_assert(sizeof(T) <= kBytes && alignof(T) <= kAlign);
        Reset();
        T* shape = new (bytes_) T(std::forward<Args>(args)...);
        live_ = shape;
        return shape;
    }
    void Reset() {
        if (live_) live_->~btCollisionShape();
        live_ = nullptr;
    }
    btCollisionShape* Get() const { return live_; }

private:
    static constexpr size_t kBytes = std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape),
                                               sizeof(btCapsuleShapeX), sizeof(btCapsuleShapeZ)});
    static constexpr size_t kAlign = 16;
    alignas(kAlign) unsigned char bytes_[kBytes];
    btCollisionShape* live_ = nullptr;
};

// Calls back for every broad-phase proxy whose box overlaps a volume.
template <typename F> struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(F& f) : fn(f) {}
    void Process(const btDbvtNode* leaf) override { fn(static_cast<btBroadphaseProxy*>(leaf->data)); }
    F& fn;
};

// Exact overlap tests for the pairs of primitives that triggers and overlap queries meet all the
// time (spheres, capsules and boxes); other pairs go through the library's general narrow phase.
// A pair touches when its shapes come within kTouchTolerance of each other.
struct Primitive {
    enum Kind { Sphere, Capsule, Box } kind;
    btVector3 a{0, 0, 0}, b{0, 0, 0}; // sphere: centre (a == b); capsule: the ends of its core segment
    btScalar radius = 0;              // sphere and capsule
    btTransform frame = btTransform::getIdentity(); // box
    btVector3 half{0, 0, 0};                        // box
};

std::optional<Primitive> PrimitiveOf(const btCollisionObject& o) {
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& t = o.getWorldTransform();
    switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        const auto* sphere = static_cast<const btSphereShape*>(shape);
        return Primitive{Primitive::Sphere, t.getOrigin(), t.getOrigin(), sphere->getRadius(), t, btVector3(0, 0, 0)};
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        const btVector3 axis = t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
        return Primitive{Primitive::Capsule, t.getOrigin() - axis, t.getOrigin() + axis, capsule->getRadius(), t,
                         btVector3(0, 0, 0)};
    }
    case BOX_SHAPE_PROXYTYPE: {
        const auto* box = static_cast<const btBoxShape*>(shape);
        return Primitive{Primitive::Box, btVector3(0, 0, 0), btVector3(0, 0, 0), 0, t, box->getHalfExtentsWithMargin()};
    }
    default: return std::nullopt;
    }
}

// Squared distance between segments [p1, q1] and [p2, q2] (clamped closest points).
btScalar SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length2();
    if (a <= SIMD_EPSILON) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= SIMD_EPSILON) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > SIMD_EPSILON ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from a point in a box's own frame to the box.
btScalar BoxDistance2(const btVector3& local, const btVector3& half) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar over = btFabs(local[i]) - half[i];
        if (over > 0) d2 += over * over;
    }
    return d2;
}

// Squared distance from a segment (box frame) to the box: convex along the segment, so a golden
// section search finds its least value.
btScalar SegmentBoxDistance2(const btVector3& a, const btVector3& b, const btVector3& half) {
    const btVector3 ab = b - a;
    auto at = [&](btScalar t) { return BoxDistance2(a + ab * t, half); };
    btScalar lo = 0, hi = 1;
    const btScalar g = btScalar(0.6180339887);
    btScalar x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    btScalar f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 40 && hi - lo > btScalar(1e-6); ++i) {
        if (f1 == 0 || f2 == 0) return 0;
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = at(x2);
        }
    }
    return std::min({f1, f2, at(0), at(1)});
}

// Separating axis test of two boxes, with the tolerance as slack on every axis.
bool BoxesTouch(const Primitive& p, const Primitive& q, btScalar slack) {
    const btMatrix3x3& A = p.frame.getBasis();
    const btMatrix3x3& B = q.frame.getBasis();
    const btVector3 d = q.frame.getOrigin() - p.frame.getOrigin();
    btVector3 axes[15];
    int n = 0;
    for (int i = 0; i < 3; ++i) axes[n++] = A.getColumn(i);
    for (int i = 0; i < 3; ++i) axes[n++] = B.getColumn(i);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const btVector3 c = A.getColumn(i).cross(B.getColumn(j));
            if (c.length2() > btScalar(1e-10)) axes[n++] = c.normalized();
        }
    for (int k = 0; k < n; ++k) {
        const btVector3& L = axes[k];
        btScalar rp = 0, rq = 0;
        for (int i = 0; i < 3; ++i) {
            rp += p.half[i] * btFabs(A.getColumn(i).dot(L));
            rq += q.half[i] * btFabs(B.getColumn(i).dot(L));
        }
        if (btFabs(d.dot(L)) > rp + rq + slack) return false;
    }
    return true;
}

bool PrimitivesTouch(const Primitive& x, const Primitive& y, btScalar tolerance) {
    const Primitive* pp = &x;
    const Primitive* qp = &y;
    if (pp->kind == Primitive::Box && qp->kind != Primitive::Box) std::swap(pp, qp);
    const Primitive& p = *pp;
    const Primitive& q = *qp;
    if (q.kind == Primitive::Box) {
        if (p.kind == Primitive::Box) return BoxesTouch(p, q, tolerance);
        // A sphere or capsule against a box, in the box's frame.
        const btTransform toBox = q.frame.inverse();
        const btScalar reach = p.radius + tolerance;
        const btScalar d2 = p.kind == Primitive::Sphere ? BoxDistance2(toBox(p.a), q.half)
                                                        : SegmentBoxDistance2(toBox(p.a), toBox(p.b), q.half);
        return d2 <= reach * reach;
    }
    // Spheres and capsules are segments (a sphere's has no length) with a radius.
    const btScalar reach = p.radius + q.radius + tolerance;
    return SegmentDistance2(p.a, p.b, q.a, q.b) <= reach * reach;
}

// nullopt: not a pair of primitives.
std::optional<bool> PrimitivesTouch(const Primitive& x, const btCollisionObject& y, btScalar tolerance) {
    const std::optional<Primitive> py = PrimitiveOf(y);
    if (!py) return std::nullopt;
    return PrimitivesTouch(x, *py, tolerance);
}

std::optional<bool> PrimitivesTouch(const btCollisionObject& x, const btCollisionObject& y, btScalar tolerance) {
    const std::optional<Primitive> px = PrimitiveOf(x);
    if (!px) return std::nullopt;
    return PrimitivesTouch(*px, y, tolerance);
}

struct TouchCallback : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= kTouchTolerance) touching = true;
        return 0;
    }
};

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

// Keeps the nearest hit of each collider, the nearest `buffer.size()` colliders in all, sorted by
// distance (then slot index).
class HitCollector {
public:
    explicit HitCollector(std::span<RayHit> buffer) : buffer_(buffer) {}

    // Returns the distance beyond which nothing more can be kept.
    float Add(const RayHit& hit) {
        if (buffer_.empty()) return -1.0f;
        int existing = -1;
        for (int i = 0; i < count_; ++i)
            if (buffer_[size_t(i)].collider == hit.collider) existing = i;
        if (existing >= 0) {
            if (!Before(hit, buffer_[size_t(existing)])) return Limit();
            Erase(existing);
        } else if (count_ == int(buffer_.size())) {
            if (!Before(hit, buffer_[size_t(count_ - 1)])) return Limit();
            --count_;
        }
        int at = count_;
        while (at > 0 && Before(hit, buffer_[size_t(at - 1)])) {
            buffer_[size_t(at)] = buffer_[size_t(at - 1)];
            --at;
        }
        buffer_[size_t(at)] = hit;
        ++count_;
        return Limit();
    }
    int count() const { return count_; }

private:
    static bool Before(const RayHit& a, const RayHit& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.collider.index < b.collider.index);
    }
    void Erase(int i) {
        for (int j = i; j + 1 < count_; ++j) buffer_[size_t(j)] = buffer_[size_t(j + 1)];
        --count_;
    }
    float Limit() const {
        return count_ == int(buffer_.size()) ? buffer_[size_t(count_ - 1)].distance : kMaxQueryDistance * 2;
    }

    std::span<RayHit> buffer_;
    int count_ = 0;
};

struct CastSetup {
    bool valid = false;
    Vec3 from{0.0f};
    Vec3 dir{0.0f};
    float length = 0;
};

CastSetup MakeCast(Vec3 origin, Vec3 direction, float maxDistance) {
    CastSetup c;
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance <= 0) return c;
    const float len = glm::length(direction);
    if (!(len > 0) || !std::isfinite(len)) return c;
    c.from = origin;
    c.dir = direction / len;
    c.length = std::min(maxDistance, kMaxQueryDistance);
    c.valid = true;
    return c;
}

Vec3 FacingCaster(Vec3 normal, Vec3 dir) {
    const float len = glm::length(normal);
    if (!(len > 0)) return -dir;
    normal /= len;
    return glm::dot(normal, dir) > 0 ? -normal : normal;
}

} // namespace

struct PhysicsWorld::Impl {
    struct Slot {
        btCollisionObject object;
        PrimitiveStorage primitive;
        // Triangle meshes: the scaled copy Bullet reads, and the shape over it.
        std::vector<float> meshVertices;
        std::vector<int> meshIndices;
        std::unique_ptr<btTriangleIndexVertexArray> meshArray;
        std::unique_ptr<btBvhTriangleMeshShape> meshShape;
        Vec3 meshScale{0.0f};

        ColliderShape shape;
        Vec3 position{0.0f};
        Quat rotation = glm::identity<Quat>();
        Vec3 scale{1.0f};
        uint64_t owner = 0;
        int layer = 0;
        uint32_t generation = 1;
        bool live = false;
        bool enabled = true;
        bool trigger = false;
        // Pose, shape, layer, trigger flag or enabled state changed since the last Step.
        bool moved = true;
        // A trigger this Step left alone: nothing that changed reaches it (Step's scratch).
        bool quiet = false;

        btCollisionShape* BtShape() const {
            return shape.type == ShapeType::TriangleMesh ? static_cast<btCollisionShape*>(meshShape.get())
                                                         : primitive.Get();
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    // Pairs are never cached: triggers are tested pair by pair in Step, and nothing else needs them.
    btNullPairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    static constexpr size_t kEventRoom = 1024;
    // Slots are made in chunks and never move; `slots` indexes them all, used or free.
    static constexpr size_t kChunkSlots = 64;
    std::vector<std::unique_ptr<Slot[]>> chunks;
    std::vector<Slot*> slots;
    std::vector<uint32_t> freeSlots;
    // The live slots that are triggers, ascending: what Step walks, rather than every slot there is.
    std::vector<uint32_t> triggerSlots;
    int liveCount = 0;
    LayerCollisionMatrix layerCollisions;

    // Trigger pairs overlapping after the last Step, sorted; and this step's, while it is built.
    std::vector<uint64_t> pairs;
    std::vector<uint64_t> nextPairs;
    std::vector<TriggerEvent> events;
    std::vector<TriggerEvent> departed;
    // Slots marked moved since the last Step. A pair of slots neither of which moved keeps the
    // overlap found at the last Step, so static level geometry under a large trigger costs nothing.
    std::vector<uint32_t> movedSlots;
    struct Box {
        btVector3 min, max;
    };
    std::vector<Box> movedBoxes;
    // The layer matrix of the last Step: a change re-tests every pair.
    LayerCollisionMatrix steppedLayers;
    bool stepped = false;
    bool closedFormRays = true;

    // Query scratch, grown when colliders are created so that queries never allocate.
    mutable btNodeStack nodeStack;
    mutable std::vector<uint32_t> scratchSlots;
    mutable btCollisionObject queryObject;
    mutable btSphereShape querySphere{1.0f};
    mutable btBoxShape queryBox{btVector3(1, 1, 1)};

    Impl() {
        broadphase.m_deferedcollide = true; // no pair cache to keep up to date while moving
        // Room for a crowded fight's trigger pairs, so that a new peak in play does not grow them.
        pairs.reserve(1024);
        nextPairs.reserve(1024);
        events.reserve(kEventRoom);
        departed.reserve(256);
        queryBox.setMargin(0);
    }

    ~Impl() {
        for (auto& s : slots)
            if (s->live) world.removeCollisionObject(&s->object);
    }

    // A new chunk of free slots. They go beneath the free slots there are, lowest index on top, so
    // that they are handed out after those and in index order, as slots made one at a time would be.
    void AddChunk() {
        const size_t base = slots.size();
        chunks.push_back(std::make_unique<Slot[]>(kChunkSlots));
        for (size_t i = 0; i < kChunkSlots; ++i) {
            Slot* slot = &chunks.back()[i];
            slot->moved = false;
            slots.push_back(slot);
        }
        freeSlots.reserve(slots.size());
        freeSlots.insert(freeSlots.begin(), kChunkSlots, 0);
        for (size_t i = 0; i < kChunkSlots; ++i) freeSlots[i] = uint32_t(base + kChunkSlots - 1 - i);
        scratchSlots.reserve(slots.size());
        triggerSlots.reserve(slots.size());
        // A body that leaves ends at most one pair with each other slot; those exits lead the next
        // step's events.
        departed.reserve(slots.size());
        events.reserve(kEventRoom + slots.size());
        movedSlots.reserve(slots.size());
        movedBoxes.reserve(slots.size());
    }

    Slot* Find(ColliderId id) {
        if (id.IsEmpty() || id.index >= slots.size()) return nullptr;
        Slot* s = slots[id.index];
        return s->live && s->generation == id.generation ? s : nullptr;
    }
    const Slot* Find(ColliderId id) const { return const_cast<Impl*>(this)->Find(id); }
    ColliderId IdOf(uint32_t index) const { return {index, slots[index]->generation}; }

    void ListTrigger(uint32_t index, bool trigger) {
        const auto at = std::lower_bound(triggerSlots.begin(), triggerSlots.end(), index);
        const bool listed = at != triggerSlots.end() && *at == index;
        if (trigger && !listed) triggerSlots.insert(at, index);
        if (!trigger && listed) triggerSlots.erase(at);
        // Only Step's walk over the triggers sets it, and only that walk reads it afterwards.
        slots[index]->quiet = false;
    }

    // The broad phase's proxy carries the slot's layer bit (the library's filter group, unused by it
    // here: there is no pair cache), so that walks of the broad phase drop other layers before
    // reading the slot.
    static void MarkLayer(Slot& s) {
        if (btBroadphaseProxy* proxy = s.object.getBroadphaseHandle())
            proxy->m_collisionFilterGroup = static_cast<int>(LayerBit(s.layer));
    }
    static bool MayPass(const btBroadphaseProxy* proxy, LayerMask mask) {
        return (static_cast<LayerMask>(proxy->m_collisionFilterGroup) & mask) != 0;
    }

    void MarkMoved(uint32_t index) {
        Slot& s = *slots[index];
        if (s.moved) return;
        s.moved = true;
        movedSlots.push_back(index);
    }

    // Builds the Bullet shape for the slot's shape at its scale (the shape has passed Problem()).
    void BuildShape(Slot& s) {
        const ColliderShape& shape = s.shape;
        const Vec3 scale = HoldScale(s.scale);
        const Vec3 absScale = glm::abs(scale);
        switch (shape.type) {
        case ShapeType::Box: {
            const Vec3 half = shape.size * absScale * 0.5f;
            auto* box = s.primitive.Make<btBoxShape>(ToBt(half));
            box->setMargin(std::min({kBoxMargin, half.x, half.y, half.z}));
            break;
        }
        case ShapeType::Sphere:
            s.primitive.Make<btSphereShape>(shape.radius * std::max({absScale.x, absScale.y, absScale.z}));
            break;
        case ShapeType::Capsule: {
            const int axis = shape.direction;
            const float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
            const float radius = shape.radius * across;
            const float cylinder = std::max(0.0f, shape.height * absScale[axis] - 2.0f * radius);
            if (axis == 0) s.primitive.Make<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 1) s.primitive.Make<btCapsuleShape>(radius, cylinder);
            else s.primitive.Make<btCapsuleShapeZ>(radius, cylinder);
            break;
        }
        case ShapeType::TriangleMesh: {
            s.primitive.Reset();
            if (s.meshShape && s.meshScale == scale) break;
            s.meshShape.reset();
            s.meshArray.reset();
            s.meshVertices.resize(shape.vertices.size() * 3);
            for (size_t i = 0; i < shape.vertices.size(); ++i) {
                const Vec3 v = shape.vertices[i] * scale;
                s.meshVertices[i * 3 + 0] = v.x;
                s.meshVertices[i * 3 + 1] = v.y;
                s.meshVertices[i * 3 + 2] = v.z;
            }
            s.meshIndices.assign(shape.indices.begin(), shape.indices.end());
            s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                int(s.meshIndices.size() / 3), s.meshIndices.data(), int(3 * sizeof(int)),
                int(shape.vertices.size()), s.meshVertices.data(), int(3 * sizeof(float)));
            s.meshShape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
            s.meshShape->setMargin(0);
            s.meshScale = scale;
            break;
        }
        }
        s.object.setCollisionShape(s.BtShape());
    }

    void PlaceObject(Slot& s) {
        const Vec3 scale = HoldScale(s.scale);
        const Vec3 origin = s.position + s.rotation * (s.shape.centre * scale);
        s.object.setWorldTransform(btTransform(ToBt(s.rotation), ToBt(origin)));
    }

    // Ends every trigger pair of the slot now; the exits wait in `departed`.
    void EndPairs(uint32_t index) {
        size_t w = 0;
        for (uint64_t key : pairs) {
            const uint32_t a = uint32_t(key >> 32), b = uint32_t(key);
            if (a == index || b == index) {
                departed.push_back(
                    {IdOf(a), IdOf(b), slots[a]->owner, slots[b]->owner, TriggerPhase::Exit});
            } else {
                pairs[w++] = key;
            }
        }
        pairs.resize(w);
    }

    bool Passes(const Slot& s, LayerMask mask, QueryTriggers triggers) const {
        return s.live && s.enabled && (mask & LayerBit(s.layer)) != 0 &&
               (!s.trigger || triggers == QueryTriggers::Collide);
    }

    template <typename F> void ForEachProxyIn(const btVector3& min, const btVector3& max, F&& fn) const {
        const btDbvtVolume volume = btDbvtVolume::FromMM(min, max);
        LeafVisitor<F> visitor(fn);
        for (const btDbvt& set : broadphase.m_sets)
            if (set.m_root) set.collideTVNoStackAlloc(set.m_root, volume, nodeStack, visitor);
    }

    // `primitive`: a's, worked out ahead by a caller testing it against many.
    bool Touching(const btCollisionObject& a, const btCollisionObject& b,
                  const std::optional<Primitive>* primitive = nullptr) const {
        const std::optional<bool> exact =
            primitive ? (*primitive ? PrimitivesTouch(**primitive, b, kTouchTolerance) : std::nullopt)
                      : PrimitivesTouch(a, b, kTouchTolerance);
        if (exact) return *exact;
        TouchCallback touch;
        const_cast<btCollisionWorld&>(world).contactPairTest(const_cast<btCollisionObject*>(&a),
                                                             const_cast<btCollisionObject*>(&b), touch);
        return touch.touching;
    }

    // Colliders passing the filter that touch the shape at the transform, in slot order.
    int Overlap(btCollisionShape& shape, const btTransform& where, LayerMask mask, QueryTriggers triggers,
                std::vector<uint32_t>& out) const {
        out.clear();
        queryObject.setCollisionShape(&shape);
        queryObject.setWorldTransform(where);
        btVector3 min, max;
        shape.getAabb(where, min, max);
        const std::optional<Primitive> primitive = PrimitiveOf(queryObject);
        ForEachProxyIn(min, max, [&](btBroadphaseProxy* proxy) {
            if (!MayPass(proxy, mask)) return;
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const uint32_t index = uint32_t(object->getUserIndex());
            if (!Passes(*slots[index], mask, triggers)) return;
            if (Touching(queryObject, *object, &primitive)) out.push_back(index);
        });
        std::sort(out.begin(), out.end());
        return int(out.size());
    }

    template <typename Base> struct FilteredCallback : Base {
        const Impl* world = nullptr;
        LayerMask mask = kAllLayers;
        QueryTriggers triggers = QueryTriggers::Collide;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!MayPass(proxy, mask)) return false;
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return world->Passes(*world->slots[size_t(object->getUserIndex())], mask, triggers);
        }
    };

    struct RayCallback : FilteredCallback<btCollisionWorld::RayResultCallback> {
        HitCollector* collector = nullptr;
        CastSetup cast;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const auto index = uint32_t(r.m_collisionObject->getUserIndex());
            const auto& slot = *world->slots[index];
            // A ray leaving a solid does not hit it; a mesh is a surface, hit from either side.
            if (r.m_hitFraction <= kStartFraction && slot.shape.type != ShapeType::TriangleMesh) return m_closestHitFraction;
            btVector3 normal = r.m_hitNormalLocal;
            if (!normalInWorldSpace) normal = r.m_collisionObject->getWorldTransform().getBasis() * normal;
            RayHit hit;
            hit.collider = world->IdOf(index);
            hit.distance = float(r.m_hitFraction) * cast.length;
            hit.point = cast.from + cast.dir * hit.distance;
            hit.normal = FacingCaster(FromBt(normal), cast.dir);
            const float limit = collector->Add(hit);
            m_collisionObject = r.m_collisionObject;
            // Convex shapes are skipped beyond the limit; a mesh keeps looking only for nearer triangles.
            m_closestHitFraction = std::min(btScalar(1), btScalar(limit / cast.length));
            return std::min(m_closestHitFraction, r.m_hitFraction);
        }
    };

    struct SweepCallback : FilteredCallback<btCollisionWorld::ConvexResultCallback> {
        HitCollector* collector = nullptr;
        CastSetup cast;
        const std::vector<uint32_t>* startOverlaps = nullptr;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const auto index = uint32_t(r.m_hitCollisionObject->getUserIndex());
            if (std::binary_search(startOverlaps->begin(), startOverlaps->end(), index)) return m_closestHitFraction;
            btVector3 normal = r.m_hitNormalLocal;
            if (!normalInWorldSpace) normal = r.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
            RayHit hit;
            hit.collider = world->IdOf(index);
            hit.distance = float(r.m_hitFraction) * cast.length;
            hit.point = FromBt(r.m_hitPointLocal); // a world point, whatever the name says
            hit.normal = FacingCaster(FromBt(normal), cast.dir);
            const float limit = collector->Add(hit);
            m_closestHitFraction = std::min(btScalar(1), btScalar(limit / cast.length));
            return m_closestHitFraction;
        }
    };

    // Walks the broad phase's candidates along a ray: filtered and `ignore` dropped first, then a
    // closed-form test for primitives, the general cast (through `general`) for the rest.
    struct RayVisitor : btBroadphaseRayCallback {
        const Impl* world = nullptr;
        LayerMask mask = kAllLayers;
        QueryTriggers triggers = QueryTriggers::Collide;
        uint32_t ignore = UINT32_MAX;
        HitCollector* collector = nullptr;
        RayCallback* general = nullptr;
        CastSetup cast;
        btTransform from, to;
        float limit = kMaxQueryDistance * 2; // nothing farther can be kept

        bool process(const btBroadphaseProxy* proxy) override {
            if (!MayPass(proxy, mask)) return true;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            const auto index = uint32_t(object->getUserIndex());
            if (index == ignore) return true;
            const Slot& slot = *world->slots[index];
            if (!world->Passes(slot, mask, triggers)) return true;
            if (world->closedFormRays && slot.shape.type != ShapeType::TriangleMesh) {
                if (std::optional<RayEntry> entry = Enter(*object)) {
                    // As for the general cast: an entry at the very start is a ray leaving the solid.
                    if (entry->distance <= kStartFraction * cast.length) return true;
                    RayHit hit;
                    hit.collider = world->IdOf(index);
                    hit.distance = entry->distance;
                    hit.point = cast.from + cast.dir * hit.distance;
                    hit.normal = FacingCaster(entry->normal, cast.dir);
                    limit = collector->Add(hit);
                }
                return true;
            }
            general->m_closestHitFraction = std::min(btScalar(1), btScalar(limit / cast.length));
            btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(), object->getWorldTransform(),
                                            *general);
            limit = std::min(limit, general->m_closestHitFraction * cast.length);
            return true;
        }

        std::optional<RayEntry> Enter(const btCollisionObject& object) const {
            const std::optional<Primitive> p = PrimitiveOf(object);
            if (!p) return std::nullopt;
            switch (p->kind) {
            case Primitive::Sphere: return RaySphere(cast.from, cast.dir, cast.length, FromBt(p->a), float(p->radius));
            case Primitive::Capsule:
                return RayCapsule(cast.from, cast.dir, cast.length, FromBt(p->a), FromBt(p->b), float(p->radius));
            case Primitive::Box: {
                const btQuaternion q = p->frame.getRotation();
                return RayBox(cast.from, cast.dir, cast.length, FromBt(p->frame.getOrigin()),
                              Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())), FromBt(p->half));
            }
            }
            return std::nullopt;
        }
    };
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

ColliderId PhysicsWorld::Create(const ColliderDesc& desc) {
    if (!desc.shape.Problem().empty() || desc.layer < 0 || desc.layer >= kLayerCount || !Finite(desc.position) ||
        !Finite(desc.rotation) || !Finite(desc.scale))
        return {};
    Impl& w = *impl_;
    if (w.freeSlots.empty()) w.AddChunk();
    const uint32_t index = w.freeSlots.back();
    w.freeSlots.pop_back();
    Impl::Slot& s = *w.slots[index];
    s.shape = desc.shape;
    s.position = desc.position;
    s.rotation = glm::normalize(desc.rotation);
    s.scale = desc.scale;
    s.owner = desc.owner;
    s.layer = desc.layer;
    s.enabled = desc.enabled;
    s.trigger = desc.isTrigger;
    s.live = true;
    w.ListTrigger(index, s.trigger);
    s.meshShape.reset();
    s.meshArray.reset();
    s.object.setUserIndex(int(index));
    w.BuildShape(s);
    w.PlaceObject(s);
    w.world.addCollisionObject(&s.object);
    Impl::MarkLayer(s);
    w.MarkMoved(index);
    ++w.liveCount;
    return {index, s.generation};
}

void PhysicsWorld::Destroy(ColliderId id) {
    Impl& w = *impl_;
    Impl::Slot* s = w.Find(id);
    if (!s) return;
    w.EndPairs(id.index);
    w.world.removeCollisionObject(&s->object);
    w.ListTrigger(id.index, false);
    s->live = false;
    s->owner = 0;
    if (++s->generation == 0) s->generation = 1;
    // Meshes are large; primitives stay to be rebuilt in place by the slot's next collider.
    s->meshShape.reset();
    s->meshArray.reset();
    s->shape.vertices = {};
    s->shape.indices = {};
    s->meshVertices = {};
    s->meshIndices = {};
    w.freeSlots.push_back(id.index);
    --w.liveCount;
}

bool PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    Impl::Slot* s = impl_->Find(id);
    if (!s) return false;
    if (s->enabled && !enabled) impl_->EndPairs(id.index);
    if (s->enabled != enabled) impl_->MarkMoved(id.index);
    s->enabled = enabled;
    return true;
}

bool PhysicsWorld::SetPose(ColliderId id, Vec3 position, Quat rotation, Vec3 lossyScale) {
    Impl::Slot* s = impl_->Find(id);
    if (!s) return false;
    if (s->position == position && s->rotation == rotation && s->scale == lossyScale) return true;
    if (!Finite(position) || !Finite(rotation) || !Finite(lossyScale)) return false;
    const bool rescaled = s->scale != lossyScale;
    s->position = position;
    s->rotation = glm::normalize(rotation);
    s->scale = lossyScale;
    if (rescaled) impl_->BuildShape(*s);
    impl_->PlaceObject(*s);
    impl_->world.updateSingleAabb(&s->object);
    impl_->MarkMoved(id.index);
    return true;
}

bool PhysicsWorld::SetShape(ColliderId id, const ColliderShape& shape) {
    Impl::Slot* s = impl_->Find(id);
    if (!s || !shape.Problem().empty()) return false;
    if (shape.type != ShapeType::TriangleMesh && s->shape.SameDimensions(shape)) return true;
    s->shape = shape;
    s->meshShape.reset();
    s->meshArray.reset();
    impl_->BuildShape(*s);
    impl_->PlaceObject(*s);
    impl_->world.updateSingleAabb(&s->object);
    impl_->MarkMoved(id.index);
    return true;
}

bool PhysicsWorld::SetLayer(ColliderId id, int layer) {
    Impl::Slot* s = impl_->Find(id);
    if (!s || layer < 0 || layer >= kLayerCount) return false;
    if (s->layer != layer) impl_->MarkMoved(id.index);
    s->layer = layer;
    Impl::MarkLayer(*s);
    return true;
}

bool PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
    Impl::Slot* s = impl_->Find(id);
    if (!s) return false;
    if (s->trigger != isTrigger) {
        impl_->MarkMoved(id.index);
        impl_->ListTrigger(id.index, isTrigger);
    }
    s->trigger = isTrigger;
    return true;
}

bool PhysicsWorld::IsValid(ColliderId id) const { return impl_->Find(id) != nullptr; }
bool PhysicsWorld::IsEnabled(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->enabled;
}
bool PhysicsWorld::IsTrigger(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s && s->trigger;
}
int PhysicsWorld::Layer(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s ? s->layer : -1;
}
uint64_t PhysicsWorld::Owner(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    return s ? s->owner : 0;
}

std::optional<Aabb> PhysicsWorld::Bounds(ColliderId id) const {
    const Impl::Slot* s = impl_->Find(id);
    if (!s) return std::nullopt;
    btVector3 min, max;
    s->BtShape()->getAabb(s->object.getWorldTransform(), min, max);
    return Aabb{FromBt(min), FromBt(max)};
}

int PhysicsWorld::ColliderCount() const { return impl_->liveCount; }

size_t PhysicsWorld::Reserve(size_t count) {
    Impl& w = *impl_;
    const size_t want = w.freeSlots.size() + count;
    while (w.freeSlots.size() < want) w.AddChunk();
    return w.slots.size();
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask,
                           QueryTriggers triggers, RayHit* hit, ColliderId ignore) const {
    RayHit nearest;
    if (RaycastAll(origin, direction, maxDistance, layerMask, triggers, std::span<RayHit>(&nearest, 1), ignore) == 0)
        return false;
    if (hit) *hit = nearest;
    return true;
}

int PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask,
                             QueryTriggers triggers, std::span<RayHit> buffer, ColliderId ignore) const {
    const CastSetup cast = MakeCast(origin, direction, maxDistance);
    if (!cast.valid || buffer.empty() || layerMask == 0) return 0;
    HitCollector collector(buffer);
    Impl::RayCallback general;
    general.world = impl_.get();
    general.mask = layerMask;
    general.triggers = triggers;
    general.collector = &collector;
    general.cast = cast;

    Impl::RayVisitor visitor;
    visitor.world = impl_.get();
    visitor.mask = layerMask;
    visitor.triggers = triggers;
    if (impl_->Find(ignore)) visitor.ignore = ignore.index;
    visitor.collector = &collector;
    visitor.general = &general;
    visitor.cast = cast;
    const btVector3 from = ToBt(cast.from), to = ToBt(cast.from + cast.dir * cast.length);
    visitor.from = btTransform(btQuaternion::getIdentity(), from);
    visitor.to = btTransform(btQuaternion::getIdentity(), to);
    for (int i = 0; i < 3; ++i) {
        visitor.m_rayDirectionInverse[i] = cast.dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / cast.dir[i];
        visitor.m_signs[i] = visitor.m_rayDirectionInverse[i] < 0 ? 1u : 0u;
    }
    visitor.m_lambda_max = cast.length;
    impl_->broadphase.rayTest(from, to, visitor);
    return collector.count();
}

bool PhysicsWorld::Linecast(Vec3 start, Vec3 end, LayerMask layerMask, QueryTriggers triggers, RayHit* hit,
                            ColliderId ignore) const {
    return Raycast(start, end - start, glm::length(end - start), layerMask, triggers, hit, ignore);
}

void PhysicsWorld::UseClosedFormRayTests(bool on) { impl_->closedFormRays = on; }

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask layerMask,
                              QueryTriggers triggers, RayHit* hit) const {
    RayHit nearest;
    if (SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers, std::span<RayHit>(&nearest, 1)) ==
        0)
        return false;
    if (hit) *hit = nearest;
    return true;
}

int PhysicsWorld::SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask layerMask,
                                QueryTriggers triggers, std::span<RayHit> buffer) const {
    if (!std::isfinite(radius) || radius < 0) return 0;
    if (radius == 0) return RaycastAll(origin, direction, maxDistance, layerMask, triggers, buffer);
    const CastSetup cast = MakeCast(origin, direction, maxDistance);
    if (!cast.valid || buffer.empty() || layerMask == 0) return 0;
    Impl& w = *impl_;
    HitCollector collector(buffer);

    // What the sphere already touches at the start is hit at once, facing back along the cast.
    w.querySphere.setUnscaledRadius(radius);
    const btTransform start(btQuaternion::getIdentity(), ToBt(cast.from));
    w.Overlap(w.querySphere, start, layerMask, triggers, w.scratchSlots);
    for (uint32_t index : w.scratchSlots) collector.Add({w.IdOf(index), cast.from, -cast.dir, 0.0f});

    Impl::SweepCallback cb;
    cb.world = impl_.get();
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.collector = &collector;
    cb.cast = cast;
    cb.startOverlaps = &w.scratchSlots;
    const btTransform end(btQuaternion::getIdentity(), ToBt(cast.from + cast.dir * cast.length));
    w.world.convexSweepTest(&w.querySphere, start, end, cb, 0);
    return collector.count();
}

int PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask layerMask, QueryTriggers triggers,
                                std::span<ColliderId> buffer) const {
    if (!Finite(centre) || !std::isfinite(radius) || radius < 0 || buffer.empty() || layerMask == 0) return 0;
    Impl& w = *impl_;
    w.querySphere.setUnscaledRadius(radius);
    w.Overlap(w.querySphere, btTransform(btQuaternion::getIdentity(), ToBt(centre)), layerMask, triggers,
              w.scratchSlots);
    const size_t n = std::min(buffer.size(), w.scratchSlots.size());
    for (size_t i = 0; i < n; ++i) buffer[i] = w.IdOf(w.scratchSlots[i]);
    return int(n);
}

int PhysicsWorld::OverlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, LayerMask layerMask,
                             QueryTriggers triggers, std::span<ColliderId> buffer) const {
    if (!Finite(centre) || !Finite(halfExtents) || !Finite(rotation) || halfExtents.x < 0 || halfExtents.y < 0 ||
        halfExtents.z < 0 || buffer.empty() || layerMask == 0)
        return 0;
    Impl& w = *impl_;
    w.queryBox.setLocalScaling(ToBt(glm::max(halfExtents, Vec3(kMinScale))));
    w.Overlap(w.queryBox, btTransform(ToBt(glm::normalize(rotation)), ToBt(centre)), layerMask, triggers,
              w.scratchSlots);
    const size_t n = std::min(buffer.size(), w.scratchSlots.size());
    for (size_t i = 0; i < n; ++i) buffer[i] = w.IdOf(w.scratchSlots[i]);
    return int(n);
}

void PhysicsWorld::Step() {
    Impl& w = *impl_;
    w.events.clear();
    // Pairs ended since the last step and not taken by the caller lead this step's events.
    w.events.insert(w.events.end(), w.departed.begin(), w.departed.end());
    w.departed.clear();

    for (btDbvt& set : w.broadphase.m_sets) set.optimizeIncremental(1);

    const bool relayered = !w.stepped || !(w.steppedLayers == w.layerCollisions);
    w.nextPairs.clear();
    // Where the colliders that changed now are. A trigger that did not change and that none of
    // them reaches keeps its pairs with the colliders that did not change either, and needs no
    // walk of the broad phase (a room's bounds, say, over all its walls).
    w.movedBoxes.clear();
    for (uint32_t index : w.movedSlots) {
        const Impl::Slot& s = *w.slots[index];
        if (!s.live || !s.enabled) continue;
        btVector3 min, max;
        s.BtShape()->getAabb(s.object.getWorldTransform(), min, max);
        const btVector3 slack(0.01f, 0.01f, 0.01f); // well over the touch tolerance
        w.movedBoxes.push_back({min - slack, max + slack});
    }
    for (uint32_t t : w.triggerSlots) {
        Impl::Slot& trigger = *w.slots[t];
        trigger.quiet = false;
        if (!trigger.enabled) continue;
        const LayerMask touches = w.layerCollisions.MaskFor(trigger.layer);
        btVector3 min, max;
        trigger.BtShape()->getAabb(trigger.object.getWorldTransform(), min, max);
        if (!trigger.moved && !relayered &&
            std::none_of(w.movedBoxes.begin(), w.movedBoxes.end(), [&](const Impl::Box& b) {
                return TestAabbAgainstAabb2(min, max, b.min, b.max);
            })) {
            trigger.quiet = true;
            continue;
        }
        w.ForEachProxyIn(min, max, [&](btBroadphaseProxy* proxy) {
            if (!Impl::MayPass(proxy, touches)) return;
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const uint32_t o = uint32_t(object->getUserIndex());
            const Impl::Slot& other = *w.slots[o];
            if (o == t || !other.live || !other.enabled || (touches & LayerBit(other.layer)) == 0) return;
            // Two triggers meet once, from the lower slot.
            if (other.trigger && o < t) return;
            if (trigger.shape.type == ShapeType::TriangleMesh && other.shape.type == ShapeType::TriangleMesh) return;
            const uint64_t key = PairKey(t, o);
            const bool touching = trigger.moved || other.moved || relayered
                                      ? w.Touching(trigger.object, *object)
                                      : std::binary_search(w.pairs.begin(), w.pairs.end(), key);
            if (touching) w.nextPairs.push_back(key);
        });
    }
    // The quiet triggers' pairs carry over (a partner that changed has left the trigger's reach).
    for (uint64_t key : w.pairs) {
        const uint32_t a = uint32_t(key >> 32), b = uint32_t(key);
        // The pair was found by its lower slot when that is a trigger, else by the other.
        const uint32_t owner = w.slots[a]->trigger ? a : b;
        const uint32_t partner = owner == a ? b : a;
        if (w.slots[owner]->quiet && !w.slots[partner]->moved) w.nextPairs.push_back(key);
    }
    std::sort(w.nextPairs.begin(), w.nextPairs.end());
    for (uint32_t index : w.movedSlots) w.slots[index]->moved = false;
    w.movedSlots.clear();
    w.steppedLayers = w.layerCollisions;
    w.stepped = true;

    auto event = [&](uint64_t key, TriggerPhase phase) {
        const uint32_t a = uint32_t(key >> 32), b = uint32_t(key);
        w.events.push_back({w.IdOf(a), w.IdOf(b), w.slots[a]->owner, w.slots[b]->owner, phase});
    };
    size_t i = 0, j = 0;
    while (i < w.pairs.size() || j < w.nextPairs.size()) {
        if (j == w.nextPairs.size() || (i < w.pairs.size() && w.pairs[i] < w.nextPairs[j])) {
            event(w.pairs[i++], TriggerPhase::Exit);
        } else if (i == w.pairs.size() || w.nextPairs[j] < w.pairs[i]) {
            event(w.nextPairs[j++], TriggerPhase::Enter);
        } else {
            event(w.nextPairs[j++], TriggerPhase::Stay);
            ++i;
        }
    }
    w.pairs.swap(w.nextPairs);
}

std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const { return impl_->events; }
std::span<const TriggerEvent> PhysicsWorld::DepartedPairs() const { return impl_->departed; }
void PhysicsWorld::ClearDepartedPairs() { impl_->departed.clear(); }

LayerCollisionMatrix& PhysicsWorld::LayerCollisions() { return impl_->layerCollisions; }
const LayerCollisionMatrix& PhysicsWorld::LayerCollisions() const { return impl_->layerCollisions; }

} // namespace engine
