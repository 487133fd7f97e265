// Archivon_slave's dialog in real windows: in this test program for releasing and unreleasing the
// selected documents' files, and as the release macro starts it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "archivon_form.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "testing/display.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_form.h"
#include "testing/window_check.h"

using namespace tool_session;
using namespace std::chrono_literals;
using testing_support::ModalAnswers;
using testing_support::Scratch;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kArchivon{ARCHIVON_SLAVE_PROGRAM, "", ""};
const char* const kKey = "Tessa\\Archivon";

mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// Three documents: one writable, loaded with write access; two released, loaded without.
struct Documents {
    explicit Documents(const Session& session)
        : a(session.scratch().write("P1/a.CATPart", "a")),
          b(session.scratch().write("P1/b.CATPart", "b")),
          c(session.scratch().write("P1/c.CATPart", "c")) {
        ::chmod(a.c_str(), 0644);
        ::chmod(b.c_str(), 0444);
        ::chmod(c.c_str(), 0444);
        list = "a.CATPart;saved;none;yes;" + a.string() + "\r\n" + "b.CATPart;saved;none;no;" +
               b.string() + "\r\n" + "c.CATPart;modified;none;no;" + c.string() + "\r\n";
        session.scratch().write("temp/hs.dat", list);
    }
    std::filesystem::path a, b, c;
    std::string list;
};

// The file system, except that no file's write protection can be changed.
class LockedFiles : public archivon::FilePermissions {
public:
    bool setReadOnly(const std::string& path, bool, std::string* error) override {
        *error = path + ": Operation not permitted";
        return false;
    }
};

struct LockedForm : archivon::OptionFormTB {
    explicit LockedForm(const QStringList& arguments)
        : OptionFormTB(arguments, std::make_shared<LockedFiles>()) {}
};

QString state(const archivon::OptionFormTB& form, int row) {
    return form.documents->index(row, archivon::OptionFormTB::kIconColumn).data().toString();
}

void selectRows(QTableView* grid, int first, int last) {
    auto* model = grid->model();
    grid->selectionModel()->select(
        QItemSelection(model->index(first, 0), model->index(last, model->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
}

}  // namespace

TEST(ArchivonForm, ReleaseAndUnreleaseTheSelectedRows) {
    Session session({});
    Documents documents(session);
    ToolFormUnderTest<archivon::OptionFormTB> open(session, {"Archivon"});
    ModalAnswers answers;  // once the application runs, whose timer answers the messages
    EXPECT_EQ(open->windowTitle(), "Archivon");
    EXPECT_FALSE(open.apply()->isVisible());
    ASSERT_NE(open.button("CloseBtn"), nullptr);
    EXPECT_EQ(state(*open, 0), "yes-yes");
    EXPECT_EQ(state(*open, 1), "no-no");

    selectRows(open->StringGrid1, 1, 2);
    QTest::mouseClick(open->UnReleaseBtn, Qt::LeftButton);
    EXPECT_EQ(modeOf(documents.b) & 0200, 0200u);
    EXPECT_EQ(modeOf(documents.c) & 0200, 0200u);
    EXPECT_EQ(state(*open, 1), "no-yes");
    EXPECT_EQ(state(*open, 2), "no-yes");
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].title, "Tessa");
    EXPECT_EQ(answers.messages[0].text.toStdString(), archivon::kReloadMessage);
    QTest::mouseClick(open->UnReleaseBtn, Qt::LeftButton);  // nothing new to reload
    EXPECT_EQ(answers.messages.size(), 1u);

    open->StringGrid1->selectAll();
    open->ReleaseItem->trigger();
    for (const auto& file : {documents.a, documents.b, documents.c})
        EXPECT_EQ(modeOf(file) & 0222, 0u) << file;
    EXPECT_EQ(state(*open, 0), "yes-no");
    EXPECT_EQ(answers.messages.size(), 1u);

    QTest::mouseClick(open.button("CloseBtn"), Qt::LeftButton);
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_EQ(Scratch::read(session.scratch().temp() / "hs.dat"), documents.list);
    EXPECT_TRUE(stored(kKey, "Top"));
    EXPECT_TRUE(stored(kKey, "Height"));
}

// Files whose protection cannot be changed are named in one message, and their rows keep showing
// what the files are.
TEST(ArchivonForm, FailedChangesAreNamedAndShownAsTheyAre) {
    Session session({});
    Documents documents(session);
    ToolFormUnderTest<LockedForm> open(session, {"Archivon"});
    ModalAnswers answers;
    open->StringGrid1->selectAll();
    QTest::mouseClick(open->UnReleaseBtn, Qt::LeftButton);
    EXPECT_EQ(state(*open, 1), "no-no");
    EXPECT_EQ(state(*open, 2), "no-no");
    EXPECT_EQ(modeOf(documents.b), 0444u);
    ASSERT_EQ(answers.messages.size(), 1u);
    const QString text = answers.messages[0].text;
    for (const auto& file : {documents.a, documents.b, documents.c})
        EXPECT_TRUE(text.contains(QString::fromStdString(file.string()))) << text.toStdString();
}

// As the release macro starts it: closed by Escape it keeps its place; without the launcher it
// ends at once and writes nothing.
TEST(ArchivonSession, EscapeClosesAndNoLauncherEndsAtOnce) {
    Session session({kArchivon});
    Documents documents(session);
    ASSERT_TRUE(session.startLauncher());
    auto tool = session.startTool("Archivon_slave", {"Archivon"});
    const auto dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(activateAndWait(dialog));
    platform::desktop::postKey(dialog, kEscape);
    ASSERT_EQ(tool->wait(10s), 0);
    EXPECT_TRUE(stored(kKey, "Left"));

    resetProductRoot("");
    session.stopLauncher();
    auto alone = session.startTool("Archivon_slave", {"Archivon"});
    ASSERT_EQ(alone->wait(10s), 0);
    EXPECT_FALSE(stored(kKey, "Left"));
    EXPECT_FALSE(stored("Tessa", "UserAbbort"));
    EXPECT_FALSE(stored("Tessa", "UserAbort"));
    EXPECT_EQ(Scratch::read(session.scratch().temp() / "hs.dat"), documents.list);
    EXPECT_EQ(modeOf(documents.b), 0444u);
}

// A long user name shows whole: the owner column is as wide as its texts need.
TEST(ArchivonForm, LongOwnersShowWhole) {
    Session session({});
    const std::string a = session.scratch().write("P1/a.CATPart", "a").string();
    session.scratch().write("temp/hs.dat",
                            "a.CATPart;saved;Maximilian.Schwarzenberger;yes;" + a + "\r\n");
    ToolFormUnderTest<archivon::OptionFormTB> open(session, {"Archivon"});
    EXPECT_EQ(testing_support::clippedTexts(&*open), std::vector<std::string>{});
}

// The window walk: the dialog with a list as the release macro writes it, and each of its
// messages.
TEST(Walk, ArchivonWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    {
        // The list that cannot be read, said once the dialog stands.
        auto missing = testing_support::answerNextMessage("OK");
        ToolFormUnderTest<archivon::OptionFormTB> open(session, {"Archivon"});
        ASSERT_TRUE(testing_support::waitUntil([&] { return missing->shown; }));
    }
    std::string list;
    const char* const names[] = {"1234L+001+SHAFT+230101.CATPart",
                                 "1234L+001+GEARBOX HOUSING LEFT+230101.CATProduct",
                                 "1235L+002+BEARING SEAT+230101.CATDrawing", "Part7.CATPart"};
    std::vector<std::filesystem::path> files;
    for (const char* name : names) {
        files.push_back(session.scratch().write("P1/" + std::string(name), "x"));
        ::chmod(files.back().c_str(), files.size() % 2 ? 0644 : 0444);
        list += std::string(name) + ";saved;" +
                (files.size() == 2 ? "Maximilian.Schwarzenberger" : "none") + ";" +
                (files.size() % 2 ? "yes" : "no") + ";" + files.back().string() + "\r\n";
    }
    list += "1236L+001+COVER+230101.CATPart;saved;none;yes;/gone/cover.CATPart\r\n";
    session.scratch().write("temp/hs.dat", list);
    {
        // Files whose protection cannot be changed.
        ToolFormUnderTest<LockedForm> open(session, {"Archivon"});
        ModalAnswers answers;
        open->StringGrid1->selectAll();
        QTest::mouseClick(open->UnReleaseBtn, Qt::LeftButton);
        ASSERT_EQ(answers.messages.size(), 1u);
    }
    // Unreleased documents that CATIA must load again.
    ToolFormUnderTest<archivon::OptionFormTB> open(session, {"Archivon"});
    ModalAnswers answers;
    selectRows(open->StringGrid1, 1, 1);
    QTest::mouseClick(open->UnReleaseBtn, Qt::LeftButton);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text.toStdString(), archivon::kReloadMessage);
}
