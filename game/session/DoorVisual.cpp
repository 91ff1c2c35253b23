/*
 * Switches a door's lasers, lamps and sounds between shut and open, and fits the hum to the
 * listener's distance. Open and Close set the same parts to opposite states. The enabled state of
 * laserLoop also serves as the record that the door is shut: Open reads it to decide whether to
 * play its sound, and OnLateFrame to decide whether the volume needs work.
 */
#include "session/DoorVisual.h"

#include "animation/AnimationController.h"
#include "audio/AudioSource.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "effects/SoundManager.h"

void DoorVisual::Describe(engine::TypeBuilder<DoorVisual>& t) {
    t.Field("laserAnims", &DoorVisual::laserAnims);
    t.Field("laserLoop", &DoorVisual::laserLoop);
    t.Field("laserLoopVolume", &DoorVisual::laserLoopVolume);
    t.Field("doorOpen", &DoorVisual::doorOpen);
    t.Field("laserObjects", &DoorVisual::laserObjects);
    t.Field("lights", &DoorVisual::lights);
    t.Field("closedLight", &DoorVisual::closedLight);
    t.Field("openLight", &DoorVisual::openLight);
}

void DoorVisual::SetLights(engine::Color color) {
    for (auto& l : lights)
        if (engine::MeshRenderer* r = l.Get()) r->color = engine::Color{color.r, color.g, color.b, r->color.a}; // each keeps its opacity
}

void DoorVisual::Open() {
    for (auto& anim : laserAnims)
        if (engine::AnimationController* a = anim.Get()) a->SetBool("Open", true);
    for (auto& o : laserObjects)
        if (engine::GameObject* g = o.Get()) g->SetActive(false);
    SetLights(openLight);
    engine::AudioSource* loop = laserLoop.Get();
    // A repeated Open finds the loop already disabled and plays nothing; a door with no loop
    // source has no opening sound either.
    if (loop && loop->enabled()) {
        SoundManager::PlaySoundAt(doorOpen, transform().position(), kOpenVolume);
        loop->SetEnabled(false);
    }
}

void DoorVisual::Close() {
    for (auto& anim : laserAnims)
        if (engine::AnimationController* a = anim.Get()) a->SetBool("Open", false);
    for (auto& o : laserObjects)
        if (engine::GameObject* g = o.Get()) g->SetActive(true);
    SetLights(closedLight);
    if (engine::AudioSource* loop = laserLoop.Get()) loop->SetEnabled(true);
}

void DoorVisual::OnLateFrame() {
    // After the rig has followed the player this frame.
    engine::AudioSource* loop = laserLoop.Get();
    // Computed from the base volume each frame, so attenuation does not build up: 0.25 at an
    // attenuation of 0.5 gives 0.125.
    if (loop && loop->enabled()) loop->volume = laserLoopVolume * SoundManager::ListenerAttenuation(transform().position());
}
