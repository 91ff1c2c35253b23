#pragma once
// Relays the trigger contacts of its object to the first ITriggerShimHandler among its parents
// (itself included), found at creation. Interior doors and the tank boss use it.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"

class ITriggerShimHandler;

class TriggerShim : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TriggerShim>&) {}
    std::string_view TypeName() const override { return "TriggerShim"; }

    // Not owned; a component among the parents, which outlive this child.
    ITriggerShimHandler* handler = nullptr;

protected:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
