#pragma once
namespace engine {
class TypeRegistry;
}

// The level flow's content types: rooms, doors, the level and world managers, the session
// controller, the enemy factory and the tile-map room loader. Also registers their remote calls.
void RegisterSessionTypes(engine::TypeRegistry& registry);
