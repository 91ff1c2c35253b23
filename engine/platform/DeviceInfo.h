#pragma once
// Facts about the machine that a support mail carries: a model name and a description of the
// operating system. Both are plain text read from the system, never empty.
#include <string>

namespace engine {

// The board or product name the firmware reports (for example "ThinkPad X1"), else "Linux device".
std::string DeviceModel();

// The distribution's name and the kernel, for example "Debian GNU/Linux 12 (bookworm), Linux 6.1.0 x86_64".
std::string OperatingSystemDescription();

} // namespace engine
