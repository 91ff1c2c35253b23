#pragma once
// The comfort and access choices in the options menu: one row per game option, in the options'
// own order, each a label and a button showing the value in force. Pressing the button (a tap,
// or Enter or the pad's south button on the focused row) moves to the option's next value, saves
// it and applies it at once. The rows are made from `rowTemplate` under this object, each
// `rowStep` canvas units below the one before; a row's "Label" and "Value/Text" children carry
// the texts and "Value" the button.
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "ui/Button.h"

#include "ui/Text.h"

class GameOptionsPanel : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GameOptionsPanel>& t) {
        t.Field("rowTemplate", &GameOptionsPanel::rowTemplate);
        t.Field("rowStep", &GameOptionsPanel::rowStep);
    }
    std::string_view TypeName() const override { return "GameOptionsPanel"; }
    bool RunsWhilePaused() const override { return true; }

    engine::TemplateRef rowTemplate;
    float rowStep = 44; // canvas units from one row to the next

    // Makes the rows once; later calls only refresh them.
    void Build();
    // Every row's value from the options in force.
    void Refresh();
    // The option of row `row` to its next value (wrapping), saved and applied.
    void Cycle(size_t row);
    size_t rowCount() const { return rows_.size(); }
    engine::Button* rowButton(size_t row) const;
    std::string rowValueText(size_t row) const;

    // "LEFT-HANDED", "STICK SIZE", ...; "ON" / "OFF", "MEDIUM", "40 %", "60 FPS".
    static std::string Label(std::string_view option);
    static std::string ValueText(std::string_view option, std::string_view value);

protected:
    void OnStart() override { Build(); }

private:
    struct Row {
        std::string option;
        engine::Handle<engine::Text> value;
        engine::Handle<engine::Button> button;
    };
    std::vector<Row> rows_;
    bool built_ = false;
};
