#pragma once
// A message that hides itself: whenever it is enabled it waits 3 s and deactivates its object.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "ui/Text.h"


class ObjectiveMessage : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ObjectiveMessage>& t) { t.Field("text", &ObjectiveMessage::text); }
    std::string_view TypeName() const override { return "ObjectiveMessage"; }

    static constexpr float kShowTime = 3.0f; // game seconds

    engine::Handle<engine::Text> text;

    void SetText(std::string_view msg);

protected:
    void OnEnable() override;

private:
    engine::Sequence HideLater();
};
