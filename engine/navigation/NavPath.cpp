/*
 * Adds up the distances between neighbouring corners; fewer than two corners give 0.
 */
#include "navigation/NavPath.h"

namespace engine {

float NavPath::Length() const {
    float length = 0.f;
    for (int i = 1; i < count; ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

} // namespace engine
