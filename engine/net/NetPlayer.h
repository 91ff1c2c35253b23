#pragma once
// A participant of a session as the session layer sees it. Players are values: two records are the
// same player when their actor numbers are equal, whatever their names say.
#include <cstddef>
#include <functional>
#include <string>

#include "core/InlineString.h"

namespace engine {

struct NetPlayer {
    // 1 for the local player; 0 for "nobody" (objects owned by the session rather than a player).
    int actorNumber = 0;
    // Kept inside the record, so that passing a player in remote-call arguments allocates nothing.
    InlineString<63> nickName;
    InlineString<63> userId;

    bool IsValid() const { return actorNumber > 0; }
    bool operator==(const NetPlayer& other) const { return actorNumber == other.actorNumber; }
};

} // namespace engine

template <> struct std::hash<engine::NetPlayer> {
    size_t operator()(const engine::NetPlayer& p) const noexcept { return std::hash<int>{}(p.actorNumber); }
};
