#include "meshview/model/mark_register.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <platform/temp_folder.h>

#include "meshview/model/point_cloud.h"

namespace meshview {

namespace {

constexpr int kFirstSharedBit = 4;
constexpr int kBitCount = 8;
// A claim that keeps losing its bits to other viewers between looking and taking gives up after
// this many rounds and answers as if every bit were taken.
constexpr int kClaimRounds = 64;

struct flock ByteLock(int bit, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = bit;
    lock.l_len = 1;
    lock.l_pid = 0;  // required for open-file-description locks
    return lock;
}

std::string Reason(const std::filesystem::path& file, const char* what) {
    return "The shared vertex-mark register " + file.string() + " " + what + ": " +
           std::strerror(errno);
}

}  // namespace

cMarkRegister::cMarkRegister(const std::filesystem::path& file) {
    if (file.empty()) {
        error_ = "The shared vertex-mark register has no file";
        return;
    }
    // O_NONBLOCK: a FIFO planted under the name must not hold the viewer up.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        error_ = Reason(file, "cannot be opened");
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error_ = Reason(file, "cannot be examined");
    } else if (!S_ISREG(info.st_mode)) {
        error_ = "The shared vertex-mark register " + file.string() + " is not a plain file";
    } else if (info.st_uid != ::getuid()) {
        error_ = "The shared vertex-mark register " + file.string() + " belongs to another user";
    } else {
        // Ask once, so that a file system without these locks is found out now.
        struct flock probe = ByteLock(0, F_WRLCK);
        if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) {
            error_ = Reason(file, "cannot be locked");
        } else {
            fd_ = fd;
            return;
        }
    }
    ::close(fd);
}

cMarkRegister::~cMarkRegister() {
    if (fd_ >= 0) ::close(fd_);  // drops every lock this register holds
}

uint8_t cMarkRegister::Held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

// The shared bits that another register holds now. A bit whose state cannot be asked counts as
// taken.
uint8_t cMarkRegister::TakenByOthers() const {
    uint8_t taken = 0;
    if (fd_ < 0) return taken;
    for (int bit = kFirstSharedBit; bit < kBitCount; ++bit) {
        if (held_ & (1u << bit)) continue;
        struct flock probe = ByteLock(bit, F_WRLCK);
        if (::fcntl(fd_, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK)
            taken |= uint8_t(1u << bit);
    }
    return taken;
}

bool cMarkRegister::Lock(int bit, bool take) {
    if (fd_ < 0) return true;
    struct flock lock = ByteLock(bit, take ? F_WRLCK : F_UNLCK);
    return ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
}

uint32_t cMarkRegister::Claim() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int round = 0; round < kClaimRounds; ++round) {
        const uint8_t used = kFixedVertexBits | held_ | TakenByOthers();
        uint8_t after = used;
        const uint32_t mark = cPointCloud::ClaimMark(after);
        const uint8_t wanted = uint8_t(after & ~used);
        uint8_t got = 0;
        for (int bit = kFirstSharedBit; bit < kBitCount; ++bit) {
            if (!(wanted & (1u << bit))) continue;
            if (!Lock(bit, true)) break;  // another viewer took it since we looked
            got |= uint8_t(1u << bit);
        }
        if (got == wanted) {
            held_ |= got;
            return mark;
        }
        for (int bit = kFirstSharedBit; bit < kBitCount; ++bit)
            if (got & (1u << bit)) Lock(bit, false);
    }
    uint8_t full = 0xFF;
    return cPointCloud::ClaimMark(full);
}

void cMarkRegister::Release(uint32_t mark) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint8_t bits = uint8_t(mark & held_ & ~kFixedVertexBits);
    for (int bit = kFirstSharedBit; bit < kBitCount; ++bit)
        if (bits & (1u << bit)) Lock(bit, false);
    held_ &= uint8_t(~bits);
}

std::filesystem::path DefaultMarkRegisterFile(std::string* error) {
    static const char* kName = "facetraviewer-vertex-marks";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        struct stat info {};
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
            (info.st_mode & 077) == 0)
            return std::filesystem::path(runtime) / kName;
    }
    std::filesystem::path temp = platform::tempFolder(error);
    if (temp.empty()) return {};
    return temp / kName;
}

}  // namespace meshview
