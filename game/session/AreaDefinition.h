#pragma once
// One navigation area as the level content defines it: the agent size its mesh is built for.
#include <string>

#include "content/TypeBuilder.h"

struct AreaDefinition {
    // Area name the navigation groups look up ("SMALL", "MEDIUM", "LARGE", "FLY").
    std::string name;
    // Metres, >= 0: the walkable surface keeps this far from walls and obstacles.
    float agentRadius = 0.5f;
    // Metres, > 0: lower clearances are not walkable.
    float agentHeight = 2.0f;
    // Index of the area in the navigation table, [0, 31].
    int navArea = 0;
    // Flying agents cross low obstacles.
    bool fly = false;
    // Degrees, [0, 90).
    float maxSlope = 45.0f;
    // Metres, >= 0: step height an agent walks up or down.
    float maxStep = 0.5f;

    static void Describe(engine::TypeBuilder<AreaDefinition>& t);
};
