/*
 * Supplies the default area table; its row order must match the NavAreas indices, which masks also
 * use.
 */
#include "navigation/NavAreaSettings.h"

namespace engine {

std::vector<NavAreaSettings> DefaultNavAreas() {
    return {
        {"SMALL", 0.4f, 1.6f, 45.f, 0.5f, false},
        {"MEDIUM", 0.6f, 2.0f, 45.f, 0.5f, false},
        {"FLY", 0.4f, 2.0f, 45.f, 0.5f, true},
        {"LARGE", 1.0f, 2.5f, 45.f, 0.5f, false},
    };
}

} // namespace engine
