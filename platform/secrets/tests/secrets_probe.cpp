// One keyring call in a process of its own (a program meets one session bus in its life):
//   secrets_probe WAIT_MS lookup|store|erase PROTOCOL SERVER USER PORT [PASSWORD]
// prints "outcome=done|notfound|nokeyring", then "password=..." for a lookup, "reason=...".

#include <iostream>
#include <string>

#include "platform/secrets.h"

using namespace platform::secrets;

int main(int argc, char** argv) {
    if (argc < 7) return 2;
    const std::string action = argv[2];
    const NetworkKey key{argv[3], argv[4], argv[5], std::stoi(argv[6])};
    Keyring keyring(std::chrono::milliseconds(std::stoi(argv[1])));
    Outcome outcome = Outcome::NoKeyring;
    std::string password;
    if (action == "lookup") {
        Lookup found = keyring.lookup(key);
        outcome = found.outcome;
        password = found.password;
    } else if (action == "store" && argc > 7) {
        outcome = keyring.store(key, argv[7], "Tessa test");
    } else if (action == "erase") {
        outcome = keyring.erase(key);
    } else {
        return 2;
    }
    std::cout << "outcome="
              << (outcome == Outcome::Done       ? "done"
                  : outcome == Outcome::NotFound ? "notfound"
                                                 : "nokeyring")
              << "\npassword=" << password << "\nreason=" << keyring.reason() << std::endl;
    return 0;
}
