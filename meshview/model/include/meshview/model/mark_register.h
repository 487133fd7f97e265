#pragma once
// The register of temporary vertex mark bits that every running viewer of a user shares.
//
// Bits 0 to 3 of a vertex's flags belong to the class and are never handed out; bits 4 to 7 are
// the shared marks. Bit i is held while its holder holds a write lock on byte i of the register
// file (an open-file-description lock). The kernel drops such a lock when the file is closed or
// its holder ends in any way, a crash included, so a bit never stays taken after its viewer has
// gone. The file's content is never read or written: a file just created is a complete register
// with every bit free, so no viewer can ever see a half-made one.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace meshview {

class cMarkRegister {
public:
    // Opens the register file, creating it when missing. When that fails the register serves
    // this process alone and Error() says why.
    explicit cMarkRegister(const std::filesystem::path& file);
    ~cMarkRegister();
    cMarkRegister(const cMarkRegister&) = delete;
    cMarkRegister& operator=(const cMarkRegister&) = delete;

    // A mark mask after the register's rule (see cPointCloud::ClaimMark) on the bits that are
    // taken now; 256 when all are taken.
    uint32_t Claim();
    // Frees the shared bits of the mark that this register holds; the class's own bits and bits
    // held by others stay as they are.
    void Release(uint32_t mark);

    bool IsShared() const { return fd_ >= 0; }
    // Why the register is not shared; empty when it is.
    const std::string& Error() const { return error_; }
    // The shared bits this register holds.
    uint8_t Held() const;

private:
    uint8_t TakenByOthers() const;
    bool Lock(int bit, bool take);

    int fd_ = -1;
    std::string error_;
    mutable std::mutex mutex_;
    uint8_t held_ = 0;
};

// Bits that belong to the class of a vertex and are never handed out as marks.
constexpr uint8_t kFixedVertexBits = 0x0F;

// The register file of this user: "facetraviewer-vertex-marks" in $XDG_RUNTIME_DIR when that is
// a folder of this user, else in the suite's private temporary folder. Empty, with the reason in
// *error, when neither can be had.
std::filesystem::path DefaultMarkRegisterFile(std::string* error);

}  // namespace meshview
