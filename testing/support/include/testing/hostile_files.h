#pragma once
// What can stand under a file's name that a program must not read as a file of its kind: a folder,
// a FIFO (whose reader waits until a writer comes), a link to a device that never ends and a
// sparse file one byte larger than the kind's bound. For tests that start a program on each.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

enum class Hostile { Folder, Fifo, Device, Huge };
inline constexpr Hostile kHostileKinds[] = {Hostile::Folder, Hostile::Fifo, Hostile::Device,
                                            Hostile::Huge};

inline const char* describe(Hostile kind) {
    switch (kind) {
        case Hostile::Folder:
            return "a folder";
        case Hostile::Fifo:
            return "a FIFO";
        case Hostile::Device:
            return "a link to a device";
        case Hostile::Huge:
            return "a file beyond the bound";
    }
    return "";
}

// What std::filesystem::status tells of it (of the link's target for the device).
inline std::filesystem::file_type typeOf(Hostile kind) {
    switch (kind) {
        case Hostile::Folder:
            return std::filesystem::file_type::directory;
        case Hostile::Fifo:
            return std::filesystem::file_type::fifo;
        case Hostile::Device:
            return std::filesystem::file_type::character;
        case Hostile::Huge:
            return std::filesystem::file_type::regular;
    }
    return std::filesystem::file_type::none;
}

// Puts it at `path`, where nothing stands yet (its folder is made). Huge: a sparse file of
// bound + 1 bytes, which takes no room on the disk.
inline void makeHostile(Hostile kind, const std::filesystem::path& path, uint64_t bound = 0) {
    std::filesystem::create_directories(path.parent_path());
    switch (kind) {
        case Hostile::Folder:
            std::filesystem::create_directories(path);
            return;
        case Hostile::Fifo:
            if (::mkfifo(path.c_str(), 0600) != 0)
                throw std::runtime_error("cannot make the FIFO " + path.string());
            return;
        case Hostile::Device:
            std::filesystem::create_symlink("/dev/zero", path);
            return;
        case Hostile::Huge:
            std::ofstream(path, std::ios::binary) << "x";
            std::filesystem::resize_file(path, bound + 1);
            return;
    }
}

}  // namespace testing_support
