#pragma once
// Says why a level could not be played: content it needs failed to load, so the game went back to
// the map instead of showing a level that can never go on. The panel stays until its button is
// pressed; the map works beneath it once it is gone.
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "ui/Button.h"
#include "ui/Text.h"

class LevelErrorPanel : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LevelErrorPanel>& t) {
        t.Field("message", &LevelErrorPanel::message);
        t.Field("okButton", &LevelErrorPanel::okButton);
    }
    std::string_view TypeName() const override { return "LevelErrorPanel"; }
    bool RunsWhilePaused() const override { return true; }

    static constexpr size_t kLineLength = 66; // characters a line of the message holds
    static constexpr size_t kMaxLines = 8;

    engine::Handle<engine::Text> message;
    engine::Handle<engine::Button> okButton; // hides the panel, as Enter, Space and the pad's south button do

    // The first one made while it lives (the map scene's copy on a later visit does not replace it).
    static LevelErrorPanel* Instance();

    void Show(std::string_view text);
    void Hide();
    bool shown() const;

    // `text` broken at spaces into lines of at most `width` characters (a longer word is cut), at
    // most `maxLines` of them, the last ending in "..." when text was left out. Texts do not wrap.
    static std::string Wrap(std::string_view text, size_t width, size_t maxLines);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    bool bound_ = false;
};
