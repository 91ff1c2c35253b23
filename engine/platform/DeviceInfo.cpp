/*
 * Builds two short descriptions of the machine from small system files and uname. A source that
 * cannot be read yields an empty string or leaves a default in place, and the public functions
 * then go on to the next source or a fixed text.
 */
#include "platform/DeviceInfo.h"

#include <sys/utsname.h>

#include <fstream>
#include <string_view>

namespace engine {
namespace {
// The first line of a small system file, trimmed; empty when it cannot be read.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    if (line.size() > 120) line.resize(120);
    return line;
}

// PRETTY_NAME of os-release, quotes removed.
std::string DistributionName() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line;
        while (in && std::getline(in, line)) {
            constexpr std::string_view key = "PRETTY_NAME=";
            // A line shorter than the key is compared whole and simply fails to match.
            if (line.compare(0, key.size(), key) != 0) continue;
            std::string value = line.substr(key.size());
            // The size check keeps a lone quote character from counting as both the opening and
            // the closing one.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            if (value.size() > 120) value.resize(120);
            // An empty value does not end the search: the remaining lines, then the second file,
            // are still tried.
            if (!value.empty()) return value;
        }
    }
    return {};
}
} // namespace

std::string DeviceModel() {
    std::string vendor = FirstLine("/sys/class/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/class/dmi/id/product_name");
    if (product.empty()) product = FirstLine("/sys/firmware/devicetree/base/model");
    if (product.empty()) return "Linux device";
    // The vendor is added only when the product does not already start with it: "Acme" and "Book
    // 5" give "Acme Book 5", while "Acme Book 5" stays as it is. The comparison is case-sensitive.
    if (!vendor.empty() && product.rfind(vendor, 0) != 0) return vendor + " " + product;
    return product;
}

std::string OperatingSystemDescription() {
    std::string kernel = "Linux";
    utsname u{};
    if (uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release + " " + u.machine;
    const std::string distribution = DistributionName();
    return distribution.empty() ? kernel : distribution + ", " + kernel;
}

} // namespace engine
