#pragma once
// A room's patrol route: the children of this object, in order, are its nodes; the route is a closed
// loop (the last node leads back to the first).
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "math/Types.h"

namespace engine {
class Transform;
}

class PatrolRoute : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PatrolRoute>&) {}
    std::string_view TypeName() const override { return "PatrolRoute"; }

    int NodeCount() const;
    // Node i of the loop (i taken modulo the count); nullptr when the route has no nodes.
    engine::Transform* Node(int index) const;
    // The nodes' world positions, in order, appended to out.
    void NodePositions(std::vector<engine::Vec3>& out) const;
};
