#pragma once
// The shared host for timed sequences that must outlive the object that started them (jobs). It
// lives on an object of its own that survives scene loads, created on first use.
#include "core/Component.h"
#include "core/Handle.h"

class CoroutineManager : public engine::Component {
public:
    // The host, found among live objects or created as "CoroutineManager" when there is none.
    // nullptr only when no runtime is running.
    static CoroutineManager* instance();

protected:
    void OnCreate() override;

private:
    static inline engine::Handle<CoroutineManager> instance_;
};
