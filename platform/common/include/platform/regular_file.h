#pragma once
// Opening a file that comes from outside (a list, an export, a mesh, a hand-back file) for
// reading. Only a regular file of a size that a file of its kind can have is read: a folder, FIFO,
// device or socket under the name is refused without waiting for a writer or reading a byte, and
// so is a file larger than its kind's bound (a huge or sparse file would otherwise fill the
// memory before anything is wrong).

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

// Opens the file with `access` (O_RDONLY or O_RDWR; closed on exec, blocking reads) when it is a
// regular file of at most `maxBytes` bytes. Otherwise an empty descriptor, the reason in *reason
// ("it is a folder, not a file", "it is a FIFO, not a file", "it holds 3 GiB, more than the
// 2 GiB a file of its kind can hold", or the system's text) and errno set: the system's error
// (ENOENT for a missing file), EISDIR for a folder, EINVAL for any other kind that is not a
// regular file, EFBIG for a file beyond the bound.
UniqueFd openRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string* reason,
                         int access = O_RDONLY);

// The whole content of such a file. A file that grows past the bound while it is read is refused
// too. False with the reason in *reason and errno as openRegularFile sets it.
bool readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& bytes,
                     std::string* reason);

// A byte count for a message: "512 bytes", "64 MiB", "2.5 GiB".
std::string byteCountText(uint64_t bytes);

}  // namespace platform
