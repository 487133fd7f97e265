// The program Paperella as a document macro starts it, against the CATIA stand-in and a document
// list that another program holds locked for a while.

#include <gtest/gtest.h>

#include "catia_host/record.h"
#include "myfunctions/settings.h"
#include "paperella_settings.h"
#include "testing/display.h"
#include "testing/tool_session.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegString;
using testing_support::Child;
using testing_support::Scratch;
namespace desktop = platform::desktop;
namespace fs = std::filesystem;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kPaperella{PAPERELLA_PROGRAM, "", ""};

size_t escapes(const char* type) {
    size_t count = 0;
    for (const QJsonObject& key : catia_host::readEvents("key"))
        count += key.value("key").toString() == "Esc" && key.value("type").toString() == type;
    return count;
}

// A list in the session's folder, and another program holding it locked for `seconds`.
struct HeldList {
    HeldList(const Session& session, const char* seconds) {
        list = session.scratch().write("lists/DL_Tessa.vzklist", "00000041\r\n");
        WriteRegString(paperella::kPaperellaKey, "DocumentListPfad", list.parent_path().string());
        WriteRegBool(paperella::kPaperellaKey, "UseProjectDir", false);
        testing_support::ChildOptions options;
        options.output = session.scratch().path("holder.txt");
        holder = std::make_unique<Child>(LOCK_HOLDER,
                                         std::vector<std::string>{list.string(), seconds}, options);
        EXPECT_TRUE(waitUntil(
            [&] { return Scratch::read(options.output).find("locked") != std::string::npos; }));
    }
    fs::path list;
    std::unique_ptr<Child> holder;
};

}  // namespace

// A list held for 7 seconds delays the number until it is free; the designer then types a name,
// Apply records it, writes hs.dat and wakes the macro with one Escape.
TEST(PaperellaProgram, NumberFromAListHeldForAWhileThenApply) {
    Session session({kPaperella});
    ASSERT_TRUE(session.startCatia());
    HeldList held(session, "7");
    auto tool = session.startTool("Paperella", {"Blankora"});
    const desktop::WindowHandle dialog = session.waitForDialog(*tool, 8s, "TForm1");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(waitUntil([&] { return Scratch::read(held.list) == "00000042\r\n"; }, 15s));
    // The number came only once the other program had let go of the list.
    EXPECT_FALSE(held.holder->running());
    EXPECT_EQ(messageBoxOf(tool->pid()), 0u);

    ASSERT_TRUE(activateAndWait(dialog));
    for (char c : std::string("SHAFT"))
        desktop::postKey(dialog, uint32_t(c));
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    EXPECT_EQ(tool->wait(10s), 0);
    const std::string designation = "00000042L+000+SHAFT+";
    EXPECT_EQ(ReadRegString(paperella::kPaperellaKey, "sBauteilBenennung", "").substr(0, 20),
              designation);
    const std::string handBack = Scratch::read(session.scratch().temp() / "hs.dat");
    EXPECT_EQ(handBack.rfind("Part;;Tessa Default;" + designation, 0), 0u) << handBack;
    EXPECT_EQ(Scratch::read(held.list).rfind("00000042\r\n00000042L;000;", 0), 0u);
    EXPECT_TRUE(waitUntil([] { return escapes("down") == 1; }));
    EXPECT_EQ(escapes("up"), 0u);
}

// Held for 10 seconds the fetch gives up: its message, then the program ends as cancelled and
// the waiting macro is woken all the same.
TEST(PaperellaProgram, ListHeldTooLongEndsAsCancelled) {
    Session session({kPaperella});
    ASSERT_TRUE(session.startCatia());
    HeldList held(session, "10");
    auto tool = session.startTool("Paperella", {"Blankora"});
    desktop::WindowHandle box = 0;
    ASSERT_TRUE(waitUntil([&] { return (box = messageBoxOf(tool->pid())) != 0; }, 15s));
    EXPECT_TRUE(held.holder->running());
    ASSERT_TRUE(answerMessageBox(box));
    EXPECT_EQ(tool->wait(10s), 0);
    EXPECT_EQ(Scratch::read(session.scratch().temp() / "hs.dat"), "abbruch\r\n");
    EXPECT_EQ(ReadRegString(paperella::kPaperellaKey, "sDocumentType", ""), "abbruch");
    EXPECT_TRUE(waitUntil([] { return escapes("down") == 4; }));
    EXPECT_EQ(escapes("up"), 3u);
    EXPECT_EQ(Scratch::read(held.list), "00000041\r\n");
}
