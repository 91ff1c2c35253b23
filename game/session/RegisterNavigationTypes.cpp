/*
 * Ties each navigation and cover component to the name it is registered under; for PatrolRoute
 * that is the same text TypeName() returns.
 */
#include "session/RegisterNavigationTypes.h"

#include "content/TypeRegistry.h"
#include "session/CoverPiece.h"
#include "session/NavBlock.h"
#include "session/NavMeshHandler.h"
#include "session/PatrolRoute.h"

void RegisterNavigationGroupTypes(engine::TypeRegistry& registry) {
    registry.Register<NavMeshHandler>("NavMeshHandler");
    registry.Register<NavBlock>("NavBlock");
    registry.Register<PatrolRoute>("PatrolRoute");
    registry.Register<CoverPiece>("CoverPiece");
}
