// railsite: plays the game in a window, runs scenarios headless, or checks the content.
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/commands.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return railsite::runCommandLine(args);
}
