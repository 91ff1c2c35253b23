#pragma once
// The stage counter of the heads-up display ("Stage 3/20"); hidden, with the box behind it, until
// the first room after the start room is entered.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "services/Singleton.h"
#include "ui/Image.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

class StageNumText : public Singleton<StageNumText> {
public:
    static void Describe(engine::TypeBuilder<StageNumText>& t) {
        DescribeSingleton(t);
        t.Field("firstRoomOnly", &StageNumText::firstRoomOnly);
        t.Field("backdrop", &StageNumText::backdrop);
    }
    std::string_view TypeName() const override { return "StageNumText"; }

    engine::Handle<engine::Text> text;
    // Shown in the start room only (the controls' hints); hidden when the first stage begins.
    std::vector<engine::Handle<engine::GameObject>> firstRoomOnly;
    // The box the counter sits on: shown and hidden with the text, so the start room shows no
    // empty box.
    engine::Handle<engine::Image> backdrop;

    void UpdateRoomNumText(int curRoom, int maxRoom);

protected:
    void OnStart() override;
};
