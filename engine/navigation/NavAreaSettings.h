#pragma once
// Navigation areas: one walkable mesh per agent size. Content and queries refer to an area by its index
// in the world's table; masks select several areas at once (bit i = area i).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct NavAreaSettings {
    std::string name;
    float agentRadius = 0.4f;     // metres, >= 0; the walkable surface is eroded by this much
    float agentHeight = 2.0f;     // metres, > 0; lower clearances are not walkable
    float maxSlopeDegrees = 45.f; // degrees, [0, 90)
    float maxClimb = 0.4f;        // metres, >= 0; step height an agent walks up or down
    // A flying area leaves obstacles marked low out of its build, so its agents cross them (over
    // crates and low walls) where walkers must go around.
    bool fly = false;
};

// Indices of the default table (content names them "SMALL", "MEDIUM", "FLY", "LARGE").
namespace NavAreas {
inline constexpr int Small = 0;
inline constexpr int Medium = 1;
inline constexpr int Fly = 2;
inline constexpr int Large = 3;
} // namespace NavAreas

// A mask is a uint32 with one bit per area, so a table holds at most 32 areas.
inline constexpr int kMaxNavAreas = 32;
inline constexpr uint32_t kAllNavAreas = 0xffffffffu;
constexpr uint32_t NavAreaMask(int areaIndex) {
    return areaIndex >= 0 && areaIndex < kMaxNavAreas ? 1u << areaIndex : 0u;
}

// The game's table, in index order: SMALL, MEDIUM, FLY, LARGE.
std::vector<NavAreaSettings> DefaultNavAreas();

} // namespace engine
