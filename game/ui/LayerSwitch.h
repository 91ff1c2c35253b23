#pragma once
// Puts its object and everything below it on the layer named layerName when it is created.
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"

class LayerSwitch : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LayerSwitch>& t) { t.Field("layerName", &LayerSwitch::layerName); }
    std::string_view TypeName() const override { return "LayerSwitch"; }

    std::string layerName;

protected:
    void OnCreate() override;
};
