/*
 * Stores the registered component types and applies their field tables to live components. Each
 * type is owned under its name and also indexed by C++ type through a plain pointer. A failed
 * lookup gives a null pointer or an empty name. Copying covers value fields; following walks an
 * object tree and repairs reference fields.
 */
#include "content/TypeRegistry.h"

#include "core/Component.h"
#include "core/GameObject.h"

namespace engine {

const FieldInfo* ComponentType::Field(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

// Both arguments must be instances of this type, because each copy function casts its pointer
// unchecked. References have no copy function, so `to` keeps its own.
void ComponentType::CopyFields(const Component& from, Component& to) const {
    for (const FieldInfo& f : fields)
        if (f.copy) f.copy(&from, &to);
}

// On a miss, `value` keeps what the caller put there.
bool EnumTable::Find(std::string_view member, int& value) const {
    for (const auto& [name, v] : members)
        if (name == member) {
            value = v;
            return true;
        }
    return false;
}

std::string EnumTable::List() const {
    std::string list;
    for (const auto& [name, v] : members) list += (list.empty() ? "" : ", ") + name;
    return list;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(ComponentType type) {
    auto owned = std::make_unique<ComponentType>(std::move(type));
    // The heap object stays put when `owned` moves into byName_, so this pointer remains good.
    byType_[owned->type] = owned.get();
    const std::string name = owned->name;
    byName_[name] = std::move(owned);
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

void TypeRegistry::FollowReferences(GameObject& root, std::span<const std::pair<ObjectId, ObjectId>> changes) const {
    if (changes.empty() || !root.IsAlive()) return;
    for (size_t i = 0; i < root.componentCount(); ++i) {
        Component* c = root.component(i);
        if (!c) continue;
        // Looks up the most derived class; a component is skipped if only a base of it is
        // registered.
        const ComponentType* type = Find(std::type_index(typeid(*c)));
        if (!type) continue;
        for (const FieldInfo& f : type->fields)
            if (f.follow) f.follow(c, changes);
    }
    for (size_t i = 0; i < root.childCount(); ++i)
        if (GameObject* child = root.child(i)) FollowReferences(*child, changes);
}

const EnumTable* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

std::string_view TypeRegistry::NameOf(const Component& component) const {
    const ComponentType* type = Find(typeid(component));
    return type ? std::string_view(type->name) : std::string_view();
}

std::vector<std::string> TypeRegistry::TypeNames() const {
    std::vector<std::string> names;
    for (const auto& [name, type] : byName_) names.push_back(name);
    return names;
}

} // namespace engine
