/*
 * Copies the component's light, ambient and clear colour into its runtime's render environment on
 * enabling; fields changed later take effect only at the next enabling.
 */
#include "render/RenderSettings.h"

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "render/RenderSystem.h"

namespace engine {

void RenderSettings::OnEnable() {
    RenderSystem* render = RenderSystem::For(gameObject().runtime());
    if (!render) return;
    RenderEnvironment& env = render->environment();
    env.light.direction = lightDirection;
    env.light.color = lightColor;
    env.light.intensity = lightIntensity;
    env.ambient = ambient;
    env.clearColor = clearColor;
}

} // namespace engine
