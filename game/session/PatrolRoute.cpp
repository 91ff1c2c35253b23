/*
 * Reads the patrol loop straight from the object's children at each call, so it follows whatever
 * children exist at that moment.
 */
#include "session/PatrolRoute.h"

#include "core/GameObject.h"
#include "core/Transform.h"

int PatrolRoute::NodeCount() const { return static_cast<int>(gameObject().childCount()); }

engine::Transform* PatrolRoute::Node(int index) const {
    const int n = NodeCount();
    if (n == 0) return nullptr;
    // The second modulo brings negative indices into range too: with 4 nodes, -1 gives 3 and 5
    // gives 1.
    const int i = ((index % n) + n) % n;
    engine::GameObject* child = gameObject().child(static_cast<size_t>(i));
    return child ? &child->transform() : nullptr;
}

void PatrolRoute::NodePositions(std::vector<engine::Vec3>& out) const {
    for (size_t i = 0; i < gameObject().childCount(); ++i)
        if (const engine::GameObject* child = gameObject().child(i)) out.push_back(child->transform().position());
}
