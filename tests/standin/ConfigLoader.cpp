// Loads each configuration file named on its command line, in turn: the
// program that the loading-work check counts the instructions of.
#include "KelStandinControl.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!kelstandin::loadConfig(argv[i], &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
