// Test helper: increments HKCU\Software\Tessa\Counter\n ROUNDS times in read-modify-write
// transactions, reading it through the settings routine in between. Exit 1 when a read gave the
// default (-1) or a write failed.
#include <cstdlib>
#include <iostream>

#include "myfunctions/settings.h"
#include "platform/registry.h"

using namespace platform::registry;

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    Registry store;
    for (int i = 0; i < rounds; ++i) {
        std::string error;
        bool written = store.update(
            Root::CurrentUser, "Software\\Tessa\\Counter", "n",
            [](const std::optional<Value>& current) {
                uint32_t n = current ? static_cast<uint32_t>(current->number) : 0;
                return Value::dword(n + 1);
            },
            &error);
        if (!written) {
            std::cerr << "write failed: " << error << "\n";
            return 1;
        }
        if (MyFunctions::ReadRegInteger("Tessa\\Counter", "n", -1) < 0) {
            std::cerr << "read gave the default\n";
            return 1;
        }
    }
    return 0;
}
