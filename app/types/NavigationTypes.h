#pragma once
// Content description of the navigation module's component: "NavAgent".
namespace engine {
class TypeRegistry;
}

void RegisterNavigationTypes(engine::TypeRegistry& registry);
