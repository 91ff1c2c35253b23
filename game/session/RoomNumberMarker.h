#pragma once
// Shows a room's number in the run on the first text under it (a world text or an interface text).
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"

class RoomNumberMarker : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RoomNumberMarker>&) {}
    std::string_view TypeName() const override { return "RoomNumberMarker"; }

    void SetNumber(int number);
};
