#pragma once
// The stage counter of the heads-up display ("Stage 3/20"); hidden until the first room after the
// start room is entered.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "services/Singleton.h"

namespace engine {
class Text;
}

class StageNumText : public Singleton<StageNumText> {
public:
    static void Describe(engine::TypeBuilder<StageNumText>& t) { DescribeSingleton(t); }
    std::string_view TypeName() const override { return "StageNumText"; }

    engine::Handle<engine::Text> text;

    void UpdateRoomNumText(int curRoom, int maxRoom);

protected:
    void OnStart() override;
};
