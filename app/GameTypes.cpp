/*
 * Fills one registry by passing it through a run of registration functions, which take effect in
 * the order of the calls. Render, UI, audio, physics, navigation and net types go in before the
 * game's own, so later groups can build on them.
 */
#include "GameTypes.h"

#include "content/TypeRegistry.h"
#include "types/AnimationTypes.h"
#include "effects/RegisterColliderTypes.h"
#include "effects/RegisterEffectsTypes.h"
#include "enemies/RegisterEnemyTypes.h"
#include "player/RegisterPlayerTypes.h"
#include "player/RegisterWeaponTypes.h"
#include "progression/RegisterProgressionTypes.h"
#include "session/RegisterNavigationTypes.h"
#include "services/RegisterServiceTypes.h"
#include "session/RegisterSessionTypes.h"
#include "ui/RegisterMenuTypes.h"
#include "types/AudioTypes.h"
#include "types/NavigationTypes.h"
#include "types/NetTypes.h"
#include "types/PhysicsTypes.h"
#include "types/RenderTypes.h"
#include "types/UiTypes.h"

// Each engine server's components (app/types/) and each game subsystem register here. Add one call
// per registration function; keep them in dependency order (engine first).
void RegisterGameTypes(engine::TypeRegistry& registry) {
    RegisterRenderTypes(registry);
    RegisterUiTypes(registry);
    RegisterAudioTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterNavigationTypes(registry);
    RegisterNetTypes(registry);
    RegisterColliderTypes(registry);
    RegisterEffectsTypes(registry);
    RegisterPlayerTypes(registry);
    RegisterWeaponTypes(registry);
    RegisterNavigationGroupTypes(registry);
    // Animation types come from types/ like the first groups, but go in here, after the player,
    // weapon and navigation group types and before the enemy types. Keep that place when adding
    // calls.
    RegisterAnimationTypes(registry);
    RegisterEnemyTypes(registry);
    RegisterProgressionTypes(registry);
    RegisterSessionTypes(registry);
    RegisterMenuTypes(registry);
    RegisterServiceTypes(registry);
    static_cast<void>(registry);
}
