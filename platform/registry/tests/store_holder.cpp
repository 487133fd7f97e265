// Test helper: a program that uses the registry store as a desktop program does, and opens and
// closes the store's files through descriptors of its own, as a file dialog does when it shows the
// store's folder.
//
//   store_holder [--peek-always]
//
// Reads commands from standard input, one a line, and answers each with one line on standard
// output:
//   set NAME N     stores N as REG_DWORD NAME in HKCU\Software\Holder   -> "set NAME ok"
//   get NAME       reads NAME of HKCU\Software\Writer                     -> "get NAME N" or "none"
//   peek           opens and closes each of the store's files            -> "peek ok"
//   run COUNT      stores r0 ... r<COUNT-1> (ri = i), peeking after each  -> "run ok"
// A failure is answered with "failed: " and the reason. With --peek-always a thread of its own
// opens and closes the store's files all the time, so that such a close also falls inside the
// store's own work. Ends at the end of its input.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/registry.h"

using namespace platform::registry;

namespace {

void peek(const std::string& store) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", "-lock"}) {
        int fd = ::open((store + suffix).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char head[64];
        [[maybe_unused]] ssize_t n = ::read(fd, head, sizeof head);  // as a type sniffer reads
        ::close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Registry store;
    const std::string file = store.file().string();
    std::atomic<bool> done{false};
    std::thread peeker;
    if (argc > 1 && std::string(argv[1]) == "--peek-always")
        peeker = std::thread([&] {
            while (!done)
                peek(file);
        });

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, name;
        words >> command >> name;
        std::string error;
        std::string answer;
        if (command == "set") {
            uint32_t number = 0;
            words >> number;
            answer = store.setValue(Root::CurrentUser, "Software\\Holder", name,
                                    Value::dword(number), &error)
                         ? "set " + name + " ok"
                         : "failed: " + error;
        } else if (command == "get") {
            auto value = store.value(Root::CurrentUser, "Software\\Writer", name, &error);
            answer = !error.empty() ? "failed: " + error
                     : value        ? "get " + name + " " + std::to_string(value->number)
                                    : "get " + name + " none";
        } else if (command == "peek") {
            peek(file);
            answer = "peek ok";
        } else if (command == "run") {
            const int count = std::stoi(name);
            answer = "run ok";
            for (int i = 0; i < count; ++i) {
                if (!store.setValue(Root::CurrentUser, "Software\\Holder", "r" + std::to_string(i),
                                    Value::dword(static_cast<uint32_t>(i)), &error)) {
                    answer = "failed: " + error;
                    break;
                }
                peek(file);
            }
        } else {
            answer = "failed: unknown command " + line;
        }
        std::cout << answer << std::endl;
    }
    done = true;
    if (peeker.joinable()) peeker.join();
    return 0;
}
