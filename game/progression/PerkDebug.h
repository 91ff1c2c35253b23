#pragma once
// A development display of perks, one member name per line. It removes itself as soon as it
// becomes active, so it never shows in play.
#include <string>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "progression/E_PERK.h"

namespace engine {
class Text;
}

class PerkDebug : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PerkDebug>& t);
    std::string_view TypeName() const override { return "PerkDebug"; }

    engine::Handle<engine::Text> text;

    void UpdateState(const std::vector<E_PERK>& perks);
    // The lines as UpdateState writes them.
    static std::string Format(const std::vector<E_PERK>& perks);

protected:
    void OnStart() override;
};
