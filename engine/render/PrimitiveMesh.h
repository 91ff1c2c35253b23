#pragma once
// The shapes every model is built from, in local units before the instance's world matrix:
//   Box       1 x 1 x 1, centred on the origin
//   Sphere    diameter 1, centred
//   Cylinder  diameter 1, height 2 along y, centred
//   Capsule   diameter 1, height 2 along y including the round ends, centred
//   Plane     10 x 10 in x and z, facing +y (one-sided)
//   Quad      1 x 1 in x and y, facing -z, i.e. towards a camera looking along +z (one-sided)
#include <cstdint>

namespace engine {

enum class PrimitiveMesh : uint8_t { Box, Sphere, Cylinder, Capsule, Plane, Quad };
inline constexpr int kPrimitiveMeshCount = 6;

} // namespace engine
