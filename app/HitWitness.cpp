/*
 * Binds both hit call names to one handler, which turns the attacker's view id into a kind and
 * tells the listener, if set.
 */
#include "HitWitness.h"

#include "net/RpcRegistry.h"
#include "session/AttackerKinds.h"

void HitWitness::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<HitWitness>("HitCheck", &HitWitness::HitCheck);
    engine::RpcRegistry::Register<HitWitness>("MeleeHitCheck", &HitWitness::HitCheck);
}

void HitWitness::HitCheck(int32_t damage, engine::Vec3, engine::Vec3, int32_t attackerViewId) {
    if (listener_) listener_(context_, damage, AttackerKinds::KindOf(attackerViewId));
}
