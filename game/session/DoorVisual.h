#pragma once
// The lasers and sounds of a door: the laser animations take the bool "Open", the hum loops while
// the door is closed (as loud as its distance from the listener allows), and a sound plays once
// when it opens.
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class AnimationController;
class AudioSource;
class GameObject;
} // namespace engine

class DoorVisual : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DoorVisual>& t);
    std::string_view TypeName() const override { return "DoorVisual"; }

    static constexpr float kOpenVolume = 0.5f;

    std::vector<engine::Handle<engine::AnimationController>> laserAnims;
    engine::Handle<engine::AudioSource> laserLoop; // enabled while the door is closed
    float laserLoopVolume = 0.25f;                 // [0, 1] of the hum next to the door
    engine::SoundRef doorOpen;
    // Objects shown while the door is closed (laser beams drawn without an animation).
    std::vector<engine::Handle<engine::GameObject>> laserObjects;

    void Open();
    void Close();

protected:
    void OnLateFrame() override;
};
