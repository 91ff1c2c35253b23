#pragma once
namespace engine {
class TypeRegistry;
}

// The content types of the services: attribution start-up, the support mail, the social links and
// the scores button.
void RegisterServiceTypes(engine::TypeRegistry& registry);
