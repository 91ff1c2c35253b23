#pragma once
namespace engine {
class TypeRegistry;
}

// The enemy framework's content types, enums and remote calls.
void RegisterEnemyTypes(engine::TypeRegistry& registry);
