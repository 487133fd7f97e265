/*
 * Fills a buffer from a given file offset with repeated preads, so short reads and EINTR are
 * continued, the descriptor's own position stays put, and an early end of file is an error.
 */
#include "meshview/formats/text_pieces.h"

#include <cerrno>

namespace meshview {

bool ReadAt(int fd, char* out, size_t n, uint64_t at, cFirstError& error) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, out + got, n - got, off_t(at + got));
        if (r > 0)
            got += size_t(r);
        else if (r == 0)
            return error.Set("it became shorter while it was read");
        else if (errno != EINTR)
            return error.Set(std::strerror(errno));
    }
    return true;
}

}  // namespace meshview
