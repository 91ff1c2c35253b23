#pragma once
// Turns a character's whole model white for a moment when it is hit: every mesh under the object
// is drawn towards white until the flash runs out. The meshes are gathered once, when the first
// flash comes. Purely visual.
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class GameObject;
class MeshRenderer;
} // namespace engine

class HitFlash : public engine::Component {
public:
    static constexpr float kDuration = 0.08f;     // game seconds at full white
    static constexpr float kCritDuration = 0.14f; // a critical hit holds longer

    std::string_view TypeName() const override { return "HitFlash"; }

    // Gives a character what every character shows whatever its kind: a shadow on the ground of
    // `shadowRadius` world units and a hit flash. Safe to call again.
    static void Dress(engine::GameObject& character, float shadowRadius);
    // Gathers the meshes the flash whitens now rather than at the first hit (which would allocate
    // in the middle of a fight). For a model that is complete; the first flash gathers otherwise.
    static void Gather(engine::GameObject& character);
    // Flashes `character` (nothing without a HitFlash).
    static void Flash(engine::GameObject& character, bool crit);

    bool flashing() const { return until_ > 0.0; }

protected:
    void OnFrame() override;
    void OnDisable() override;

private:
    void Apply(float amount);

    std::vector<engine::Handle<engine::MeshRenderer>> meshes_;
    bool gathered_ = false;
    double until_ = 0.0; // game time the flash ends; 0: not flashing
};
