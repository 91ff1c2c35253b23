#pragma once
// Sits on an enemy's animated model and relays the model's animation events to the enemy body
// (Attack with the event's key: firing animations carry "shoot" events).
//
// With an AnimationController on the same object, its clips' events with the function "Attack" are
// relayed, the key being the event's string. A model without a controller lists its clip events on
// this component instead: each names the trigger whose clip carries it, its key and its time into
// the clip, so a trigger set here starts its clip's events.
#include <string>
#include <string_view>
#include <vector>

#include "animation/AnimationEventReceiver.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Sequence.h"

class IEnemy;

class EnemyAnimatorShim : public engine::Component, public engine::AnimationEventReceiver {
public:
    struct ClipEvent {
        std::string trigger; // the trigger that plays the clip
        std::string key;     // handed to Attack
        float time = 0;      // game seconds into the clip, >= 0
        static void Describe(engine::TypeBuilder<ClipEvent>& t) {
            t.Field("trigger", &ClipEvent::trigger);
            t.Field("key", &ClipEvent::key);
            t.Field("time", &ClipEvent::time);
        }
    };

    static void Describe(engine::TypeBuilder<EnemyAnimatorShim>& t) {
        t.Field("clipEvents", &EnemyAnimatorShim::clipEvents);
    }
    std::string_view TypeName() const override { return "EnemyAnimatorShim"; }

    std::vector<ClipEvent> clipEvents;

    // The animation event relay: Attack(key) of the enemy among the parents.
    void Attack(std::string_view key);
    // Clip events of the controller on this object: "Attack" relays its string; others are not ours.
    bool OnAnimationEvent(const engine::AnimEventDef& event) override;

    // Animation parameters. "Die" cuts short the events of clips still playing.
    void SetTrigger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // Triggers set so far, for inspection.
    int triggerCount = 0;
    std::string lastTrigger;

private:
    engine::Sequence PlayEvent(std::string key, float time);
    IEnemy* Enemy();

    IEnemy* enemy_ = nullptr; // a component among the parents, which outlive this child
    bool enemyLooked_ = false;
    std::vector<std::pair<std::string, float>> floats_;
};
