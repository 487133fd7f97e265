#pragma once
// A scratch folder per test, with its own registry store and temporary folder, removed at the end.
// Made by mkdtemp, it is the test's alone, however many test runs share the machine. On request
// also its own home and XDG folders, for code that writes desktop entries, start-menu folders or
// programs below the user's home, and a system data folder of its own ahead of the machine's,
// whose menu folder takes every user's desktop entries (as if with the rights for it).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/unique.h"

namespace testing_support {

class Scratch {
public:
    // OwnShort: an own home in a folder below /tmp, whose path is as long on every machine, for
    // a test that checks a path below the home shows whole.
    enum class Home { Shared, Own, OwnShort };

    explicit Scratch(Home home = Home::Shared) {
        if (home == Home::OwnShort) shortHome_.emplace("tessa-home-", "/tmp");
        root_ = makeUniqueFolder("tessa-test-");
        std::filesystem::create_directories(root_ / "temp");
        previousRegistry_ = getenvOr("TESSA_REGISTRY");
        previousTemp_ = getenvOr("TEMP");
        ::setenv("TESSA_REGISTRY", registry().c_str(), 1);
        ::setenv("TEMP", temp().c_str(), 1);
        if (home != Home::Shared) {
            // HOME and the XDG folders that would otherwise follow the real home.
            const std::pair<const char*, std::filesystem::path> folders[] = {
                {"HOME", this->home()},
                {"XDG_CONFIG_HOME", this->home() / ".config"},
                {"XDG_DATA_HOME", this->home() / ".local" / "share"},
                {"XDG_CACHE_HOME", this->home() / ".cache"},
            };
            for (const auto& [name, folder] : folders) {
                std::filesystem::create_directories(folder);
                previousHome_.emplace_back(name, getenvOr(name));
                ::setenv(name, folder.c_str(), 1);
            }
            std::filesystem::create_directories(systemData() / "applications");
            const std::string machine = getenvOr("XDG_DATA_DIRS");
            previousHome_.emplace_back("XDG_DATA_DIRS", machine);
            const std::string dataDirs =
                systemData().string() + ":" +
                (machine.size() > 1 ? machine.substr(1) : "/usr/local/share/:/usr/share/");
            ::setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
        }
    }
    ~Scratch() {
        restore("TESSA_REGISTRY", previousRegistry_);
        restore("TEMP", previousTemp_);
        for (const auto& [name, previous] : previousHome_)
            restore(name.c_str(), previous);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path registry() const { return root_ / "registry.db"; }
    std::filesystem::path temp() const { return root_ / "temp"; }
    // The home folder of Home::Own.
    std::filesystem::path home() const { return shortHome_ ? shortHome_->path() : root_ / "home"; }
    // The system data folder of Home::Own, first in $XDG_DATA_DIRS.
    std::filesystem::path systemData() const { return root_ / "system"; }
    std::filesystem::path path(const std::string& name) const { return root_ / name; }

    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path file = root_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    static std::string getenvOr(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::string("=") + value : std::string();
    }
    static void restore(const char* name, const std::string& previous) {
        if (previous.empty())
            ::unsetenv(name);
        else
            ::setenv(name, previous.c_str() + 1, 1);
    }

    std::filesystem::path root_;
    std::optional<UniqueFolder> shortHome_;
    std::string previousRegistry_;
    std::string previousTemp_;
    std::vector<std::pair<std::string, std::string>> previousHome_;
};

}  // namespace testing_support
