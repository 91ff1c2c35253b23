/*
 * Gives images that have no sprite and no fill method the shared rounded shape, with the corner
 * size picked by whether they sit on a button or bear a panel's name.
 */
#include "ui/MenuStyle.h"

#include <string_view>
#include <vector>

#include "core/GameObject.h"
#include "ui/Button.h"
#include "ui/Image.h"

void MenuStyle::Apply(engine::GameObject& root) {
    std::vector<engine::Image*> images;
    root.GetComponentsInChildren<engine::Image>(images, true);
    for (engine::Image* image : images) {
        if (!image->sprite.empty() || image->fillMethod != engine::FillMethod::None) continue;
        engine::GameObject& o = image->gameObject();
        const std::string_view name = o.name();
        // Tested before the name, so a button called "PanelClose" gets the button corner, not the
        // panel one.
        if (o.GetComponent<engine::Button>()) {
            image->SetSprite("Panel");
            image->sliceBorder = kButtonCorner;
        } else if (name.find("Panel") != std::string_view::npos || name == "Bar") {
            image->SetSprite("Panel");
            image->sliceBorder = kPanelCorner;
        }
    }
}
