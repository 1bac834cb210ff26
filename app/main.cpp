// The ZelTennis program.
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "ZelTennis " << ZELTEN_VERSION << "\n";
            return 0;
        }
    }
    std::cout << "ZelTennis " << ZELTEN_VERSION << ": the engine is not built yet\n";
    return 0;
}
