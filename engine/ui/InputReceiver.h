#pragma once
// Marks a canvas as one that takes pointer input; switching it off makes the canvas ignore
// pointers while it still draws (menus do this while they open and close).
#include "core/Component.h"

namespace engine {

class InputReceiver : public Component {
public:
    std::string_view TypeName() const override { return "InputReceiver"; }
};

} // namespace engine
