/*
 * Looks up the layer once at creation and applies it to the whole subtree; an unknown name only
 * logs an error.
 */
#include "ui/LayerSwitch.h"

#include "core/LayerNames.h"
#include "core/Log.h"
#include "services/Util.h"

void LayerSwitch::OnCreate() {
    const int layer = engine::LayerNames::NameToLayer(layerName);
    if (layer < 0) {
        engine::Log::ErrorF("LayerSwitch on '{}': no layer named '{}'", gameObject().name(), layerName);
        return;
    }
    Util::SetLayerRecursively(&gameObject(), layer);
}
