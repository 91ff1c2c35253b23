/*
 * Runs a countdown from each start, then calls PreDestroy and releases the object as the pooled
 * flag says.
 */
#include "effects/DestroyAfter.h"

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "effects/ObjectPoolManager.h"
#include "services/Util.h"

void DestroyAfter::Describe(engine::TypeBuilder<DestroyAfter>& t) {
    t.Field("after", &DestroyAfter::after);
    t.Field("pooled", &DestroyAfter::pooled);
}

void DestroyAfter::OnStart() {
    // Stops the countdown of an earlier use, so that it cannot remove the object during this one.
    StopSequence(countdown_);
    countdown_ = StartSequence(WaitThenDestroy(after));
}

engine::Sequence DestroyAfter::WaitThenDestroy(float waitTime) {
    co_await Util::WaitForSeconds(waitTime, 0.5f);
    PreDestroy();
    if (pooled)
        ObjectPoolManager::DestroyPooled(&gameObject());
    else
        engine::Runtime::Destroy(&gameObject());
}
