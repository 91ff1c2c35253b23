#pragma once
// A component type with one live instance per process. The first instance registers itself at
// creation; a later one destroys its whole object and goes no further. Managers are reached
// through Instance().
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Runtime.h"

template <typename T> class Singleton : public engine::Component {
public:
    // Keep the object across scene loads (tunable).
    bool dontDestroyOnLoad = false;

    // The live instance, or nullptr until one is created (and again once it is destroyed).
    static T* Instance() { return instance_.Get(); }

    // Declares the tunable every singleton has; call from T::Describe.
    static void DescribeSingleton(engine::TypeBuilder<T>& t) { t.Field("dontDestroyOnLoad", &Singleton::dontDestroyOnLoad); }

protected:
    // Runs in place of OnCreate, only for the instance that registered.
    virtual void OnSingletonCreate() {}

private:
    void OnCreate() final {
        if (T* existing = instance_.Get(); existing && existing != this) {
            engine::Runtime::Destroy(&gameObject());
            return;
        }
        instance_ = engine::Handle<T>(static_cast<T*>(this));
        if (dontDestroyOnLoad) engine::Runtime::DontDestroyOnLoad(&gameObject());
        OnSingletonCreate();
    }

    static inline engine::Handle<T> instance_;
};
