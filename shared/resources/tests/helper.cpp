// A small program for the unpacking tests: says who it is and, with "wait", runs until its input
// closes.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    std::puts("helper runs");
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "wait") == 0)
        while (std::getchar() != EOF) {
        }
    return 0;
}
