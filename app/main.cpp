#include <iostream>

#include "AppOptions.h"
#include "GameApp.h"

int main(int argc, char** argv) {
    AppOptions options;
    if (auto exit = ParseAppOptions(argc, argv, options, std::cout, std::cerr)) return *exit;
    GameApp app(options);
    return app.Run();
}
