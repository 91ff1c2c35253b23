#pragma once
// The component types content can name, with their tunable fields, and the enums fields use. Each
// module registers its types explicitly from a registration function, so nothing depends on static
// initialisers the linker could drop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "content/EnumTable.h"
#include "content/TypeBuilder.h"

namespace engine {

class Component;
class GameObject;

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;

    const FieldInfo* Field(std::string_view fieldName) const;
    // Copies every declared value field from one instance of this type to another.
    void CopyFields(const Component& from, Component& to) const;
};


class TypeRegistry {
public:
    // The registry the game and tools use.
    static TypeRegistry& Global();

    // Registers component type T under `name`; T must be default-constructible and may declare
    // `static void Describe(TypeBuilder<T>&)`. Registering a name twice replaces the first.
    template <typename T> void Register(std::string name) {
        ComponentType type;
        type.name = std::move(name);
        type.type = typeid(T);
        type.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (HasDescribe<T>) {
            TypeBuilder<T> builder;
            T::Describe(builder);
            type.fields = builder.Take();
        }
        Add(std::move(type));
    }

    // Registers T with its fields declared by a free function, for types whose module cannot see
    // the content layer (the servers' components are described this way from the app).
    template <typename T> void Register(std::string name, void (*describe)(TypeBuilder<T>&)) {
        ComponentType type;
        type.name = std::move(name);
        type.type = typeid(T);
        type.create = [] { return std::unique_ptr<Component>(new T()); };
        TypeBuilder<T> builder;
        describe(builder);
        type.fields = builder.Take();
        Add(std::move(type));
    }

    template <typename E> void RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> members) {
        EnumTable table;
        table.name = std::move(name);
        for (auto& [member, value] : members) table.members.emplace_back(std::move(member), static_cast<int>(value));
        enums_[typeid(E)] = std::move(table);
    }

    const ComponentType* Find(std::string_view name) const;
    // After `root` and everything under it were given fresh ids (GameObject::ReissueHandles), points
    // the references its components declare at the new ids wherever they held the old ones, so a
    // pooled instance keeps its references to its own parts while outside handles read empty.
    void FollowReferences(GameObject& root, std::span<const std::pair<ObjectId, ObjectId>> changes) const;
    const ComponentType* Find(std::type_index type) const;
    const EnumTable* FindEnum(std::type_index type) const;
    // Name of the registered type of this component ("" when unregistered).
    std::string_view NameOf(const Component& component) const;
    std::vector<std::string> TypeNames() const;

    // When set, sound names in content are checked against it.
    void SetSoundCatalog(std::function<bool(std::string_view)> knows) { soundKnown_ = std::move(knows); }
    bool KnowsSound(std::string_view name) const { return !soundKnown_ || soundKnown_(name); }

private:
    void Add(ComponentType type);

    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::map<std::type_index, const ComponentType*> byType_;
    std::map<std::type_index, EnumTable> enums_;
    std::function<bool(std::string_view)> soundKnown_;
};

} // namespace engine
