/*
 * Returns one shared host, trying the cached handle first, then a search of the live objects, then
 * a new object.
 */
#include "services/CoroutineManager.h"

#include "core/GameObject.h"
#include "core/Runtime.h"

CoroutineManager* CoroutineManager::instance() {
    if (CoroutineManager* live = instance_.Get()) return live;
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) return nullptr;
    CoroutineManager* found = runtime->FindObjectOfType<CoroutineManager>(true);
    if (!found) found = runtime->CreateObject("CoroutineManager")->AddComponent<CoroutineManager>();
    // Cached so that later calls skip the search while the host lives.
    instance_ = engine::Handle<CoroutineManager>(found);
    return found;
}

void CoroutineManager::OnCreate() { engine::Runtime::DontDestroyOnLoad(&gameObject()); }
