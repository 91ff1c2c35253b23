#include "render/StaticGeometry.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "render/PrimitiveMeshBuilder.h"

namespace engine {

bool IsBlended(const MeshInstance& instance) {
    return instance.color.a < 1.0f || MaterialAlwaysBlends(instance.material);
}

StaticGeometry MergeStaticMeshes(std::span<const MeshInstance> instances) {
    StaticGeometry out;
    for (int m = 0; m < kMaterialCount; ++m) {
        const auto material = static_cast<MaterialId>(m);
        const auto firstIndex = static_cast<uint32_t>(out.indices.size());
        for (const MeshInstance& inst : instances) {
            if (inst.material != material) continue;
            if (IsBlended(inst)) {
                out.blended.push_back(inst);
                continue;
            }
            const MeshData& mesh = SharedPrimitiveMesh(inst.mesh);
            const auto base = static_cast<uint32_t>(out.vertices.size());
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(inst.world)));
            for (const MeshVertex& v : mesh.vertices) {
                StaticVertex sv;
                sv.position = Vec3(inst.world * Vec4(v.position, 1.0f));
                sv.normal = glm::normalize(normalMatrix * v.normal);
                sv.color = inst.color;
                sv.unlit = inst.unlit ? 1.0f : 0.0f;
                out.vertices.push_back(sv);
            }
            // A mirroring transform turns the triangles inside out; wind them back so that culling
            // keeps the outside.
            const bool mirrored = glm::determinant(glm::mat3(inst.world)) < 0.0f;
            for (size_t i = 0; i < mesh.indices.size(); i += 3) {
                out.indices.push_back(base + mesh.indices[i]);
                out.indices.push_back(base + mesh.indices[i + (mirrored ? 2 : 1)]);
                out.indices.push_back(base + mesh.indices[i + (mirrored ? 1 : 2)]);
            }
        }
        const auto count = static_cast<uint32_t>(out.indices.size()) - firstIndex;
        if (count > 0) out.ranges.push_back({material, firstIndex, count});
    }
    return out;
}

} // namespace engine
