/*
 * Registers NetworkView by name alone, with no describe function.
 */
#include "types/NetTypes.h"

#include "content/TypeRegistry.h"
#include "net/NetworkView.h"

void RegisterNetTypes(engine::TypeRegistry& registry) { registry.Register<engine::NetworkView>("NetworkView"); }
