#pragma once
// Credentials handed to the session layer when connecting. The user id identifies this device's
// player (the game uses the device id, see DeviceId.h).
#include <string>

namespace engine {

struct AuthValues {
    std::string userId;
};

} // namespace engine
