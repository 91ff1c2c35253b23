/*
 * Ties registered names to C++ types: first two enum tables, then the body, controller, projectile
 * and helper classes, and last the remote calls. The enums and classes go into the registry passed
 * in, while the remote calls are registered through static functions that take no argument. An
 * enemy is spread over these groups, with a kind in the enum, a body and usually a controller, so
 * adding one means visiting each group.
 */
#include "enemies/RegisterEnemyTypes.h"

#include "content/TypeRegistry.h"
#include "enemies/BossUI.h"
#include "enemies/EnemyAnimatorShim.h"
#include "enemies/EnemyContactDamage.h"
#include "enemies/EnemyUI.h"
#include "enemies/GruntAI.h"
#include "enemies/GruntAIController.h"
#include "enemies/EyeBotAI.h"
#include "enemies/EyeBotAIController.h"
#include "enemies/SoldierAIController.h"
#include "enemies/SpiderAI.h"
#include "enemies/SpiderAIController.h"
#include "enemies/TurretAI.h"
#include "enemies/TurretAIController.h"
#include "enemies/HamberderAI.h"
#include "enemies/HeavyDroneAI.h"
#include "enemies/HeavyDroneAIController.h"
#include "enemies/HeavyDroneMinibossAI.h"
#include "enemies/HeavyDroneMinibossAIController.h"
#include "enemies/HamberderAIController.h"
#include "enemies/HamberderMinibossAI.h"
#include "enemies/HamberderMinibossAIController.h"
#include "enemies/TankBossAI.h"
#include "enemies/TankBossAIController.h"
#include "enemies/RocketProjectile.h"
#include "enemies/RocketRobotAI.h"
#include "enemies/RocketRobotAIController.h"
#include "enemies/TriggerShim.h"
#include "enemies/VolleyProjectile.h"
#include "enemies/WaspAI.h"
#include "enemies/WaspAIController.h"

// The strings are written out apart from the C++ names, so renaming a class or enumerator leaves
// its registered name as it was. COUNT is in the table although it is no kind of enemy:
// IEnemy::GetGroupEnemyType returns it to mean none.
void RegisterEnemyTypes(engine::TypeRegistry& registry) {
    // The body's fields name these kinds; the level flow registers the same tables.
    registry.RegisterEnum<E_ENEMY_TYPE>("E_ENEMY_TYPE",
                                        {{"ELITE", E_ENEMY_TYPE::ELITE},
                                         {"ROLLER", E_ENEMY_TYPE::ROLLER},
                                         {"HAMBERDER", E_ENEMY_TYPE::HAMBERDER},
                                         {"TURRET", E_ENEMY_TYPE::TURRET},
                                         {"EYEBOT", E_ENEMY_TYPE::EYEBOT},
                                         {"GRUNT", E_ENEMY_TYPE::GRUNT},
                                         {"WASP", E_ENEMY_TYPE::WASP},
                                         {"HEAVY_DRONE", E_ENEMY_TYPE::HEAVY_DRONE},
                                         {"ROCKET_ROBOT", E_ENEMY_TYPE::ROCKET_ROBOT},
                                         {"HEAVY_DRONE_MINIBOSS", E_ENEMY_TYPE::HEAVY_DRONE_MINIBOSS},
                                         {"HAMBERDER_MINIBOSS", E_ENEMY_TYPE::HAMBERDER_MINIBOSS},
                                         {"TANK_BOSS", E_ENEMY_TYPE::TANK_BOSS},
                                         {"COUNT", E_ENEMY_TYPE::COUNT}});
    registry.RegisterEnum<E_NAV_GROUP>("E_NAV_GROUP", {{"SMALL", E_NAV_GROUP::SMALL},
                                                       {"MEDIUM", E_NAV_GROUP::MEDIUM},
                                                       {"LARGE", E_NAV_GROUP::LARGE},
                                                       {"FLY", E_NAV_GROUP::FLY}});

    // GeneralAI and SoldierAI have no include of their own above. Their declarations arrive
    // through other enemy headers, so removing an include that looks unneeded can break these
    // lines.
    registry.Register<GeneralAI>("GeneralAI");
    registry.Register<SoldierAI>("SoldierAI");
    registry.Register<GruntAI>("GruntAI");
    registry.Register<GruntAIController>("GruntAIController");
    registry.Register<SoldierAIController>("SoldierAIController");
    registry.Register<SpiderAI>("SpiderAI");
    registry.Register<SpiderAIController>("SpiderAIController");
    registry.Register<EyeBotAI>("EyeBotAI");
    registry.Register<EyeBotAIController>("EyeBotAIController");
    registry.Register<TurretAI>("TurretAI");
    registry.Register<TurretAIController>("TurretAIController");
    registry.Register<RocketRobotAI>("RocketRobotAI");
    registry.Register<RocketRobotAIController>("RocketRobotAIController");
    registry.Register<HamberderAI>("HamberderAI");
    registry.Register<HamberderAIController>("HamberderAIController");
    registry.Register<HamberderMinibossAI>("HamberderMinibossAI");
    registry.Register<HamberderMinibossAIController>("HamberderMinibossAIController");
    registry.Register<TankBossAI>("TankBossAI");
    registry.Register<TankBossAIController>("TankBossAIController");
    registry.Register<WaspAI>("WaspAI");
    registry.Register<WaspAIController>("WaspAIController");
    registry.Register<HeavyDroneAI>("HeavyDroneAI");
    registry.Register<HeavyDroneAIController>("HeavyDroneAIController");
    registry.Register<HeavyDroneMinibossAI>("HeavyDroneMinibossAI");
    // The string equals what TypeName returns in this class, so keep the two the same. Its
    // Describe adds only the shared controller fields; the attack weights and the time limit are
    // compile-time constants that content cannot set.
    registry.Register<HeavyDroneMinibossAIController>("HeavyDroneMinibossAIController");
    registry.Register<EnemyProjectile>("EnemyProjectile");
    // Describe lists the shared projectile fields and then speedUpTime, so that one can be set by
    // content, while realSpeed and fullSpeedTime are worked out during flight.
    registry.Register<RocketProjectile>("RocketProjectile");
    registry.Register<VolleyProjectile>("VolleyProjectile");
    registry.Register<EnemyContactDamage>("EnemyContactDamage");
    registry.Register<EnemyUI>("EnemyUI");
    registry.Register<BossUI>("BossUI");
    registry.Register<EnemyAnimatorShim>("EnemyAnimatorShim");
    registry.Register<TriggerShim>("TriggerShim");

    // The grunt, spider and wasp bodies and the two mini-boss bodies have classes registered above
    // but no line in this group.
    GeneralAI::RegisterRemoteCalls();
    SoldierAI::RegisterRemoteCalls();
    EyeBotAI::RegisterRemoteCalls();
    TurretAI::RegisterRemoteCalls();
    // Registers SyncedOpenClose and SyncedShot, the same strings that RocketRobotAI passes to RPC.
    // Its OnStart also runs this function, once per process, so the registration can happen twice.
    RocketRobotAI::RegisterRemoteCalls();
    HamberderAI::RegisterRemoteCalls();
    HeavyDroneAI::RegisterRemoteCalls();
    TankBossAI::RegisterRemoteCalls();
}
