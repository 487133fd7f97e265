// Eraseafter FOLDER/ TEXT EXTENSION: deletes the files of FOLDER with that extension whose path
// holds TEXT. Prints nothing and always ends with 0, as the macros that call it expect.
#include <string>

#include "erase_after.h"

int main(int argc, char** argv) {
    auto argument = [&](int index) {
        return index < argc ? std::string(argv[index]) : std::string();
    };
    eraseafter::eraseAfter(argument(1), argument(2), argument(3));
    return 0;
}
