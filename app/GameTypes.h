#pragma once
// Registers every component type and enum that content can name, engine and game alike.
namespace engine {
class TypeRegistry;
}

void RegisterGameTypes(engine::TypeRegistry& registry);
