#pragma once
// Marks an object that exists only to shape the navigation mesh: its colliders block every area.
// It deactivates its object at creation; the navigation build still finds it.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"

class NavBlock : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<NavBlock>&) {}
    std::string_view TypeName() const override { return "NavBlock"; }

protected:
    void OnCreate() override;
};
