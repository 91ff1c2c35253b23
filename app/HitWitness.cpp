#include "HitWitness.h"

#include "core/GameObject.h"
#include "enemies/GeneralAI.h"
#include "net/Network.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"

void HitWitness::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<HitWitness>("HitCheck", &HitWitness::HitCheck);
    engine::RpcRegistry::Register<HitWitness>("MeleeHitCheck", &HitWitness::HitCheck);
}

void HitWitness::HitCheck(int32_t damage, engine::Vec3, engine::Vec3, int32_t attackerViewId) {
    E_ENEMY_TYPE kind = E_ENEMY_TYPE::COUNT;
    if (engine::Network* net = engine::Network::Current())
        if (engine::NetworkView* view = net->FindView(attackerViewId))
            if (GeneralAI* enemy = view->gameObject().GetComponent<GeneralAI>()) kind = enemy->enemyType;
    if (listener_) listener_(context_, damage, kind);
}
