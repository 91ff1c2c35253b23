#include "types/PhysicsTypes.h"

#include "content/TypeRegistry.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/MeshCollider.h"
#include "physics/SphereCollider.h"

using namespace engine;

namespace {

// Every collider: "center" (local offset) and "isTrigger"; "enabled" is the loader's own key.
template <typename C> void DescribeCollider(TypeBuilder<C>& t) {
    t.Field("center", &Collider::centre);
    t.Field("isTrigger", &Collider::isTrigger);
}

void DescribeBoxCollider(TypeBuilder<BoxCollider>& t) {
    DescribeCollider(t);
    t.Field("size", &BoxCollider::size);
}

void DescribeSphereCollider(TypeBuilder<SphereCollider>& t) {
    DescribeCollider(t);
    t.Field("radius", &SphereCollider::radius);
}

// "direction": 0 = x, 1 = y (standing), 2 = z.
void DescribeCapsuleCollider(TypeBuilder<CapsuleCollider>& t) {
    DescribeCollider(t);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}

// Its triangles are given in code (MeshCollider::SetMesh); content places it.
void DescribeMeshCollider(TypeBuilder<MeshCollider>& t) { DescribeCollider(t); }

} // namespace

void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Register<BoxCollider>("BoxCollider", &DescribeBoxCollider);
    registry.Register<SphereCollider>("SphereCollider", &DescribeSphereCollider);
    registry.Register<CapsuleCollider>("CapsuleCollider", &DescribeCapsuleCollider);
    registry.Register<MeshCollider>("MeshCollider", &DescribeMeshCollider);
}
