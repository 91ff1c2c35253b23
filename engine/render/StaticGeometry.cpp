#include "render/StaticGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "render/PrimitiveMeshBuilder.h"

namespace engine {

bool IsBlended(const MeshInstance& instance) {
    return instance.color.a < 1.0f || MaterialAlwaysBlends(instance.material);
}

namespace {

// A box face as four corners rounded to 1/1024 unit, in a fixed order, so that the faces two boxes
// share compare equal whichever box they come from.
struct FaceKey {
    std::array<int32_t, 12> corners{};
    Vec3 normal{0.0f};
    uint32_t instance = 0;
    uint32_t face = 0;
};

bool IsBoxMesh(const MeshData& mesh) {
    return mesh.vertices.size() == 24 && mesh.indices.size() == 36;
}

// Faces of opaque boxes that meet another box's face exactly, back to back (floor tiles side by
// side, wall blocks in a row): both lie inside the solid the boxes make and can never be seen.
std::vector<bool> HiddenBoxFaces(std::span<const MeshInstance> instances) {
    std::vector<bool> hidden(instances.size() * 6, false);
    const MeshData& box = SharedPrimitiveMesh(PrimitiveMesh::Box);
    if (!IsBoxMesh(box)) return hidden;
    std::vector<FaceKey> faces;
    for (uint32_t i = 0; i < instances.size(); ++i) {
        const MeshInstance& inst = instances[i];
        if (inst.mesh != PrimitiveMesh::Box || IsBlended(inst)) continue;
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(inst.world)));
        for (uint32_t f = 0; f < 6; ++f) {
            std::array<std::array<int32_t, 3>, 4> c;
            for (uint32_t k = 0; k < 4; ++k) {
                const Vec3 p(inst.world * Vec4(box.vertices[4 * f + k].position, 1.0f));
                c[k] = {static_cast<int32_t>(std::lround(p.x * 1024.0f)),
                        static_cast<int32_t>(std::lround(p.y * 1024.0f)),
                        static_cast<int32_t>(std::lround(p.z * 1024.0f))};
            }
            std::sort(c.begin(), c.end());
            FaceKey key;
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t a = 0; a < 3; ++a)
                    key.corners[3 * k + a] = c[k][a];
            key.normal = glm::normalize(normalMatrix * box.vertices[4 * f].normal);
            key.instance = i;
            key.face = f;
            faces.push_back(key);
        }
    }
    std::sort(faces.begin(), faces.end(),
              [](const FaceKey& a, const FaceKey& b) { return a.corners < b.corners; });
    for (size_t i = 0; i < faces.size();) {
        size_t end = i + 1;
        while (end < faces.size() && faces[end].corners == faces[i].corners)
            ++end;
        // Exactly two, facing away from each other; anything else (a face doubled the same way
        // round) may well show.
        if (end - i == 2 && glm::dot(faces[i].normal, faces[i + 1].normal) < -0.99f) {
            hidden[faces[i].instance * 6 + faces[i].face] = true;
            hidden[faces[i + 1].instance * 6 + faces[i + 1].face] = true;
        }
        i = end;
    }
    return hidden;
}

} // namespace

StaticGeometry MergeStaticMeshes(std::span<const MeshInstance> instances) {
    StaticGeometry out;
    const std::vector<bool> hidden = HiddenBoxFaces(instances);
    // Bakes one instance's shape at one detail into the buffers.
    const auto append = [&](size_t n, MeshDetail detail) {
        const MeshInstance& inst = instances[n];
        const MeshData& mesh = SharedPrimitiveMesh(inst.mesh, detail);
        const bool box = inst.mesh == PrimitiveMesh::Box && IsBoxMesh(mesh);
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
            if (box && hidden[n * 6 + i / 6]) continue; // six indices per box face
            out.indices.push_back(base + mesh.indices[i]);
            out.indices.push_back(base + mesh.indices[i + (mirrored ? 2 : 1)]);
            out.indices.push_back(base + mesh.indices[i + (mirrored ? 1 : 2)]);
        }
    };
    std::vector<size_t> round;
    for (int m = 0; m < kMaterialCount; ++m) {
        const auto material = static_cast<MaterialId>(m);
        StaticGeometry::Range range;
        range.material = material;
        range.firstIndex = static_cast<uint32_t>(out.indices.size());
        range.firstRound = static_cast<uint32_t>(out.rounds.size());
        const auto firstVertex = static_cast<uint32_t>(out.vertices.size());
        round.clear();
        for (size_t n = 0; n < instances.size(); ++n) {
            const MeshInstance& inst = instances[n];
            if (inst.material != material) continue;
            if (IsBlended(inst)) out.blended.push_back(inst);
            else if (IsRoundPrimitive(inst.mesh)) round.push_back(n);
            else append(n, MeshDetail::High);
        }
        range.indexCount = static_cast<uint32_t>(out.indices.size()) - range.firstIndex;
        for (size_t n : round) {
            const Mat4& world = instances[n].world;
            const float scale = std::sqrt(std::max({glm::dot(Vec3(world[0]), Vec3(world[0])),
                                                    glm::dot(Vec3(world[1]), Vec3(world[1])),
                                                    glm::dot(Vec3(world[2]), Vec3(world[2]))}));
            out.rounds.push_back({Vec3(world[3]), PrimitiveBoundingRadius(instances[n].mesh) * scale, {}, {}});
        }
        // Detail by detail, so that neighbours drawn at one detail make one run of indices.
        for (int d = 0; d < kMeshDetailCount; ++d)
            for (size_t k = 0; k < round.size(); ++k) {
                StaticGeometry::Round& r = out.rounds[range.firstRound + k];
                r.firstIndex[static_cast<size_t>(d)] = static_cast<uint32_t>(out.indices.size());
                append(round[k], static_cast<MeshDetail>(d));
                r.indexCount[static_cast<size_t>(d)] =
                    static_cast<uint32_t>(out.indices.size()) - r.firstIndex[static_cast<size_t>(d)];
            }
        range.roundCount = static_cast<uint32_t>(round.size());
        if (range.indexCount == 0 && range.roundCount == 0) continue;
        range.top = -std::numeric_limits<float>::infinity();
        for (size_t v = firstVertex; v < out.vertices.size(); ++v) range.top = std::max(range.top, out.vertices[v].position.y);
        out.ranges.push_back(range);
    }
    return out;
}

} // namespace engine
