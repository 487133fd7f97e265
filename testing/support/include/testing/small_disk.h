#pragma once
// A small file system of its own for a test: a tmpfs of a few kilobytes mounted on a folder, so
// that a program's write fills it and fails with "No space left on device" as on a full disk, or,
// mounted again read-only, fails with "Read-only file system". Programs the test starts write into
// it too.
//
// The tests run in a mount namespace of their own (cmake/with-own-processes.sh), where the mount is
// the test's alone and ends with it. Where the system allows no mount (no namespace and no rights),
// `mounted()` is false and `why()` says so; a test then skips rather than pass without a full disk.

#include <sys/mount.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` (rounded up by the kernel to whole pages) on `folder`, made when
    // missing.
    SmallDisk(std::filesystem::path folder, uint64_t bytes) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tessa-small-disk", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = "cannot mount a small file system on " + folder_.string() + ": " +
                   std::strerror(errno);
    }
    ~SmallDisk() {
        // Lazily: a program the test started may still hold a file open in it.
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Mounts the file system again read-only, so that every write into it fails (as on a
    // read-only share); also for root, whom no file mode stops. False with the reason in why().
    bool makeReadOnly() {
        if (!mounted_) return false;
        if (::mount(nullptr, folder_.c_str(), nullptr,
                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0)
            return true;
        why_ = "cannot mount " + folder_.string() + " read-only: " + std::strerror(errno);
        return false;
    }

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Fills the file system up to `leave` free bytes with a file of its own, so that the next
    // write of more than that fails. Returns the free bytes left.
    uint64_t fill(uint64_t leave = 0) const {
        const std::filesystem::path filler = folder_ / ".filler";
        std::ofstream out(filler, std::ios::binary | std::ios::app);
        const std::string block(4096, '\0');
        for (;;) {
            const uint64_t free = std::filesystem::space(folder_).available;
            if (free <= leave) return free;
            const uint64_t step = std::min<uint64_t>(block.size(), free - leave);
            out.write(block.data(), static_cast<std::streamsize>(step));
            out.flush();
            if (!out) return std::filesystem::space(folder_).available;
        }
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace testing_support
