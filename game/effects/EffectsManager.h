#pragma once
// Plays visual effects by type: looks the type up in the effect table (the first matching
// definition wins) and takes an instance of its template from the object pools at the pose.
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/InplaceFunction.h"
#include "core/Sequence.h"
#include "effects/E_EFFECT_TYPE.h"
#include "math/Types.h"
#include "services/NetworkedSingleton.h"

class EffectsManager : public NetworkedSingleton<EffectsManager> {
public:
    struct EffectDefinition {
        E_EFFECT_TYPE type = E_EFFECT_TYPE::NONE;
        engine::TemplateRef prefab;
        // Instances the pool holds ready from the start: as many as a fight can have playing at
        // once, so that a new peak in play creates none.
        int32_t prewarm = 0;
        static void Describe(engine::TypeBuilder<EffectDefinition>& t);
    };

    // The effect table (tunable); searched in order.
    std::vector<EffectDefinition> effects;

    static void Describe(engine::TypeBuilder<EffectsManager>& t);
    std::string_view TypeName() const override { return "EffectsManager"; }
    // Registers the remote call DoEffectRPC (once per process).
    static void RegisterRemoteCalls();

    // Plays `type` at the pose after `delay` game seconds (callers pass 0). NONE does nothing and
    // sends no remote call; so does a call while no manager exists.
    static void DoEffect(E_EFFECT_TYPE type, engine::Vec3 position, engine::Quat rotation, float delay);
    // The receiving end: the first definition of `type`, at once when delay <= 0, otherwise a timed
    // sequence on the manager. No definition: error line "Missing effect definition for <TYPE>".
    void DoEffectRPC(E_EFFECT_TYPE type, engine::Vec3 position, engine::Quat rotation, float delay);
    // Waits `delay` game seconds, then runs `action`.
    engine::Sequence WaitThenDo(engine::InplaceFunction<void()> action, float delay);

protected:
    void OnStart() override;

private:
    const EffectDefinition* Find(E_EFFECT_TYPE type) const;
};
