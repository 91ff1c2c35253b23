/*
 * Parses the command line, then exits with the parser's code or runs the game.
 */
#include <iostream>

#include "AppOptions.h"
#include "GameApp.h"

int main(int argc, char** argv) {
    LaunchOptions options;
    if (auto exit = ParseLaunchOptions(argc, argv, options, std::cout, std::cerr)) return *exit;
    GameApp app(options);
    return app.Run();
}
