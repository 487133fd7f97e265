/*
 * Starts macros through startMacro with a file association that copies the opened file, so that a
 * test can compare the bytes handed over with the bytes it delivered. MacroBench makes the folder
 * and the association; a test then delivers a macro, starts it and reads the copy. Another process
 * makes that copy, so receivedText waits for it, and the test that expects no start waits for such
 * processes to end before it looks.
 */
#include "tooldialog/macro_start.h"

#include <gtest/gtest.h>

#include <chrono>

#include "myfunctions/scramble.h"
#include "myfunctions/settings.h"
#include "platform/registry.h"
#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace tooldialog;
using testing_support::Scratch;
namespace registry = platform::registry;

namespace {

const std::string kPlain = "Sub CATMain()\nMsgBox \"Slot\"\nEnd Sub\n";

// The ".CATScript" association copies the opened file to `received`: what CATIA would run.
struct MacroBench {
    // Stays the first member: the two paths below are computed from it as the members are
    // initialised in order.
    Scratch scratch;
    std::filesystem::path tools = scratch.path("Tools");
    std::filesystem::path received = scratch.path("received.txt");

    MacroBench() {
        std::filesystem::create_directories(tools);
        registry::Registry store;
        store.setValue(registry::Root::ClassesRoot, ".CATScript", "",
                       registry::Value::string("CATIA.Script"));
        // The target path is part of the command line, which lets a test find a copy still running
        // by that path. The quotes keep paths with spaces in one piece.
        store.setValue(registry::Root::ClassesRoot, "CATIA.Script\\shell\\open\\command", "",
                       registry::Value::string("/bin/cp \"%1\" \"" + received.string() + "\""));
    }
    void deliver(const std::string& bytes) { scratch.write("Tools/Slotmark.CATScript", bytes); }
    // An empty file counts as not yet received, since cp creates the target before it writes to
    // it. When the wait runs out the result is nullopt, which equals no expected text, so the
    // comparison in the test fails.
    std::optional<std::string> receivedText() const {
        if (!testing_support::waitUntil([&] {
                return std::filesystem::exists(received) && !Scratch::read(received).empty();
            }))
            return std::nullopt;
        return Scratch::read(received);
    }
    MacroResult start(std::vector<std::string> args, MacroStart variant) {
        return startMacro(ToolSettings(args, {}), variant, tools / "Slotmark");
    }
};

// Expects bare line feeds: "a\n" becomes "a\r\n", but "a\r\n" would become "a\r\r\n".
std::string crlf(const std::string& text) {
    std::string result;
    for (char ch : text)
        result += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return result;
}

}  // namespace

TEST(MacroStart, NothingStartsWithoutAToolOrForOptionsOnly) {
    MacroBench bench;
    // The macro is in place, so a skipped case cannot be put down to a missing file.
    bench.deliver(kPlain);
    struct Case {
        std::vector<std::string> args;
        MacroStart variant;
    } cases[] = {{{}, MacroStart::Full},
                 {{"Slotmark", "OptionStart"}, MacroStart::Full},
                 {{"Slotmark", "OptionStart"}, MacroStart::Plain},
                 {{"Slotmark"}, MacroStart::None},
                 {{"Slotmark"}, MacroStart::Own}};
    for (const Case& c : cases)
        EXPECT_EQ(bench.start(c.args, c.variant).outcome, MacroOutcome::Skipped);
    // A start is complete once its program runs: whatever was started has ended when no process
    // names the received file any more.
    ASSERT_TRUE(testing_support::waitUntilNoProcessMentions(bench.received.string()));
    EXPECT_FALSE(std::filesystem::exists(bench.received));
}

TEST(MacroStart, ScrambledMacroGoesThroughItsPlainCopy) {
    MacroBench bench;
    bench.deliver(MyFunctions::ScrambleFileContent(kPlain));
    MacroResult result = bench.start({"Slotmark"}, MacroStart::FullWithoutFront);
    ASSERT_EQ(result.outcome, MacroOutcome::Started) << result.message;
    // The macro was delivered with bare line feeds before scrambling, yet the plain copy and what
    // is opened both have CRLF line ends.
    EXPECT_EQ(bench.receivedText(), crlf(kPlain));
    EXPECT_EQ(Scratch::read(bench.scratch.temp() / "tmp.catscript"), crlf(kPlain));
}

TEST(MacroStart, PlainMacroIsOpenedUnchanged) {
    MacroBench bench;
    bench.deliver(kPlain);
    ASSERT_EQ(bench.start({"Slotmark"}, MacroStart::Full).outcome, MacroOutcome::Started);
    // The line feeds stay bare here, unlike in the scrambled case, because the delivered file
    // itself is opened and no temporary copy is written.
    EXPECT_EQ(bench.receivedText(), kPlain);
    EXPECT_FALSE(std::filesystem::exists(bench.scratch.temp() / "tmp.catscript"));
}

TEST(MacroStart, PlainVariantDoesNotUnscramble) {
    MacroBench bench;
    const std::string scrambled = MyFunctions::ScrambleFileContent(kPlain);
    bench.deliver(scrambled);
    ASSERT_EQ(bench.start({"Slotmark"}, MacroStart::Plain).outcome, MacroOutcome::Started);
    EXPECT_EQ(bench.receivedText(), scrambled);
}

// Nothing is delivered, so Full fails and names the file it looked for. From Plain, Started
// therefore does not prove that a macro existed.
TEST(MacroStart, MissingMacro) {
    MacroBench bench;
    MacroResult full = bench.start({"Slotmark"}, MacroStart::Full);
    EXPECT_EQ(full.outcome, MacroOutcome::Failed);
    EXPECT_NE(full.message.find("Slotmark.CATScript"), std::string::npos) << full.message;
    // The plain variant does not notice, on purpose.
    EXPECT_EQ(bench.start({"Slotmark"}, MacroStart::Plain).outcome, MacroOutcome::Started);
}

TEST(MacroStart, ExtensionFromTheToolKey) {
    MacroBench bench;
    MyFunctions::WriteRegString("Tessa\\Slotmark", "CurrentExt", ".catvbs");
    // A decoy under the default extension: a start that ignored CurrentExt would hand over this
    // text and fail the comparison below.
    bench.deliver("not this one");
    bench.scratch.write("Tools/Slotmark.catvbs", kPlain);
    // The bench associates only .CATScript; this points the second extension at the same class and
    // so at the same copy command.
    registry::Registry().setValue(registry::Root::ClassesRoot, ".catvbs", "",
                                  registry::Value::string("CATIA.Script"));
    ASSERT_EQ(bench.start({"Slotmark"}, MacroStart::FullWithoutFront).outcome,
              MacroOutcome::Started);
    EXPECT_EQ(bench.receivedText(), kPlain);
}
