#pragma once
// The member names of an enum that content refers to by name.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct EnumTable {
    std::string name;
    std::vector<std::pair<std::string, int>> members;
    // The member's value, or false when no member has the name.
    bool Find(std::string_view member, int& value) const;
    std::string List() const; // "A, B, C" for error messages
};

} // namespace engine
