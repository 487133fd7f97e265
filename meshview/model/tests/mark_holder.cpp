// A viewer's share of the vertex-mark register, for the register's tests.
//
//   mark_holder FILE hold
//       claims one mark, prints it and holds it until its input ends (or it is killed)
//   mark_holder FILE churn ROUNDS WITNESS_FOLDER
//       waits for a line on its input, then claims and releases a mark ROUNDS times; while it
//       holds a shared bit it keeps the file WITNESS_FOLDER/bit-<i>, created exclusively, so two
//       holders of one bit at once are caught. Prints "ok" and ends with 0, or names the clash
//       and ends with 1.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "meshview/model/mark_register.h"

using namespace meshview;

namespace {

int Hold(cMarkRegister& marks) {
    std::printf("%u\n", marks.Claim());
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
    }
    return 0;
}

int Churn(cMarkRegister& marks, int rounds, const std::string& witnesses) {
    char go;
    if (::read(STDIN_FILENO, &go, 1) != 1) return 2;
    for (int round = 0; round < rounds; ++round) {
        const uint32_t mark = marks.Claim();
        std::string held[8];
        for (int bit = 4; bit < 8; ++bit) {
            if (!(mark & (1u << bit))) continue;
            held[bit] = witnesses + "/bit-" + std::to_string(bit);
            int fd = ::open(held[bit].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                std::printf("clash on bit %d in round %d: %s\n", bit, round, std::strerror(errno));
                return 1;
            }
            ::close(fd);
        }
        std::this_thread::yield();  // give the others a moment to try for the same bits
        for (const std::string& witness : held)
            if (!witness.empty()) ::unlink(witness.c_str());
        marks.Release(mark);
    }
    std::printf("ok\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mark_holder FILE hold | FILE churn ROUNDS FOLDER\n");
        return 2;
    }
    cMarkRegister marks(argv[1]);
    if (!marks.IsShared()) {
        std::printf("%s\n", marks.Error().c_str());
        return 2;
    }
    const std::string mode = argv[2];
    if (mode == "hold") return Hold(marks);
    if (mode == "churn" && argc == 5) return Churn(marks, std::atoi(argv[3]), argv[4]);
    std::fprintf(stderr, "mark_holder: unknown mode %s\n", argv[2]);
    return 2;
}
