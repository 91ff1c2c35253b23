// validate-content [CONTENT_DIR]: loads every content file and prints one line per error; exits 1 when
// there are any, 2 on a usage error.
#include <cstdio>
#include <filesystem>
#include <string>

#include "ContentValidator.h"
#include "GameTypes.h"
#include "content/TypeRegistry.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::fprintf(argc > 2 ? stderr : stdout, "usage: validate-content [CONTENT_DIR]\n");
        return argc > 2 ? 2 : 0;
    }
    const std::filesystem::path root =
        argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path(BREACHLINE_SOURCE_DIR) / "content";
    if (!std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "validate-content: %s is not a folder\n", root.string().c_str());
        return 2;
    }
    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    RegisterGameTypes(registry);
    const ValidationReport report = ValidateContent(root, registry);
    std::printf("validate-content: %d files, %d errors\n", report.files, report.errors);
    return report.errors == 0 ? 0 : 1;
}
