/*
 * Checks the keyring client against private message buses by running each call in a separate
 * secrets_probe process and reading back what it printed. probe() builds the argument list, waits
 * for the process and turns its output file into a Probe, while with() puts action, key and
 * password into the order the program expects. One test follows a password through store,
 * replacement, lookup and erasure; the other sets up four unusable keyrings and expects a worded
 * reason from each.
 */
#include "platform/secrets.h"

#include <gtest/gtest.h>

#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/servers.h"

using test_servers::PrivateKeyring;
using testing_support::Child;
using testing_support::ChildOptions;
using testing_support::Scratch;
using namespace std::chrono_literals;

namespace {

// What secrets_probe printed.
struct Probe {
    std::string outcome, password, reason;
};

// Runs one keyring call in a process of its own on the given bus.
Probe probe(const Scratch& scratch, const std::string& bus, std::vector<std::string> call,
            int waitMs = 3000) {
    // The counter outlives the call, so each run writes a file of its own: probe-0.txt, then
    // probe-1.txt. Calls that share a Scratch therefore do not read each other's output.
    static int count = 0;
    const auto output = scratch.path("probe-" + std::to_string(count++) + ".txt");
    call.insert(call.begin(), std::to_string(waitMs));
    Child child(SECRETS_PROBE, call, ChildOptions{{bus}, false, output});
    // The probe exits with 0 even when it finds no keyring, so any other code means the run itself
    // went wrong.
    EXPECT_EQ(child.wait(20s), 0);
    Probe result;
    const std::string text = Scratch::read(output);
    // Takes the text after "name=" up to the line break, or an empty string when the name is
    // missing. Passwords used here must therefore stay on one line.
    auto value = [&](const std::string& name) {
        const size_t at = text.find(name + "=");
        if (at == std::string::npos) return std::string();
        const size_t start = at + name.size() + 1;
        return text.substr(start, text.find('\n', start) - start);
    };
    return {value("outcome"), value("password"), value("reason")};
}

// The order must match the probe's PROTOCOL SERVER USER PORT arguments.
const std::vector<std::string> kSmtp{"smtp", "mail.example.org", "designer", "587"};

std::vector<std::string> with(const char* action, std::vector<std::string> key,
                              const std::string& password = {}) {
    key.insert(key.begin(), action);
    if (!password.empty()) key.push_back(password);
    return key;
}

}  // namespace

TEST(Keyring, PasswordsSurviveAndEveryPartOfTheKeyCounts) {
    Scratch scratch;
    PrivateKeyring keyring(scratch.path("keyring"));
    ASSERT_TRUE(keyring.ready());
    const std::string bus = keyring.environment()[0];
    EXPECT_EQ(probe(scratch, bus, with("lookup", kSmtp)).outcome, "notfound");
    EXPECT_EQ(probe(scratch, bus, with("store", kSmtp, "alt")).outcome, "done");
    // Storing under the same key again must replace "alt", and the lookup below must return the
    // blank, the umlaut and the semicolon intact.
    EXPECT_EQ(probe(scratch, bus, with("store", kSmtp, "Geheim wört;1")).outcome, "done");
    Probe found = probe(scratch, bus, with("lookup", kSmtp));
    EXPECT_EQ(found.outcome, "done");
    EXPECT_EQ(found.password, "Geheim wört;1");
    // Each row differs from kSmtp in exactly one part, so a hit would show that this part is
    // ignored.
    for (auto other : {std::vector<std::string>{"ftp", "mail.example.org", "designer", "587"},
                       std::vector<std::string>{"smtp", "other.example.org", "designer", "587"},
                       std::vector<std::string>{"smtp", "mail.example.org", "someone", "587"},
                       std::vector<std::string>{"smtp", "mail.example.org", "designer", "25"}})
        EXPECT_EQ(probe(scratch, bus, with("lookup", other)).outcome, "notfound") << other[0];
    EXPECT_EQ(probe(scratch, bus, with("erase", kSmtp)).outcome, "done");
    EXPECT_EQ(probe(scratch, bus, with("lookup", kSmtp)).outcome, "notfound");
    EXPECT_EQ(probe(scratch, bus, with("erase", kSmtp)).outcome, "notfound");
}

TEST(Keyring, NoKeyringIsAResultNeverAPrompt) {
    Scratch scratch;
    PrivateKeyring busOnly(scratch.path("bus"), PrivateKeyring::Kind::BusOnly);
    PrivateKeyring locked(scratch.path("locked"));
    PrivateKeyring hanging(scratch.path("hanging"));
    ASSERT_TRUE(busOnly.ready() && locked.ready() && hanging.ready());
    // Stored before locking, so that the later lookup can fail because of the lock and not for
    // want of an entry.
    ASSERT_EQ(probe(scratch, locked.environment()[0], with("store", kSmtp, "secret")).outcome,
              "done");
    ASSERT_TRUE(locked.lock());
    ASSERT_TRUE(hanging.pause(true));
    struct Case {
        const char* name;
        std::string bus;
        const char* reason;
    } cases[] = {
        {"no session bus", test_servers::unreachableBus(), "no desktop message bus"},
        {"a bus without keyring", busOnly.environment()[0], "no keyring service runs"},
        {"a locked keyring", locked.environment()[0], "the keyring is locked"},
        {"a keyring that does not answer", hanging.environment()[0], "did not answer in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup gets "new" as well, but the probe reads that argument only for a store.
        for (const char* action : {"lookup", "store"}) {
            Probe result = probe(scratch, c.bus, with(action, kSmtp, "new"), 700);
            EXPECT_EQ(result.outcome, "nokeyring") << action;
            EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
            // Words, not the bus's error names.
            EXPECT_EQ(result.reason.find("org.freedesktop"), std::string::npos) << result.reason;
            EXPECT_TRUE(result.password.empty());
        }
    }
    hanging.pause(false);
}
