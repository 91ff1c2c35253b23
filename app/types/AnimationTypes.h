#pragma once
// Content description of the animation module's component: "AnimationController".
namespace engine {
class TypeRegistry;
}

void RegisterAnimationTypes(engine::TypeRegistry& registry);
