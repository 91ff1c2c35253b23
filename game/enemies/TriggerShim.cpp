/*
 * Passes trigger enters and exits to the handler looked up once in OnCreate; if none was found,
 * both are dropped.
 */
#include "enemies/TriggerShim.h"

#include "core/GameObject.h"
#include "enemies/ITriggerShimHandler.h"

void TriggerShim::OnCreate() {
    handler = gameObject().GetComponentInParent<ITriggerShimHandler>(true);
}

void TriggerShim::OnTriggerEnter(engine::Collider& other) {
    if (handler) handler->OnColliderEnterTrigger(&other);
}

void TriggerShim::OnTriggerExit(engine::Collider& other) {
    if (handler) handler->OnColliderExitTrigger(&other);
}
