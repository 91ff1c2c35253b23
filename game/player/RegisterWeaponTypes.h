#pragma once
namespace engine {
class TypeRegistry;
}

// The content types of the gun: the weapon, the fire controller and the bullet.
void RegisterWeaponTypes(engine::TypeRegistry& registry);
