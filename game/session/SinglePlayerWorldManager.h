#pragma once
// Knows which scene holds each world's rooms and loads it; unloading goes back to the world map
// (build index 0).
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "services/Singleton.h"
#include "session/E_WORLD.h"

class SinglePlayerWorldManager : public Singleton<SinglePlayerWorldManager> {
public:
    struct WorldDefinition {
        E_WORLD worldType = E_WORLD::FOREST;
        int buildIndex = 1;
        static void Describe(engine::TypeBuilder<WorldDefinition>& t) {
            t.Field("worldType", &WorldDefinition::worldType);
            t.Field("buildIndex", &WorldDefinition::buildIndex);
        }
    };

    static void Describe(engine::TypeBuilder<SinglePlayerWorldManager>& t) {
        DescribeSingleton(t);
        t.Field("worldDefinitions", &SinglePlayerWorldManager::worldDefinitions);
    }
    std::string_view TypeName() const override { return "SinglePlayerWorldManager"; }

    std::vector<WorldDefinition> worldDefinitions;

    // True when a scene load was started.
    bool LoadLevel(E_WORLD worldType);
    void UnloadLevel();
};
