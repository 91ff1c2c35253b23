#pragma once
// What a session is created with.
#include <string>
#include <vector>

#include "net/PropertyValue.h"

namespace engine {

struct SessionOptions {
    bool isVisible = true;      // listed in the lobby
    bool isOpen = true;         // others may join
    bool publishUserId = false; // players see each other's user ids
    int maxPlayers = 0;         // 0: no limit
    PropertyTable customProperties;
    // Keys of customProperties that the lobby shows, in the order given.
    std::vector<std::string> lobbyPropertyNames;
};

} // namespace engine
