/*
 * Drives the launcher's help, group name, settings and button editor dialogs as real widgets, by
 * mouse, keys, paste or direct calls of their handlers, and checks the fields, the messages and
 * the files they leave behind. Fixture gives each test its own folders and collects messages in a
 * list; a test that clears the message hook gets real message boxes and needs an answer arranged
 * beforehand. Tests that edit buttons load a group first, since the dialogs work on the shared
 * ButtonGroups object. The status server runs in the same thread, so waiting for it has to keep
 * the event loop going.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <filesystem>

#include "launcher/group_file.h"
#include "launcher/ini_file.h"
#include "launcher_ui/form_group_name.h"
#include "launcher_ui/form_help.h"
#include "launcher_ui/form_set_button.h"
#include "launcher_ui/form_settings.h"
#include "myfunctions/key_rule_field.h"
#include "platform/desktop.h"
#include "testing/message_check.h"
#include "testing/one_line_fields.h"
#include "testing/scratch.h"
#include "testing/user_input.h"
#include "testing/wait.h"
#include "testing/window_check.h"

using namespace launcher_ui;
using launcher::ButtonGroups;
using launcher::GroupFolders;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// The harness's application: its helpers (the modal answers) use the same one.
QApplication& app() {
    return testing_support::testApplication();
}

// Folders, hooks and collected messages for one test. The hooks capture this, so a fixture must
// stay where it was built and outlive the forms that call them.
struct Fixture {
    Fixture() {
        // Qt needs its application before the first widget, so tests create the fixture ahead of
        // their forms.
        app();
        fs::create_directories(folders.user);
        fs::create_directories(folders.data);
        hooks.message = [this](launcher::MessageKind, const QString& title, const QString& text) {
            messages.push_back(title + ": " + text);
        };
        hooks.openWithShell = [this](const QString& file) { opened.push_back(file); };
        // A fixed bar makes dialog positions computable: its middle is at x = 100 + 212 and its
        // lower edge at y = 50 + 70.
        hooks.barGeometry = [] { return QRect(100, 50, 425, 70); };
    }
    // Writes a group straight into the user folder, so it has to run before BuildList for the list
    // to show it. The ASSERT leaves only this helper on failure; the test itself goes on.
    void userGroup(const std::string& name, launcher::ButtonRecords records = {}) {
        ASSERT_TRUE(launcher::WriteGroupFile(folders.user / (name + ".grp"), records));
    }
    // The group list of the folders, with its first group loaded.
    void loadFirstGroup(ButtonGroups& groups) {
        groups.BuildList(0);
        ASSERT_TRUE(groups.LoadBtns());
    }
    // Declared before folders, whose initialiser calls scratch.path(): members are built in the
    // order of their declaration.
    Scratch scratch;
    GroupFolders folders{scratch.path("user/Tessa"), scratch.path("prog/Data"),
                         scratch.path("prog")};
    FormHooks hooks;
    std::vector<QString> messages;
    std::vector<QString> opened;
};

}  // namespace

// Takes a text file through reading, unlocking, editing and saving, and checks that the code page
// and the line ends survive the round trip.
TEST(FormHelp, ShowsReadOnlyAndSavesAfterTheLogoDoubleClick) {
    Fixture f;
    // FC and F6 are ü and ö in code page 1252 and not valid UTF-8 here, so the viewer has to fall
    // back to that code page. The literal is split because the c of "cke" is a hex digit and would
    // be read as part of the escape.
    const fs::path file = f.scratch.write("h.txt",
                                          "Schlitze f\xFCr Bl\xF6"
                                          "cke\r\nZeile 2\r\n");
    TFormHelp help(f.hooks);
    help.Path = QString::fromStdString(file.string());
    help.show();
    QApplication::processEvents();
    EXPECT_EQ(help.Memo1->toPlainText(), QString::fromUtf8("Schlitze für Blöcke\nZeile 2\n"));
    EXPECT_TRUE(help.Memo1->isReadOnly());
    EXPECT_FALSE(help.SaveBtn->isVisible());
    // The dialog is centred under the bar: 425 / 2 = 212 rounded down, less 225 for half the
    // dialog, gives x = 87; ten pixels below the bar gives y = 130.
    EXPECT_EQ(help.pos(), QPoint(100 + 212 - 225, 50 + 70 + 10));

    // Until this double click the text is locked and the save button hidden; both change together.
    QTest::mouseDClick(help.Logo, Qt::LeftButton);
    EXPECT_TRUE(help.SaveBtn->isVisible());
    EXPECT_FALSE(help.Memo1->isReadOnly());
    help.Memo1->setPlainText(QString::fromUtf8("Größe\nneu"));
    QTest::mouseClick(help.SaveBtn, Qt::LeftButton);
    // Saved as it was read: ö is F6 and ß is DF, one byte each, and the memo's single newline is
    // CR LF again. No line end is added after the last line.
    EXPECT_EQ(Scratch::read(file),
              "Gr\xF6\xDF"
              "e\r\nneu");
    EXPECT_TRUE(f.messages.empty());
    QTest::mouseClick(help.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
}

// Abbruch is the dialog's result: 1 unless a name was accepted, 0 after a successful Apply.
// Callers can read it once the dialog has closed.
TEST(FormGroupName, RefusesBadNamesAndKeepsTheDialogOpen) {
    Fixture f;
    f.userGroup("Basic");
    ButtonGroups groups(f.folders);
    groups.BuildList(0);
    TFormGroupName dialog(groups, f.hooks);
    dialog.show();
    QApplication::processEvents();
    // One name for each refusal: "basic" differs from the existing "Basic" only in case, "a/b"
    // holds a forbidden character, and the last is nothing but blanks.
    for (const char* bad : {"basic", "a/b", "   "}) {
        dialog.Edit1->setText(QString::fromUtf8(bad));
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << bad;
        EXPECT_EQ(dialog.Abbruch, 1);
    }
    ASSERT_EQ(f.messages.size(), 3u);
    EXPECT_EQ(f.messages[0], "Error: Name already exists.");
    EXPECT_EQ(f.messages[1],
              "Error: Group name contains forbidden characters. Please use only numbers and "
              "letters.");
    EXPECT_EQ(f.messages[2], "Error: Please enter a valid name.");
    // Blanks around a name are no reason to refuse it, unlike the name made only of blanks above.
    dialog.Edit1->setText(" Neu ");
    QTest::mouseClick(dialog.ApplyBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.Abbruch, 0);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    QApplication::processEvents();
    // Showing the dialog sets the result back to 1. Otherwise the 0 of the accepted name would
    // still stand after the Cancel below, and a cancelled dialog would look applied.
    EXPECT_EQ(dialog.Abbruch, 1);
    QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.Abbruch, 1);
}

// A refusal as the user sees it: the program's own message box, its texts whole.
TEST(FormGroupName, ItsMessageShowsWhole) {
    Fixture f;
    // Without the hook, ShowMessage opens its real box.
    f.hooks.message = nullptr;
    ButtonGroups groups(f.folders);
    groups.BuildList(0);
    TFormGroupName dialog(groups, f.hooks);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.Edit1->setText("a/b");
    // Arranged before the key press, because the box runs its own event loop inside keyClick: code
    // after that line cannot run until somebody has answered it.
    auto seen = testing_support::lookAtAndAnswerNextMessage();
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Error");
    EXPECT_TRUE(dialog.isVisible());
}

// Every field of the launcher's dialogs holds one line, whatever is pasted; the port takes digits
// only, so that its line of Client.ini holds a number and nothing more.
TEST(LauncherFields, EveryFieldOfTheDialogsHoldsOneLine) {
    Fixture f;
    f.userGroup("G");
    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);
    TFormGroupName name(groups, f.hooks);
    TFormSettings settings(groups, f.folders.data / "Client.ini", f.hooks);
    settings.CBServer->setChecked(true);  // the port and host fields take text while ticked
    TFormSetButton editor(groups, f.folders.program, f.hooks, {});
    std::vector<QString> walked;
    for (QDialog* dialog : {static_cast<QDialog*>(&name), static_cast<QDialog*>(&settings),
                            static_cast<QDialog*>(&editor)}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The helper returns the names of the fields it tried. EditPort is named apart because it
        // keeps digits only, so the general expectation for text does not fit it.
        for (const QString& field :
             testing_support::expectFieldsHoldOneLine(dialog, {"EditPort"}, QChar(';')))
            walked.push_back(field);
        dialog->hide();
    }
    // The exact list guards the walk itself: one field of the name dialog, two of the settings and
    // four of the editor. A field that the walk passes over, or a new one, makes the comparison
    // fail.
    EXPECT_EQ(walked, (std::vector<QString>{"Edit1", "EditPort", "EditHost", "EToolPath",
                                            "EIconPath", "EHelpPath", "EHint"}));
}

// What the user pasted reaches the files as one line: the group name as the group's file
// name and a line of the order file, the port as a number in Client.ini, the tool path without
// its line break.
TEST(LauncherFields, PastedGroupNamePortAndToolPathReachTheFilesAsOneLine) {
    Fixture f;
    f.userGroup("G");
    const fs::path macro = f.scratch.write("prog/Tools/Slot_Mark.CATScript", "x");
    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);

    TFormGroupName name(groups, f.hooks);
    name.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&name));
    // The tab and the line break vanish and the letters close up, so "A\tB\nC" becomes "ABC".
    ASSERT_TRUE(testing_support::pasteWithCtrlV(name.Edit1, "A\tB\nC"));
    QTest::mouseClick(name.ApplyBtn, Qt::LeftButton);
    EXPECT_EQ(name.Abbruch, 0);
    // AddGroup also makes the new group the current one: the button edited at the end of this test
    // is stored in ABC.grp, not in G.grp.
    ASSERT_TRUE(groups.AddGroup(name.Edit1->text().toStdString()));
    ASSERT_TRUE(groups.WriteOrderFile());
    EXPECT_EQ(Scratch::read(f.folders.user / "CBGroupList.dat"), "G\r\nABC\r\n");
    EXPECT_TRUE(fs::is_regular_file(f.folders.user / "ABC.grp"));

    const fs::path ini = f.folders.data / "Client.ini";
    TFormSettings settings(groups, ini, f.hooks);
    settings.CBServer->setChecked(true);
    // Only digits survive the paste. "55;11" gives 5511, and in the second text 5000 and the 1
    // behind "TalkToServer=" join to 50001, so the pasted text cannot add a line of its own to the
    // file.
    for (const auto& [pasted, port] : {std::pair<const char*, const char*>{"55;11\n", "5511"},
                                       {"5000\nTalkToServer=1", "50001"}}) {
        SCOPED_TRACE(pasted);
        settings.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
        // The dialog is the same in both rounds, so the second would otherwise start with 5511 in
        // the field.
        settings.EditPort->clear();
        ASSERT_TRUE(testing_support::pasteWithCtrlV(settings.EditPort, pasted));
        ASSERT_TRUE(settings.CloseBtnClick());
        // The whole file is compared, so an extra line would show. The host was not set here and
        // is written as Localhost.
        EXPECT_EQ(Scratch::read(ini), std::string("[Server]\r\nPort=") + port +
                                          "\r\nHost=Localhost\r\nTalkToServer=1\r\n");
    }

    TFormSetButton editor(groups, f.folders.program, f.hooks, {});
    editor.editButton(3);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The path ends in CR LF, as when a whole line is copied. With the line end still attached the
    // file would not be found and Apply would refuse.
    ASSERT_TRUE(testing_support::pasteWithCtrlV(editor.EToolPath,
                                                QString::fromStdString(macro.string()) + "\r\n"));
    EXPECT_TRUE(editor.ApplyBtnClick());
    EXPECT_TRUE(f.messages.empty()) << f.messages.front().toStdString();
    std::vector<std::string> lines;
    ASSERT_TRUE(launcher::ReadTextLines(f.folders.user / "ABC.grp", lines));
    // The line count is unchanged by the paste; an extra line would shift the entries of all later
    // buttons. Index 12 is the tool path of button 3.
    ASSERT_EQ(lines.size(), 120u);
    EXPECT_EQ(lines[12], "<RelPath>Tools/Slot_Mark.CATScript");
}

namespace {

// A toolbar-server peer in this thread's event loop: answers every line with `answer`.
struct ServerPeer {
    explicit ServerPeer(QByteArray answer) {
        // No port is given, so the system picks a free one, which port() reports. Tests running
        // side by side do not collide.
        server.listen(QHostAddress::LocalHost);
        // The answer is captured by value, since the constructor's parameter is gone when a
        // connection arrives. Capturing this means that the peer must not be moved.
        QObject::connect(&server, &QTcpServer::newConnection, [this, answer] {
            QTcpSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, [this, s, answer] {
                // TCP may deliver a line in pieces, and readyRead comes for each. Nothing is taken
                // until the line end is there, so lines holds whole lines only.
                if (!s->canReadLine()) return;
                lines.push_back(QString::fromUtf8(s->readLine()));
                s->write(answer);
                // Closes after the pending answer has been written, so each connection carries one
                // line and one answer.
                s->disconnectFromHost();
            });
        });
    }
    QString port() const { return QString::number(server.serverPort()); }
    QTcpServer server;
    std::vector<QString> lines;
};

}  // namespace

// Follows the settings from Client.ini into the fields and back, and proves by a single later
// message that neither reading a ticked setting nor an unticked status contacts the server.
TEST(FormSettings, ClientIniStartTickedSendsNothingAndApplyStoresLocalhost) {
    Fixture f;
    const fs::path ini = f.folders.data / "Client.ini";
    ServerPeer peer("OK\r\n");
    f.scratch.write("prog/Data/Client.ini", "[Server]\r\nPort=" + peer.port().toStdString() +
                                                "\r\nHost=127.0.0.1\r\n"
                                                "TalkToServer=1\r\n");
    ButtonGroups groups(f.folders);
    TFormSettings settings(groups, ini, f.hooks);
    settings.CancelBtnClick();  // how the launcher reads its server settings at start
    EXPECT_TRUE(settings.CBServer->isChecked());
    EXPECT_TRUE(settings.EditPort->isEnabled());
    EXPECT_EQ(settings.EditHost->text(), "127.0.0.1");

    settings.EditHost->clear();
    // The digits rule applies to typed and pasted text. Text set by code passes it, and "abc" is
    // stored as it stands below.
    settings.EditPort->setText("abc");
    settings.CBServer->setChecked(false);
    EXPECT_FALSE(settings.EditHost->isEnabled());
    // Storing fills the empty host with Localhost, in the field as well as in the file, although
    // the field is disabled by now.
    ASSERT_TRUE(settings.CloseBtnClick());
    EXPECT_EQ(settings.EditHost->text(), "Localhost");
    const launcher::ClientSettings stored = launcher::ReadClientIni(ini);
    EXPECT_EQ(stored.Host, "Localhost");
    EXPECT_EQ(stored.Port, "abc");
    EXPECT_FALSE(stored.TalkToServer);

    // Unticked: no connection, and the labels show "-".
    settings.ConnectToServer(" started tool: X");
    EXPECT_EQ(settings.Serverantwort->text(), "-");
    EXPECT_EQ(settings.PID->text(), "-");

    // Ticked again, one status line goes out: it is the only line the server ever got, so
    // neither the ticked start nor the unticked status sent anything.
    settings.EditHost->setText("127.0.0.1");
    settings.EditPort->setText(peer.port());
    settings.CBServer->setChecked(true);
    // The spy is connected before the message goes out, so the answer cannot be missed. Its wait()
    // runs the event loop, which both ends of the connection need, as they share this thread.
    QSignalSpy answered(&settings, &TFormSettings::serverAnswered);
    settings.ConnectToServer("sentinel");
    ASSERT_TRUE(answered.wait(5000));
    ASSERT_EQ(peer.lines.size(), 1u);
    EXPECT_TRUE(peer.lines[0].endsWith(";sentinel\r\n")) << peer.lines[0].toStdString();
}

// The ticking itself sends the first message here, with no call of ConnectToServer, and it uses
// the fields as they stand. The second half repeats the exchange with the server gone.
TEST(FormSettings, TickingWithTheMouseSendsToolbarStartedAndShowsThePlainReply) {
    Fixture f;
    ServerPeer peer("<b>Hello</b> from server\r\n");
    ButtonGroups groups(f.folders);
    TFormSettings settings(groups, f.folders.data / "Client.ini", f.hooks);
    settings.show();
    QApplication::processEvents();
    settings.EditPort->setText(peer.port());  // edited, not yet applied: already used
    QSignalSpy answered(&settings, &TFormSettings::serverAnswered);
    // A check box reacts only on its box and label, not on the empty space to the right. Half the
    // width less 8, taken from the centre, lands about 8 pixels from the left edge, on the box.
    QTest::mouseClick(
        settings.CBServer, Qt::LeftButton, {},
        settings.CBServer->rect().center() - QPoint(settings.CBServer->width() / 2 - 8, 0));
    ASSERT_TRUE(settings.CBServer->isChecked());
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_TRUE(answered.at(0).at(0).toBool());
    ASSERT_EQ(peer.lines.size(), 1u);
    EXPECT_TRUE(peer.lines[0].endsWith(";Toolbar started\r\n")) << peer.lines[0].toStdString();
    EXPECT_TRUE(
        peer.lines[0].contains(";PID" + QString::number(QCoreApplication::applicationPid())));
    // The tags appear as written because the label is set to plain text, so a server's reply
    // cannot format the dialog. The line end of the reply is gone.
    EXPECT_EQ(settings.Serverantwort->text(), "<b>Hello</b> from server");
    EXPECT_EQ(settings.Serverantwort->textFormat(), Qt::PlainText);
    EXPECT_NE(settings.PID->text(), "-");

    // No server on the port: the failure in red, the launcher goes on.
    peer.server.close();
    settings.ConnectToServer("Toolbar renewed");
    ASSERT_TRUE(answered.wait(5000));
    // The spy keeps all signals since its creation: entry 0 is the successful exchange, entry 1
    // this failure. The first argument tells success.
    EXPECT_FALSE(answered.at(1).at(0).toBool());
    EXPECT_EQ(settings.Serverantwort->text(), "Connection failure - please check server!");
    EXPECT_TRUE(settings.Serverantwort->styleSheet().contains("255, 0, 0"));
    // On its one line, whole.
    EXPECT_LE(
        settings.Serverantwort->fontMetrics().horizontalAdvance(settings.Serverantwort->text()),
        settings.Serverantwort->contentsRect().width());
    testing_support::expectShownWhole(&settings);
}

// Deploying puts the group file into the data folder and locks the group; checking out brings it
// back to the user folder and unlocks it. The two buttons are enabled in turn, by where the group
// is.
TEST(FormSettings, DeployAndCheckOutSwitchTheLockAndClose) {
    Fixture f;
    f.userGroup("Team");
    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);
    TFormSettings settings(groups, f.folders.data / "Client.ini", f.hooks);
    QSignalSpy lockChanged(&settings, &TFormSettings::groupLockChanged);
    settings.show();
    QApplication::processEvents();
    EXPECT_TRUE(settings.DeployGrpBtn->isEnabled());
    EXPECT_FALSE(settings.UnDeployGrpBtn->isEnabled());
    QTest::mouseClick(settings.DeployGrpBtn, Qt::LeftButton);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(lockChanged.count(), 1);
    EXPECT_TRUE(groups.showLockSign());
    EXPECT_TRUE(fs::exists(f.folders.data / "Team.grp"));

    // Deploying closed the dialog, so it is shown again, now with the buttons swapped.
    settings.show();
    QApplication::processEvents();
    EXPECT_FALSE(settings.DeployGrpBtn->isEnabled());
    EXPECT_TRUE(settings.UnDeployGrpBtn->isEnabled());
    QTest::mouseClick(settings.UnDeployGrpBtn, Qt::LeftButton);
    EXPECT_FALSE(groups.showLockSign());
    EXPECT_TRUE(fs::exists(f.folders.user / "Team.grp"));
    EXPECT_TRUE(f.messages.empty());

    // No file can be opened under this name, so the failure is reported through the hook like the
    // others.
    settings.EditSettingsPath->setText("-");
    settings.OpenInIFileBtnClick();
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0], "Tessa: Could not open external settings file!!");
}

// Apply checks the tool first and then the help document, and stores nothing until both pass. A
// refusal leaves the editor open; success closes it and emits buttonApplied.
TEST(FormSetButton, ApplyChecksAndStoresCollapsedPaths) {
    Fixture f;
    f.userGroup("G");
    f.scratch.write("prog/Tools/Slot_Mark.CATScript", "x");
    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);
    TFormSetButton editor(groups, f.folders.program, f.hooks, {});
    editor.editButton(8);
    editor.show();
    QApplication::processEvents();

    // Nothing and a missing path on drive c are refused; the editor stays open.
    for (const char* bad : {"", "c:\\missing\\x.CATScript"}) {
        editor.EToolPath->setText(bad);
        EXPECT_FALSE(editor.ApplyBtnClick()) << bad;
        EXPECT_TRUE(editor.isVisible());
    }
    ASSERT_EQ(f.messages.size(), 2u);
    EXPECT_EQ(f.messages[0], "Tessa: Linked tool, document or folder does not exist.");

    editor.EToolPath->setText(
        QString::fromStdString((f.folders.program / "Tools/Slot_Mark.CATScript").string()));
    // The tool is valid by now, so the check gets as far as the help document. An empty help field
    // is fine, as the next Apply shows.
    editor.EHelpPath->setText("/nowhere/help.txt");
    EXPECT_FALSE(editor.ApplyBtnClick());
    EXPECT_EQ(f.messages.back(), "Tessa: Help document does not exist.");
    editor.EHelpPath->clear();
    editor.EHint->setText("Slot Mark");
    QSignalSpy applied(&editor, &TFormSetButton::buttonApplied);
    EXPECT_TRUE(editor.ApplyBtnClick());
    EXPECT_FALSE(editor.isVisible());
    ASSERT_EQ(applied.count(), 1);
    // The signal carries the button's number counted from 1, while the records count from 0:
    // button 8 is record 7, and button 9 below is record 8.
    EXPECT_EQ(applied.at(0).at(0).toInt(), 8);

    launcher::ButtonRecords saved;
    ASSERT_TRUE(launcher::ReadGroupFile(f.folders.user / "G.grp", saved));
    // A path inside the program folder is stored relative to it, with <RelPath> in place of the
    // folder.
    EXPECT_EQ(saved[7].ToolPath, "<RelPath>Tools/Slot_Mark.CATScript");
    EXPECT_EQ(saved[7].HintText, "Slot Mark");

    // A CATIA command needs no file, in either case.
    editor.editButton(9);
    editor.EToolPath->setText("C:Plane");
    EXPECT_TRUE(editor.ApplyBtnClick());
    EXPECT_EQ(groups.records()[8].ToolPath, "C:Plane");
}

// Choosing a macro fills the other fields from the files beside it, and a typed command fills them
// after a delay. The test checks where each proposal comes from and which texts give way to it.
TEST(FormSetButton, ChoosersAndProposals) {
    Fixture f;
    f.userGroup("G");
    const fs::path macro = f.scratch.write("prog/Tools/Slot_Mark.CATScript", "x");
    // A text and a PDF lie beside the macro; the PDF is the one proposed as help below.
    f.scratch.write("prog/Tools/Slot_Mark.txt", "x");
    f.scratch.write("prog/Tools/Slot_Mark.pdf", "x");
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.setPixelColor(0, 15, Qt::white);  // the background: becomes the button face
    ASSERT_TRUE(red.save(
        QString::fromStdString((f.folders.program / "Tools/Slot_Mark.bmp").string()), "BMP"));
    const fs::path catia = f.scratch.path("catia");
    // Two bytes are no readable picture, but the proposal below needs only the file to be there.
    f.scratch.write("catia/resources/graphic/icons/normal/I_Line.bmp", "BM");

    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);
    SetButtonHooks chooser;
    QString askedFolder;
    chooser.chooseFile = [&](const QString& folder, const QString&, const QString&) {
        askedFolder = folder;
        return QString::fromStdString(macro.string());
    };
    // The icons are found from the program's path: catia/code/bin/cnext leads to catia/resources.
    chooser.catiaProgramPath = [&] { return (catia / "code/bin/cnext").string(); };
    TFormSetButton editor(groups, f.folders.program, f.hooks, chooser);
    editor.editButton(1);
    editor.show();
    QApplication::processEvents();
    EXPECT_EQ(editor.preview().pixelColor(5, 5).rgb(), qRgb(0xF4, 0xF7, 0xF5));

    QTest::mouseClick(editor.CatiaBtn, Qt::LeftButton);
    EXPECT_EQ(askedFolder.toStdString(), (f.folders.program / "Tools").string());
    // The hint is the file's name without its suffix and with a blank for the underscore.
    EXPECT_EQ(editor.EHint->text(), "Slot Mark");
    EXPECT_EQ(editor.EHelpPath->text().toStdString(),
              (f.folders.program / "Tools/Slot_Mark.pdf").string());
    EXPECT_EQ(editor.EIconPath->text().toStdString(),
              (f.folders.program / "Tools/Slot_Mark.bmp").string());
    EXPECT_EQ(editor.preview().size(), QSize(24, 24));
    // The picture grew from 16 to 24 pixels, so its colours are interpolated and need not be
    // exact; clearly red is enough in the middle, far from the recoloured corner.
    const QColor centre = editor.preview().pixelColor(12, 12);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);

    // Typing a command: one second later the hint and CATIA's picture of it.
    editor.EIconPath->clear();
    editor.EToolPath->setText("c:Line");
    EXPECT_TRUE(editor.IconHint.isActive());
    EXPECT_EQ(editor.IconHint.interval(), 1000);
    // Called directly, so the test need not wait for the second to pass.
    editor.IconHintTimer();
    EXPECT_EQ(editor.EHint->text(), "Line");
    EXPECT_EQ(editor.EIconPath->text().toStdString(),
              (catia / "resources/graphic/icons/normal/I_Line.bmp").string());
    // The earlier "Slot Mark" was the editor's own proposal and gave way to "Line". A text entered
    // otherwise stays, even when the timer runs again.
    editor.EHint->setText("kept");
    editor.EToolPath->setText("C:Line");
    editor.IconHintTimer();
    EXPECT_EQ(editor.EHint->text(), "kept");
}

// Pictures of the forms for a person to look at: <build>/screenshots/launcher_*.png.
TEST(Forms, Screenshots) {
    Fixture f;
    const char* buildDir = std::getenv("TESSA_TEST_BINARY_DIR");
    // Without the variable the pictures go below the working directory; a path must not be built
    // from a null pointer.
    const fs::path folder = fs::path(buildDir ? buildDir : ".") / "screenshots";
    fs::create_directories(folder);
    f.userGroup("G");
    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);

    TFormSettings settings(groups, f.folders.data / "Client.ini", f.hooks);
    settings.show();
    TFormSetButton editor(groups, f.folders.program, f.hooks, {});
    // A path as long as an installation's, not the scratch folder's, whose length depends on the
    // machine's temporary folder.
    editor.EToolPath->setText("/opt/Tessa/Tools/Slot_Mark.CATScript");
    editor.EHint->setText("Slot Mark");
    editor.show();
    const fs::path helpFile =
        f.scratch.write("h.txt", "Slotmark\r\n\r\nPlaces slots on a sheet.\r\n");
    TFormHelp help(f.hooks);
    help.Path = QString::fromStdString(helpFile.string());
    help.setWindowTitle("Slot Mark");
    help.show();
    TFormGroupName name(groups, f.hooks);
    name.show();
    const std::initializer_list<QWidget*> windows{&settings, &editor, &help, &name};
    for (QWidget* widget : windows)
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    for (auto [widget, file] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {&settings, "launcher_settings.png"},
             {&editor, "launcher_set_button.png"},
             {&help, "launcher_help.png"},
             {&name, "launcher_group_name.png"}}) {
        // grab() has the widget paint itself, so the picture is complete even where the four open
        // windows overlap.
        const QImage shot = widget->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString((folder / file).string())));
    }
    // Each alone on the screen, as the user meets it.
    for (QWidget* widget : windows)
        widget->hide();
    for (QWidget* widget : windows) {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        testing_support::expectShownWhole(widget);
        widget->hide();
    }
}

// The forms' colours are Windows colour numbers ($00BBGGRR, red in the low byte): the edits'
// $F5F7F4 is red F4, green F7, blue F5, as painted on the screen.
TEST(Forms, ColoursAreWindowsColourNumbers) {
    Fixture f;
    f.userGroup("G");
    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);
    TFormSetButton editor(groups, f.folders.program, f.hooks, SetButtonHooks{});
    editor.editButton(1);
    editor.show();
    TFormHelp help(f.hooks);
    TFormGroupName name(groups, f.hooks);
    TFormSettings settings(groups, f.folders.data / "Client.ini", f.hooks);
    QApplication::processEvents();
    // A pixel inside an edit, away from its frame and text.
    const auto inside = [](QLineEdit* edit) {
        const QImage shot = edit->grab().toImage();
        // Six pixels from the right edge at half height; the texts start at the left and do not
        // reach there.
        return shot.pixelColor(shot.width() - 6, shot.height() / 2).rgb();
    };
    // Only the first colour can reveal swapped red and blue: F4 F7 F5 would turn into F5 F7 F4,
    // while DB DB DB reads the same both ways. The help, name and settings dialogs are never shown
    // here, so their palettes are compared, not painted pixels.
    const QRgb edits = qRgb(0xF4, 0xF7, 0xF5), forms = qRgb(0xDB, 0xDB, 0xDB);
    struct Case {
        const char* what;
        QRgb shown, expected;
    } cases[] = {
        {"tool path edit", inside(editor.EToolPath), edits},
        {"icon edit", inside(editor.EIconPath), edits},
        {"help edit", inside(editor.EHelpPath), edits},
        {"hint edit", inside(editor.EHint), edits},
        {"empty preview", editor.preview().pixelColor(5, 5).rgb(), edits},
        {"button editor", editor.grab().toImage().pixelColor(2, 2).rgb(), forms},
        {"help viewer", help.palette().color(QPalette::Window).rgb(), forms},
        {"group name dialog", name.palette().color(QPalette::Window).rgb(), forms},
        {"settings dialog", settings.palette().color(QPalette::Window).rgb(), forms},
    };
    // Compared as names such as #f4f7f5, so a failure prints readable colours.
    for (const Case& c : cases)
        EXPECT_EQ(QColor(c.shown).name(), QColor(c.expected).name()) << c.what;
}

// The editor lives on between uses: after Cancel or Apply (clicked with the mouse) it opens again
// with the focus in its first field, so that what the user types goes there.
TEST(FormSetButton, OpensReadyToTypeAfterCancelAndApply) {
    Fixture f;
    f.userGroup("G");
    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);
    TFormSetButton editor(groups, f.folders.program, f.hooks, {});
    // Returns a bool because a gtest ASSERT cannot be used in a lambda that returns a value; the
    // callers assert the result.
    const auto showOnScreen = [&] {
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor)) return false;
        platform::desktop::activate(
            platform::desktop::WindowHandle(editor.windowHandle()->winId()));
        return true;
    };
    for (QPushButton* closer : {editor.CancelBtn, editor.ApplyBtn}) {
        SCOPED_TRACE(closer->text().toStdString());
        editor.editButton(3);
        // A command needs no file, so Apply accepts it and closes the editor just as Cancel does.
        editor.EToolPath->setText("c:Plane");
        ASSERT_TRUE(showOnScreen());
        // A real click gives the focus to the button. The second show, with no editButton in
        // between, must bring it back to the first field.
        ASSERT_TRUE(testing_support::clickWidget(closer));
        ASSERT_TRUE(testing_support::waitUntil([&] { return !editor.isVisible(); }));
        ASSERT_TRUE(showOnScreen());
        // The field that takes the keys once the editor is the active window.
        EXPECT_EQ(editor.focusWidget(), editor.EToolPath);
        editor.hide();
    }
}

// The window walk: each dialog of the launcher's forms as the user meets it, and each of their
// messages in the suite's own message box.
TEST(Walk, LauncherDialogs) {
    app();  // the rule of the walk's screens is put on the application
    TESSA_WALK_ONLY();
    Fixture f;
    // Every message of this test is a real box that blocks until it is closed. The answers object
    // below closes and records them, so it has to live until the end.
    f.hooks.message = nullptr;
    f.userGroup("Team");
    ButtonGroups groups(f.folders);
    f.loadFirstGroup(groups);
    testing_support::ModalAnswers answers;
    const auto shownWhole = [](QWidget* dialog, const std::string& name = {}) {
        dialog->show();
        testing_support::expectShownWhole(dialog, name);
    };

    // The settings with the status client's failure, then its messages.
    ServerPeer peer("unused\r\n");
    // Read before closing, as a server that no longer listens reports port 0.
    const QString port = peer.port();
    peer.server.close();
    TFormSettings settings(groups, f.folders.data / "Client.ini", f.hooks);
    settings.CBServer->setChecked(true);
    settings.EditPort->setText(port);
    settings.EditHost->setText("127.0.0.1");
    QSignalSpy answered(&settings, &TFormSettings::serverAnswered);
    settings.ConnectToServer("Toolbar renewed");
    ASSERT_TRUE(answered.wait(5000));
    shownWhole(&settings, "Settings with a connection failure");
    settings.OpenInIFileBtnClick();
    // The subfolder keeps this folder from being empty, so it can be neither removed nor replaced
    // like a file.
    fs::create_directories(f.folders.data / "Team.grp" / "taken");
    settings.DeployGrpBtnClick();  // the group's name is taken by a folder
    fs::remove_all(f.folders.data);
    settings.show();
    settings.DeployGrpBtnClick();  // no data folder to write to
    TFormSettings unwritable(groups, f.scratch.path("folder"), f.hooks);
    // The form was given this path as its Client.ini. Once a folder stands there, no file can be
    // written under that name.
    fs::create_directories(f.scratch.path("folder"));
    unwritable.CloseBtnClick();
    settings.hide();

    // The button editor with an installation's paths, then its refusals.
    TFormSetButton editor(groups, f.folders.program, f.hooks, {});
    editor.editButton(1);
    editor.EToolPath->setText("/opt/Tessa/Tools/Slot_Mark.CATScript");
    editor.EIconPath->setText("/opt/Tessa/Tools/Slot_Mark.bmp");
    editor.EHelpPath->setText("/opt/Tessa/Tools/Slot_Mark.txt");
    editor.EHint->setText("Slot Mark");
    shownWhole(&editor, "Add-Modify Tool");
    editor.ApplyBtnClick();  // the tool does not exist
    // A command passes the tool check, so this Apply reaches the missing help document.
    editor.EToolPath->setText("c:Plane");
    editor.ApplyBtnClick();  // the help document does not exist
    editor.hide();

    // The help viewer with a tool's help text, and a help text it cannot read or save.
    const fs::path helpFile = f.scratch.write(
        "h.txt", "Slotmark\r\n\r\nPlaces slots on a sheet along the selected edge.\r\n");
    TFormHelp help(f.hooks);
    help.Path = QString::fromStdString(helpFile.string());
    help.setWindowTitle("Slotmark");
    shownWhole(&help);
    help.hide();
    help.Path = QString::fromStdString(f.scratch.path("missing.txt").string());
    help.show();
    // Saving to a path that merely does not exist could create the file. A folder of that name
    // makes the save fail for certain.
    fs::create_directories(f.scratch.path("missing.txt"));
    help.SaveBtnClick();
    help.hide();

    // The group name dialog and its three refusals.
    TFormGroupName name(groups, f.hooks);
    name.Edit1->setText("Machine Elements");
    shownWhole(&name);
    for (const char* bad : {"team", "a/b", "   "}) {
        name.Edit1->setText(bad);
        QTest::keyClick(name.Edit1, Qt::Key_Return);
    }
    name.hide();
    // Four messages from the settings (open, two deploys, store), two from the editor, two from
    // the help viewer and three refused names: 4 + 2 + 2 + 3 = 11.
    EXPECT_EQ(answers.messages.size(), 11u);
}
