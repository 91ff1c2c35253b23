#pragma once
// The lasers, lights and sounds of a door: the laser animations take the bool "Open", the hum loops
// while the door is closed (as loud as its distance from the listener allows), a sound plays once
// when it opens, and the lamps over the doorway show red while it is shut and green from the moment
// it opens.
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "render/MeshRenderer.h"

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
    // The lamps, tinted closedLight or openLight (colours in [0, 1]).
    std::vector<engine::Handle<engine::MeshRenderer>> lights;
    engine::Color closedLight{1.0f, 0.12f, 0.08f, 1.0f};
    engine::Color openLight{0.2f, 1.0f, 0.35f, 1.0f};

    void Open();
    void Close();

protected:
    void OnLateFrame() override;

private:
    void SetLights(engine::Color color);
};
