#pragma once
// Quits the game on the back key (Escape), after writing saved progress. It sits on the world map,
// active while the map is shown; during a level the back key pauses instead.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"

class QuitOnEscapeOrBack : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<QuitOnEscapeOrBack>&) {}
    std::string_view TypeName() const override { return "QuitOnEscapeOrBack"; }
    bool RunsWhilePaused() const override { return true; }

protected:
    void OnFrame() override;
};
