/*
 * Makes the bullet kinds and the three gun components known to the content registry under their
 * text names.
 */
#include "player/RegisterWeaponTypes.h"

#include "content/TypeRegistry.h"
#include "player/BulletTracer.h"
#include "player/BulletType.h"
#include "player/FireEffect.h"
#include "player/Weapon.h"

void RegisterWeaponTypes(engine::TypeRegistry& registry) {
    // The names cover every mix of three choices: basic or seeking, explosive or not, piercing or
    // not, so 2 x 2 x 2 = 8 entries. A further choice would double the list, and each new mix
    // needs its own entry here.
    registry.RegisterEnum<BulletType>("BulletType", {{"BASIC", BulletType::BASIC},
                                                     {"SEEKING", BulletType::SEEKING},
                                                     {"BASIC_EXPLOSIVE", BulletType::BASIC_EXPLOSIVE},
                                                     {"SEEKING_EXPLOSIVE", BulletType::SEEKING_EXPLOSIVE},
                                                     {"BASIC_PIERCING", BulletType::BASIC_PIERCING},
                                                     {"SEEKING_PIERCING", BulletType::SEEKING_PIERCING},
                                                     {"BASIC_EXPLOSIVE_PIERCING", BulletType::BASIC_EXPLOSIVE_PIERCING},
                                                     {"SEEKING_EXPLOSIVE_PIERCING", BulletType::SEEKING_EXPLOSIVE_PIERCING}});
    registry.Register<Weapon>("Weapon");
    registry.Register<FireEffect>("FireEffect");
    registry.Register<BulletTracer>("BulletTracer");
}
