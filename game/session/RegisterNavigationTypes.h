#pragma once
// Content types of navigation groups and cover: NavMeshHandler, NavBlock, PatrolRoute, CoverPiece.
namespace engine {
class TypeRegistry;
}

void RegisterNavigationGroupTypes(engine::TypeRegistry& registry);
