// lock_holder FILE SECONDS
// Opens FILE for reading and writing, takes the exclusive lock that the suite's shared lists use
// (an open-file-description write lock on the whole file), prints "locked" on a line of its own,
// holds the lock for SECONDS and releases it by ending. Exit code 2 when the lock cannot be had.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lock_holder FILE SECONDS\n");
        return 1;
    }
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 2;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        std::perror("lock");
        return 2;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[2])));
    ::close(fd);
    return 0;
}
