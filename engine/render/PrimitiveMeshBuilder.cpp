#include "render/PrimitiveMeshBuilder.h"

#include <array>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979323846f;
// Per detail (see MeshDetail): segments round the round shapes, and from a pole to the equator.
constexpr std::array<int, kMeshDetailCount> kSlicesOf{24, 16, 10, 6};
constexpr std::array<int, kMeshDetailCount> kRingsOf{8, 5, 3, 2};

class Builder {
public:
    Builder(MeshData& mesh, MeshDetail detail)
        : mesh_(mesh), kSlices(kSlicesOf[static_cast<size_t>(detail)]), kRings(kRingsOf[static_cast<size_t>(detail)]) {}

    uint32_t Vertex(Vec3 position, Vec3 normal) {
        mesh_.vertices.push_back({position, normal});
        return static_cast<uint32_t>(mesh_.vertices.size() - 1);
    }

    // Adds a triangle wound to face along its vertices' normals; drops slivers such as those at
    // the poles of a sphere, where two corners coincide.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const MeshVertex& va = mesh_.vertices[a];
        const MeshVertex& vb = mesh_.vertices[b];
        const MeshVertex& vc = mesh_.vertices[c];
        const Vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        if (glm::dot(face, face) < 1e-12f) return;
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // A flat rectangle centred at `centre` spanning +-u and +-v, facing cross(u, v).
    void Rectangle(Vec3 centre, Vec3 u, Vec3 v) {
        const Vec3 n = glm::normalize(glm::cross(u, v));
        const uint32_t i0 = Vertex(centre - u - v, n);
        const uint32_t i1 = Vertex(centre + u - v, n);
        const uint32_t i2 = Vertex(centre + u + v, n);
        const uint32_t i3 = Vertex(centre - u + v, n);
        Triangle(i0, i1, i2);
        Triangle(i0, i2, i3);
    }

    // A ring of kSlices + 1 vertices (the seam is doubled) at height y; the normal of each vertex
    // is the radial direction scaled by radialNormal plus normalY on the vertical.
    uint32_t Ring(float radius, float y, float radialNormal, float normalY) {
        const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
        for (int i = 0; i <= kSlices; ++i) {
            const float t = 2.0f * kPi * static_cast<float>(i) / kSlices;
            const Vec3 radial(std::cos(t), 0.0f, std::sin(t));
            Vertex(radial * radius + Vec3(0, y, 0), glm::normalize(radial * radialNormal + Vec3(0, normalY, 0)));
        }
        return first;
    }

    void JoinRings(uint32_t a, uint32_t b) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(kSlices); ++i) {
            Triangle(a + i, b + i, b + i + 1);
            Triangle(a + i, b + i + 1, a + i + 1);
        }
    }

    // A flat disc closing a round shape at height y, facing up or down.
    void Cap(float radius, float y, bool up) {
        const float ny = up ? 1.0f : -1.0f;
        const uint32_t centre = Vertex(Vec3(0, y, 0), Vec3(0, ny, 0));
        const uint32_t ring = Ring(radius, y, 0.0f, ny);
        for (uint32_t i = 0; i < static_cast<uint32_t>(kSlices); ++i) Triangle(centre, ring + i, ring + i + 1);
    }

    // Half a sphere of `radius` centred at height `centreY`; the rings run from the pole to the
    // equator. Returns the first vertex of the equator ring.
    uint32_t Hemisphere(float radius, float centreY, bool top) {
        uint32_t previous = 0;
        for (int r = 0; r <= kRings; ++r) {
            const float phi = 0.5f * kPi * static_cast<float>(r) / kRings; // 0 at the pole
            const float ny = std::cos(phi) * (top ? 1.0f : -1.0f);
            const uint32_t ring = Ring(radius * std::sin(phi), centreY + radius * ny, std::sin(phi), ny);
            if (r > 0) JoinRings(previous, ring);
            previous = ring;
        }
        return previous;
    }

private:
    MeshData& mesh_;
    const int kSlices; // segments around the round shapes
    const int kRings;  // segments from a pole to the equator
};
} // namespace

MeshData BuildPrimitiveMesh(PrimitiveMesh kind, MeshDetail detail) {
    MeshData mesh;
    Builder b(mesh, detail);
    const Vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    switch (kind) {
    case PrimitiveMesh::Box:
        b.Rectangle(x, y, z);
        b.Rectangle(-x, z, y);
        b.Rectangle(y, z, x);
        b.Rectangle(-y, x, z);
        b.Rectangle(z, x, y);
        b.Rectangle(-z, y, x);
        break;
    case PrimitiveMesh::Sphere:
        b.JoinRings(b.Hemisphere(0.5f, 0.0f, true), b.Hemisphere(0.5f, 0.0f, false));
        break;
    case PrimitiveMesh::Cylinder: {
        const uint32_t top = b.Ring(0.5f, 1.0f, 1.0f, 0.0f);
        const uint32_t bottom = b.Ring(0.5f, -1.0f, 1.0f, 0.0f);
        b.JoinRings(top, bottom);
        b.Cap(0.5f, 1.0f, true);
        b.Cap(0.5f, -1.0f, false);
        break;
    }
    case PrimitiveMesh::Capsule:
        b.JoinRings(b.Hemisphere(0.5f, 0.5f, true), b.Hemisphere(0.5f, -0.5f, false));
        break;
    case PrimitiveMesh::Plane:
        b.Rectangle(Vec3(0.0f), Vec3(0, 0, 5.0f), Vec3(5.0f, 0, 0));
        break;
    case PrimitiveMesh::Quad:
        b.Rectangle(Vec3(0.0f), y, x);
        break;
    }
    return mesh;
}

const MeshData& SharedPrimitiveMesh(PrimitiveMesh kind, MeshDetail detail) {
    static const std::array<MeshData, kMeshDetailCount * kPrimitiveMeshCount> meshes = [] {
        std::array<MeshData, kMeshDetailCount * kPrimitiveMeshCount> all;
        for (int i = 0; i < kPrimitiveMeshCount; ++i)
            for (int d = 0; d < kMeshDetailCount; ++d)
                all[static_cast<size_t>(kMeshDetailCount * i + d)] =
                    BuildPrimitiveMesh(static_cast<PrimitiveMesh>(i), static_cast<MeshDetail>(d));
        return all;
    }();
    return meshes[kMeshDetailCount * static_cast<size_t>(kind) + static_cast<size_t>(detail)];
}

bool IsRoundPrimitive(PrimitiveMesh kind) {
    return kind == PrimitiveMesh::Sphere || kind == PrimitiveMesh::Cylinder || kind == PrimitiveMesh::Capsule;
}

MeshDetail DetailForScreenSize(float pixels) {
    // Where the outline of the coarser ring of slices strays about 1.4 pixels from the circle:
    // Tiny's 6 slices at 21 pixels across, Low's 10 at 56, Medium's 16 at 150.
    if (pixels < 21.0f) return MeshDetail::Tiny;
    if (pixels < 56.0f) return MeshDetail::Low;
    if (pixels < 150.0f) return MeshDetail::Medium;
    return MeshDetail::High;
}

float PrimitiveBoundingRadius(PrimitiveMesh kind) {
    switch (kind) {
    case PrimitiveMesh::Box: return 0.8661f;      // half the diagonal of the unit cube
    case PrimitiveMesh::Sphere: return 0.5f;
    case PrimitiveMesh::Cylinder:
    case PrimitiveMesh::Capsule: return 1.1181f;  // sqrt(0.5^2 + 1^2)
    case PrimitiveMesh::Plane: return 7.0711f;    // sqrt(5^2 + 5^2)
    case PrimitiveMesh::Quad: return 0.7072f;
    }
    return 1.0f;
}

} // namespace engine
