#pragma once
namespace engine {
class TypeRegistry;
}

// The menus' and screen transitions' content types.
void RegisterMenuTypes(engine::TypeRegistry& registry);
