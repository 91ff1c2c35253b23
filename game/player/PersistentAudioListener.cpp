/*
 * Sets the audio system's listening point to this singleton object's position at creation, and
 * moves both together on a later Move call.
 */
#include "player/PersistentAudioListener.h"

#include "audio/Audio.h"
#include "core/GameObject.h"
#include "core/Transform.h"

void PersistentAudioListener::OnSingletonCreate() { engine::Audio::SetListenerPosition(transform().position()); }

void PersistentAudioListener::Move(engine::Vec3 pos) {
    PersistentAudioListener* listener = Instance();
    if (!listener) return;
    listener->transform().SetPosition(pos);
    engine::Audio::SetListenerPosition(pos);
}
