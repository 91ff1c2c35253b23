#include "ui/RegisterMenuTypes.h"

#include "content/TypeRegistry.h"
#include "ui/LayoutSwap.h"
#include "ui/LayoutToggle.h"
#include "ui/MenusController.h"
#include "ui/InterfaceIcons.h"
#include "ui/TransitionFade.h"

void RegisterMenuTypes(engine::TypeRegistry& registry) {
    registry.Register<TransitionFade>("TransitionFade");
    registry.Register<LayoutSwap>("LayoutSwap");
    registry.Register<LayoutToggle>("LayoutToggle");
    registry.Register<MenusController>("MenusController");
    InterfaceIcons::Register();
}
