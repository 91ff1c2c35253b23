#pragma once
// A static triangle surface (level geometry), hit from both sides. Give it its triangles with
// SetMesh before it is enabled; a later SetMesh rebuilds it, which is slow and allocates.
#include <cstdint>
#include <string_view>
#include <vector>

#include "physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    // Local positions, and three indices into them per triangle.
    void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

    void DescribeShape(ColliderShape& shape) const override;
    std::string_view TypeName() const override { return "MeshCollider"; }

protected:
    void FillMesh(ColliderShape& shape) const override;
    uint32_t meshRevision() const override { return revision_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
    uint32_t revision_ = 0;
};

} // namespace engine
