#pragma once
// Content types of the player character, its body, controls, camera and display (the weapons and
// the fire controller register their own).
namespace engine {
class TypeRegistry;
}

void RegisterPlayerTypes(engine::TypeRegistry& registry);
