#pragma once
// Removes its object a set time after each activation: handed back to its pool when `pooled`,
// destroyed otherwise. The wait is the shared cached one, rounded to 0.5 s (0.3 s stays 0.3 s,
// 1.2 s and 1.25 s become 1 s, 1.75 s becomes 2 s).
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Sequence.h"

class DestroyAfter : public engine::Component {
public:
    float after = 1.0f;  // game seconds from activation, >= 0
    bool pooled = false; // return to the pool instead of destroying

    static void Describe(engine::TypeBuilder<DestroyAfter>& t);
    std::string_view TypeName() const override { return "DestroyAfter"; }

    engine::Sequence WaitThenDestroy(float waitTime);
    // Last actions before the object goes; nothing in the base.
    virtual void PreDestroy() {}

protected:
    // First activation, and every reuse from a pool (the "Start" message).
    void OnStart() override;

private:
    engine::SequenceHandle countdown_;
};
