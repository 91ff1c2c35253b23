/*
 * Binds each layer mask to the name level content sets it by, after the shared singleton
 * description; a mask left unset stays 0, which selects no layer.
 */
#include "effects/DynamicsManager.h"

void DynamicsManager::Describe(engine::TypeBuilder<DynamicsManager>& t) {
    DescribeSingleton(t);
    t.Field("playerMask", &DynamicsManager::playerMask);
    t.Field("obstacleMask", &DynamicsManager::obstacleMask);
    t.Field("occluderMask", &DynamicsManager::occluderMask);
    t.Field("attackMask", &DynamicsManager::attackMask);
    t.Field("enemyAttackMask", &DynamicsManager::enemyAttackMask);
    t.Field("worldMapMask", &DynamicsManager::worldMapMask);
    t.Field("enemyMask", &DynamicsManager::enemyMask);
}
