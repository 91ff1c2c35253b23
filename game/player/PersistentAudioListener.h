#pragma once
// The point positional audio is heard from. The camera rig moves it after every frame; it survives
// scene loads with its object when the content asks.
#include <string_view>

#include "content/TypeBuilder.h"
#include "math/Types.h"
#include "services/Singleton.h"

class PersistentAudioListener : public Singleton<PersistentAudioListener> {
public:
    static void Describe(engine::TypeBuilder<PersistentAudioListener>& t) { DescribeSingleton(t); }
    std::string_view TypeName() const override { return "PersistentAudioListener"; }

    // Moves the listener object (and the audio system's listener) to `pos`; nothing without one.
    static void Move(engine::Vec3 pos);

protected:
    void OnSingletonCreate() override;
};
