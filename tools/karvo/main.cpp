// The host program `karvo`: forwards its arguments to karvo::Main.
// Subcommands register themselves from their cmd_*.cpp files.
#include <iostream>
#include <string>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return karvo::Main(args, std::cout, std::cerr);
}
