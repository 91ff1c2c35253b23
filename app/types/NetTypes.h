#pragma once
// Content description of the session layer's components: "NetworkView" (a networked object's view;
// its id is given when the object is created in a session, so content sets no fields).
namespace engine {
class TypeRegistry;
}

void RegisterNetTypes(engine::TypeRegistry& registry);
