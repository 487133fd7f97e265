// Build step: turns a plain macro (UTF-8 text) into the scrambled form the suite delivers.
//   tessa_scramble PLAIN_FILE SCRAMBLED_FILE

#include <fstream>
#include <iostream>
#include <iterator>

#include "myfunctions/scramble.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tessa_scramble PLAIN_FILE SCRAMBLED_FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "tessa_scramble: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string plain{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (plain.rfind("\xEF\xBB\xBF", 0) == 0) plain.erase(0, 3);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << MyFunctions::ScrambleFileContent(plain);
    out.close();
    if (!out) {
        std::cerr << "tessa_scramble: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
