// The exchange's windows in this process, driven through their controls, against real servers.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "core/recipients.h"
#include "exchange_fixture.h"
#include "myfunctions/fields.h"
#include "myfunctions/scramble.h"
#include "platform/desktop.h"
#include "testing/message_check.h"
#include "testing/one_line_fields.h"
#include "testing/servers.h"
#include "testing/user_input.h"
#include "testing/window_check.h"
#include "ui/form_email_settings.h"
#include "ui/form_recipient.h"

using namespace exchange_test;
using namespace exchange_ui;
using exchange::MessageKind;
using MyFunctions::GetField;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using test_servers::authorities;
using test_servers::TrustedRoots;
using testing_support::Scratch;
using testing_support::waitUntil;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kList{
    "Erika Muster;erika@partner.de;FTP=false;;;;;Partner AG;",
    "Jörg;joerg@zulieferer.de;FTP=true;ftp.zulieferer.de/in;Anonymous;;21;Zulieferer GmbH",
    "ÖLWERK Nord;nord@oelwerk.de;FTP=false;;;;;Ölwerk",
};

void writeList(const ExchangeFixture& f, const std::vector<std::string>& records) {
    f.scratch.write("user/Tessa/RecipientList.dat", exchange::encodeLines(records));
}

std::string noise(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 7;
    for (char& c : bytes)
        c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    return bytes;
}

}  // namespace

TEST(RecipientWindow, CancelDropsTheWorkingCopyApplyTakesIt) {
    ExchangeFixture f;
    writeList(f, kList);
    WriteRegInteger(f.toolKey(), "LastRecipientAddress", 2);
    auto form = f.open();
    ASSERT_EQ(form->ComboBoxRecipient->count(), 3);
    ASSERT_EQ(form->ComboBoxRecipient->currentIndex(), 2);

    f.onModal = [](QDialog* dialog) {
        auto* editor = static_cast<TFormRecipient*>(dialog);
        editor->AddBtnClick();
        editor->UpBtnClick();
        editor->ListBoxRecipient->setCurrentRow(0);
        editor->RemoveBtnClick();
        editor->CancelBtnClick();
    };
    form->EmpfaengerBtnClick();
    EXPECT_EQ(form->recipients(), kList);
    EXPECT_EQ(form->ComboBoxRecipient->count(), 3);

    // Apply: the names are refilled; the index is lowered to the last entry of a shorter list.
    f.onModal = [](QDialog* dialog) {
        auto* editor = static_cast<TFormRecipient*>(dialog);
        EXPECT_EQ(editor->ListBoxRecipient->currentRow(), 2);  // the combo's recipient
        editor->RemoveBtnClick();
        editor->ListBoxRecipient->setCurrentRow(0);
        QTest::keyClicks(editor->Edit1, " (neu)");
        editor->ApplyBtnClick();
    };
    form->EmpfaengerBtnClick();
    ASSERT_EQ(form->recipients().size(), 2u);
    EXPECT_EQ(form->ComboBoxRecipient->count(), 2);
    EXPECT_EQ(form->ComboBoxRecipient->currentIndex(), 1);
    EXPECT_EQ(form->ComboBoxRecipient->itemText(0), "Erika Muster (neu)");
    EXPECT_EQ(f.modals, (std::vector<std::string>{"TFormRecipient", "TFormRecipient"}));
}

TEST(RecipientWindow, BoxesFollowTheSelectionWithoutRewriting) {
    Scratch scratch;
    std::vector<std::string> records = kList;
    records[0] = MyFunctions::SetField(records[0], exchange::kFtpPassword,
                                       exchange::scrambledPassword("geheim"));
    records[0] = MyFunctions::SetField(records[0], exchange::kFtpFlag, "FTP=true");
    TFormRecipient editor({}, nullptr, records, -1);
    editor.show();
    testing_support::expectShownWhole(&editor);
    // No selection: the boxes are empty and disabled, their labels grey.
    EXPECT_FALSE(editor.Edit1->isEnabled());
    EXPECT_FALSE(editor.CheckBoxFTP->isEnabled());
    EXPECT_FALSE(editor.TryBtn->isEnabled());

    editor.ListBoxRecipient->setCurrentRow(0);
    EXPECT_EQ(editor.Edit6->text(), "geheim");
    EXPECT_EQ(editor.Edit6->echoMode(), QLineEdit::PasswordEchoOnEdit);
    editor.ListBoxRecipient->setCurrentRow(1);
    EXPECT_EQ(editor.Edit6->text(), "");
    EXPECT_EQ(editor.Edit4->text(), "ftp.zulieferer.de/in");
    EXPECT_TRUE(editor.TryBtn->isEnabled());
    editor.ListBoxRecipient->setCurrentRow(2);
    EXPECT_FALSE(editor.Edit4->isEnabled());
    EXPECT_TRUE(editor.Edit4->font().strikeOut());
    EXPECT_EQ(editor.records(), records);  // selecting rewrote nothing

    // Typing: a blank in the address disappears at once, ";" is refused.
    editor.ListBoxRecipient->setCurrentRow(1);
    editor.Edit4->setFocus();
    editor.Edit4->end(false);
    QTest::keyClicks(editor.Edit4, " x");
    EXPECT_EQ(editor.Edit4->text(), "ftp.zulieferer.de/inx");
    QTest::keyClicks(editor.Edit1, ";2");
    EXPECT_EQ(GetField(editor.records()[1], exchange::kName), "Jörg2");
    EXPECT_EQ(GetField(editor.records()[1], exchange::kFtpAddress), "ftp.zulieferer.de/inx");
    EXPECT_EQ(editor.ListBoxRecipient->item(1)->text(), "Jörg2");

    // Search: letters beyond ASCII in any case; Enter searches, a failed search paints the box.
    editor.EditSearch->setText("ölwerk");
    QTest::keyClick(editor.EditSearch, Qt::Key_Return);
    EXPECT_EQ(editor.ListBoxRecipient->currentRow(), 2);
    EXPECT_EQ(editor.Edit1->text(), "ÖLWERK Nord");
    QTest::keyClick(editor.EditSearch, Qt::Key_Return);  // none after it, no wrap
    EXPECT_EQ(boxColor(editor.EditSearch), kSearchFailed);
    QTest::keyClick(editor.EditSearch, Qt::Key_Backspace);
    EXPECT_EQ(boxColor(editor.EditSearch), kNormalBox);
}

// The exchange's windows hold one line in every field, whatever is pasted; the recipients' fields
// never hold the list's ";", the ports digits only. What the user pasted reaches the list file as
// one record of eight fields.
TEST(RecipientWindow, PastedFieldsReachTheListAsOneRecord) {
    ExchangeFixture f;
    writeList(f, kList);
    auto form = f.open();
    std::vector<QString> walked = testing_support::expectFieldsHoldOneLine(form.get());
    TFormEMailSettings* settings = form->settingsForm();
    settings->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    for (const QString& field : testing_support::expectFieldsHoldOneLine(settings, {"EPort"}))
        walked.push_back(field);
    settings->CancelBtnClick();
    f.onModal = [&](QDialog* dialog) {
        auto* editor = static_cast<TFormRecipient*>(dialog);
        editor->show();  // the fixture runs no modal loop of its own
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        editor->ListBoxRecipient->setCurrentRow(1);  // with FTP: every box takes text
        for (const QString& field : testing_support::expectFieldsHoldOneLine(
                 editor, {"Edit8", "Edit1", "Edit2", "Edit4", "Edit5", "Edit6", "Edit7"}))
            walked.push_back(field);
        editor->Edit1->clear();
        EXPECT_TRUE(testing_support::pasteWithCtrlV(editor->Edit1, "Max\r\nMuster; GmbH"));
        editor->Edit7->clear();
        EXPECT_TRUE(testing_support::pasteWithMiddleButton(editor->Edit7, "2;1\n"));
        editor->ApplyBtnClick();
    };
    form->EmpfaengerBtnClick();
    for (const char* field : {"EditSearch", "Edit8", "Edit7", "EPort", "Edit3"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), field), walked.end()) << field;
    std::vector<std::string> expected = kList;
    expected[1] =
        "MaxMuster GmbH;joerg@zulieferer.de;FTP=true;ftp.zulieferer.de/in;Anonymous;;21;"
        "Zulieferer GmbH";
    EXPECT_EQ(form->recipients(), expected);
    form->close();
    const std::vector<std::string> stored =
        exchange::decodeLines(Scratch::read(f.userFolder() / "RecipientList.dat"));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(GetField(stored[1], exchange::kName), "MaxMuster GmbH");
    EXPECT_EQ(MyFunctions::CountChar(';', stored[1]), MyFunctions::CountChar(';', kList[1]));
}

TEST(MailSettingsWindow, CancelTakesTextsBackButKeepsANewLogo) {
    ExchangeFixture f;
    WriteRegString(f.toolKey(), "SMTPServer", "old.example.org");
    auto form = f.open();
    testing_support::expectShownWhole(form.get());
    // Its messages are called "Parcelwing" as well: the window's picture under a name of its own.
    testing_support::saveWindowPicture(form.get(), "window-Parcelwing main window");
    TFormEMailSettings* settings = form->settingsForm();
    settings->show();
    testing_support::expectShownWhole(settings);
    settings->Edit3->setText("new.example.org");
    QImage bitmap(200, 40, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    const fs::path logo = f.scratch.path("logo.bmp");
    ASSERT_TRUE(bitmap.save(QString::fromStdString(logo.string()), "BMP"));
    f.chosenFile = QString::fromStdString(logo.string());
    settings->LoadLogoBtnClick();
    EXPECT_EQ(ReadRegString(f.toolKey(), "LogoPath", ""), logo.string());
    settings->CancelBtnClick();
    EXPECT_EQ(settings->Edit3->text(), "old.example.org");
    EXPECT_FALSE(settings->logo().isNull());

    // "Use SSL" writes its port; the address box feeds the exchange window's own box.
    settings->EPort->setText("465");
    settings->CBSsl->click();
    EXPECT_EQ(settings->EPort->text(), "587");
    settings->CBSsl->click();
    EXPECT_EQ(settings->EPort->text(), "25");
    settings->Edit7->setText("max@acme.example");
    EXPECT_EQ(form->EditEigeneMail->text(), "max@acme.example");
}

// Centred on the exchange window and 40 pixels below its top, at its first showing as at every
// later one: under a window manager too, whose frame comes only once a window shows.
TEST(MailSettingsWindow, OpensFortyPixelsBelowTheExchangeWindowEveryTime) {
    ExchangeFixture f;
    WriteRegInteger(f.toolKey(), "Top", 150);
    WriteRegInteger(f.toolKey(), "Left", 260);
    auto form = f.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Where its first activation put it, as the user sees it before pressing the button.
    ASSERT_TRUE(waitUntil([&] { return form->geometry().topLeft() == QPoint(260, 150); }))
        << form->geometry().top();
    TFormEMailSettings* settings = form->settingsForm();
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE(showing);
        settings->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
        // Where the windows stand on the screen: their client areas, which the frames of the
        // window manager leave alike for both.
        std::optional<platform::desktop::Rect> owner, own;
        auto placed = [&] {
            owner = platform::desktop::windowRect(form->winId());
            own = platform::desktop::windowRect(settings->winId());
            return owner && own && own->top == owner->top + 40 &&
                   own->left == owner->left + (owner->width - own->width) / 2;
        };
        EXPECT_TRUE(waitUntil(placed, std::chrono::seconds(3)))
            << "exchange window at " << (owner ? owner->top : -1) << ", settings at "
            << (own ? own->top : -1);
        settings->CancelBtnClick();
        ASSERT_TRUE(waitUntil([&] { return !settings->isVisible(); }));
    }
}

TEST(MailSettingsWindow, TheTestStopsBeforeConnectingOnBadInput) {
    Scratch servers;
    test_servers::SmtpServer server(servers.path("mail"));
    ASSERT_TRUE(server.ready());
    ExchangeFixture f;
    auto form = f.open();
    TFormEMailSettings* settings = form->settingsForm();
    settings->Edit3->setText("127.0.0.1");
    settings->EPort->setText(QString::number(server.port()));
    for (const char* address : {"max.acme.example", "max@acme"}) {
        f.messages.clear();
        settings->Edit7->setText(address);
        settings->TryBtnClick();
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_EQ(f.messages[0].text, "Sender email address is not valid.");
        EXPECT_EQ(boxColor(settings->Edit7), kAttentionBox);
    }
    f.messages.clear();
    settings->Edit7->setText("max@acme.example");
    settings->Edit3->setText("");
    settings->TryBtnClick();
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].text, "SMTP address is missing!.");
    EXPECT_EQ(boxColor(settings->Edit3), kAttentionBox);

    f.messages.clear();
    settings->Edit3->setText("127.0.0.1");
    settings->TryBtnClick();
    ASSERT_EQ(f.messages.size(), 2u);
    EXPECT_EQ(f.messages[0].text, "Successfully connected to server \"127.0.0.1\".");
    EXPECT_EQ(f.messages[1].text, "Successfully send email to \"max@acme.example\".");
    auto mails = server.waitForMails(1);
    ASSERT_EQ(mails.size(), 1u);  // the bad inputs never reached the server
    EXPECT_EQ(mails[0].subject, "Quillmast - SMTP Server Test");
    EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"max@acme.example"});
}

// A message of the settings window as the user sees it: a real box, its texts whole.
TEST(MailSettingsWindow, ItsMessageShowsWhole) {
    ExchangeFixture f;
    f.hooks.message = nullptr;  // the program's own message box
    auto form = f.open();
    TFormEMailSettings* settings = form->settingsForm();
    settings->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    settings->Edit7->setText("max@acme");
    auto seen = testing_support::lookAtAndAnswerNextMessage();
    QTest::mouseClick(settings->TryBtn, Qt::LeftButton);
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->text, "Sender email address is not valid.");
    EXPECT_EQ(boxColor(settings->Edit7), kAttentionBox);
}

// No keyring in this program: the typed password serves the Send and is stored nowhere.
TEST(ExchangeWindow, SendsWithATypedPasswordThatIsStoredNowhere) {
    ASSERT_TRUE(authorities().trusted);
    TrustedRoots roots(authorities().trusted->certificate);
    Scratch servers;  // before the exchange's: the exchange's settings store is the one in use
    test_servers::SmtpServer server(servers.path("mail"),
                                    {authorities().trusted, "max", "Pass wört 1"});
    ASSERT_TRUE(server.ready());
    ExchangeFixture f;
    f.storeAccount(server.port(), true);
    WriteRegString(f.toolKey(), "SMTPUserName", "max");
    writeList(f, {"Erika;erika@partner.de;FTP=false;;;;;Partner AG"});
    auto form = f.open();
    EXPECT_EQ(form->settingsForm()->EPort->text(), QString::number(server.port()));  // kept
    EXPECT_TRUE(form->settingsForm()->KeyringNote->isVisibleTo(form->settingsForm()));
    form->settingsForm()->Edit5->setText("Pass wört 1");
    form->MemoComment->setPlainText("Grüße aus Köln");
    f.send(*form);
    ASSERT_FALSE(f.messages.empty());
    EXPECT_EQ(f.messages.back().text, "Data and report email has been sent.");
    EXPECT_FALSE(form->SendBtn->isEnabled());
    EXPECT_TRUE(form->ExitBtn->isEnabled());
    EXPECT_FALSE(form->AbbortBtn->isEnabled());
    auto mails = server.waitForMails(2);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(mails[0].body.find("Grüße aus Köln"), std::string::npos);
    EXPECT_EQ(mails[0].login, "max");

    form->CancelBtnClick();  // Exit after the Send keeps the zip
    EXPECT_TRUE(fs::exists(f.scratch.path("out/Bracket_000.zip")));
    EXPECT_TRUE(fs::exists(f.scratch.path("out/Bracket_000.pdf")));
    EXPECT_FALSE(fs::exists(f.exchangeFolder()));
    EXPECT_EQ(ReadRegString(f.toolKey(), "SMTPPassword", "absent"), "absent");
    EXPECT_EQ(Scratch::read(f.scratch.registry()).find("wört"), std::string::npos);
    EXPECT_EQ(ReadRegString(f.toolKey(), "LastSenderAddress", ""), "max@acme.example");
}

TEST(ExchangeWindow, FailedChecksAndConnectionsMarkTheirBoxes) {
    ASSERT_TRUE(authorities().other);
    Scratch servers;
    test_servers::SmtpServer tls(servers.path("tls"), {authorities().trusted, "", ""});
    ASSERT_TRUE(tls.ready());
    TrustedRoots roots(authorities().other->certificate);  // the server's is not trusted
    struct Case {
        const char* name;
        std::function<void(ExchangeFixture&)> prepare;
        const char* title;
        const char* start;
        bool recipientMarked;
        std::vector<std::string> modals;
        std::function<std::vector<QLineEdit*>(TFormEMailSettings*)> marked;
    } cases[] = {
        {"no recipient",
         [](ExchangeFixture& f) { WriteRegInteger(f.toolKey(), "LastRecipientAddress", -1); },
         "Parcelwing",
         "Recipient email address is not valid.",
         true,
         {},
         nullptr},
        {"bad sender",
         [](ExchangeFixture& f) { WriteRegString(f.toolKey(), "SMTPEMailAddress", "max@acme"); },
         "Parcelwing",
         "Sender email address is not valid.",
         false,
         {"TFormEMailSettings"},
         [](TFormEMailSettings* s) { return std::vector<QLineEdit*>{s->Edit7}; }},
        {"untrusted certificate",
         [](ExchangeFixture&) {},
         "SMTP Server Error",
         "Could not connect to smtp server. Please check smtp login data and/or internet "
         "connection (fire wall?). ->",
         false,
         {"TFormEMailSettings"},
         [](TFormEMailSettings* s) {
             return std::vector<QLineEdit*>{s->Edit3, s->Edit4, s->Edit5, s->EPort};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeFixture f;
        f.storeAccount(tls.port(), true);
        writeList(f, {"Erika;erika@partner.de;FTP=false;;;;;Partner AG"});
        c.prepare(f);
        auto form = f.open();
        f.send(*form);
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_EQ(f.messages[0].title, c.title);
        EXPECT_EQ(f.messages[0].text.rfind(c.start, 0), 0u) << f.messages[0].text;
        EXPECT_EQ(boxColor(form->ComboBoxRecipient) == kAttentionBox, c.recipientMarked);
        EXPECT_EQ(f.modals, c.modals);
        if (c.marked) {
            for (QLineEdit* box : c.marked(form->settingsForm()))
                EXPECT_EQ(boxColor(box), kAttentionBox) << box->objectName().toStdString();
        }
        EXPECT_TRUE(form->SendBtn->isEnabled());
        EXPECT_TRUE(form->ExitBtn->isEnabled());
        EXPECT_FALSE(form->Panel2->isVisible());
        form->close();
    }
    EXPECT_TRUE(tls.mails().empty());
}

// Escape keeps the zip, Exit deletes it unless it was sent; the exchange folder goes either way.
TEST(ExchangeWindow, ClosingKeepsOrDeletesTheZip) {
    Scratch servers;
    test_servers::SmtpServer server(servers.path("mail"));
    ASSERT_TRUE(server.ready());
    struct Case {
        const char* name;
        bool sendWorks;
        bool exitButton;
        bool zipKept;
    } cases[] = {
        {"Escape after a failed Send", false, false, true},
        {"Exit after a failed Send", false, true, false},
        {"Exit after the Send", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeFixture f;
        f.storeAccount(c.sendWorks ? server.port() : 1);  // port 1: nobody listens
        writeList(f, {"Erika;erika@partner.de;FTP=false;;;;;Partner AG"});
        auto form = f.open();
        f.send(*form);
        const fs::path zip = f.scratch.path("out/Bracket_000.zip");
        ASSERT_TRUE(fs::exists(zip));
        if (c.exitButton)
            form->ExitBtn->click();
        else
            QTest::keyClick(form->MemoComment, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(fs::exists(zip), c.zipKept);
        EXPECT_FALSE(fs::exists(f.exchangeFolder()));
        EXPECT_TRUE(fs::exists(f.userFolder() / "RecipientList.dat"));
    }
}

TEST(ExchangeWindow, AbbortStopsTheUploadAndACloseWaitsForTheSend) {
    Scratch servers;
    test_servers::SmtpServer mail(servers.path("mail"));
    test_servers::FtpServer ftp(servers.path("ftp"), {"", "", 128 * 1024});
    ASSERT_TRUE(mail.ready() && ftp.ready());
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "closed while sending" : "Abbort");
        ExchangeFixture f;
        f.scratch.write("ex/Scan.bin", noise(2 << 20));
        f.storeAccount(mail.port());
        writeList(f,
                  {"J;j@zu.de;FTP=true;127.0.0.1;Anonymous;;" + std::to_string(ftp.port()) + ";Z"});
        fs::remove(ftp.root() / "Bracket_000.zip");
        auto form = f.open();
        bool finished = false;
        QObject::connect(form.get(), &TForm1::sendFinished, [&] { finished = true; });
        form->SendBtnClick();
        ASSERT_TRUE(waitUntil(
            [&] { return form->ProgressBar1->value() > 0 && form->ProgressBar1->maximum() > 1000; },
            std::chrono::seconds(20)));
        EXPECT_TRUE(form->AbbortBtn->isEnabled());
        EXPECT_EQ(form->windowIconText().left(13), "Transfer at: ");
        if (closeFirst) {
            form->close();
            EXPECT_TRUE(form->isVisible());  // waits for the Send
            EXPECT_TRUE(fs::exists(f.exchangeFolder()));
        }
        form->AbbortBtn->click();
        ASSERT_TRUE(waitUntil([&] { return finished; }, std::chrono::seconds(20)));
        if (closeFirst) {
            EXPECT_TRUE(waitUntil([&] { return !form->isVisible(); }));
            EXPECT_FALSE(fs::exists(f.exchangeFolder()));
            EXPECT_TRUE(f.messages.empty());
        } else {
            ASSERT_EQ(f.messages.size(), 1u);
            EXPECT_EQ(f.messages[0].text, "User abbort.");
            EXPECT_EQ(f.messages[0].title, "FTP Server");
            EXPECT_TRUE(form->SendBtn->isEnabled());
            EXPECT_EQ(form->windowIconText(), kApplicationTitle);
            form->close();
        }
    }
    EXPECT_TRUE(mail.mailsBeforeSentinel().empty());
}

// The window walk: the exchange window, its mail settings and its recipient list with their FTP
// boxes, and their messages, each shown in the program's own box: the checks before a Send, a
// Send that cannot connect and one that went out, the mail and FTP tests that fail for each of
// their reasons and that succeed, and a logo that is no bitmap.
TEST(Walk, ExchangeWindowsAndMessages) {
    TESSA_WALK_ONLY();
    Scratch servers;
    test_servers::SmtpServer mail(servers.path("mail"));
    test_servers::FtpServer ftp(servers.path("ftp"));
    ASSERT_TRUE(mail.ready() && ftp.ready());
    ExchangeFixture f;
    f.hooks.message = nullptr;  // the program's own message boxes
    f.storeAccount(1);          // port 1: nobody listens
    writeList(f, kList);
    testing_support::ModalAnswers answers;
    auto form = f.open();
    // Placed at its first activation, after it showed: fitted into the free part of the screen as
    // well, frame included.
    const QRect area = form->screen()->availableGeometry();
    EXPECT_TRUE(waitUntil([&] { return area.contains(form->frameGeometry()); }))
        << form->frameGeometry().height() << " px high in " << area.height();
    testing_support::expectShownWhole(form.get(), "Parcelwing main window");

    form->ComboBoxRecipient->setCurrentIndex(-1);
    form->SendBtnClick();  // no recipient
    form->ComboBoxRecipient->setCurrentIndex(0);
    f.send(*form);  // nobody listens
    EXPECT_EQ(answers.messages.size(), 2u);

    TFormEMailSettings* settings = form->settingsForm();
    settings->show();
    // The note on the keyring keeps all its lines however small the window was made.
    const auto noteWhole = [](const QLabel* note) {
        return waitUntil([&] { return note->height() >= note->heightForWidth(note->width()); });
    };
    EXPECT_TRUE(noteWhole(settings->KeyringNote));
    testing_support::expectShownWhole(settings);
    settings->Edit7->setText("max@acme");
    settings->TryBtnClick();
    settings->Edit7->setText("max@acme.example");
    settings->Edit3->clear();
    settings->TryBtnClick();
    settings->Edit3->setText("127.0.0.1");
    settings->TryBtnClick();  // nobody listens
    settings->EPort->setText(QString::number(mail.port()));
    settings->TryBtnClick();  // connected and sent: two messages
    const fs::path text =
        f.scratch.write("Firmenlogo der Zulieferer Maschinenbau GmbH.bmp", "text");
    f.chosenFile = QString::fromStdString(text.string());
    settings->LoadLogoBtnClick();
    EXPECT_EQ(answers.messages.size(), 8u);
    settings->hide();
    f.send(*form);  // sent
    EXPECT_EQ(answers.messages.size(), 9u);

    TFormRecipient editor(f.hooks, form.get(), kList, 1);
    editor.setKeyringNote(settings->KeyringNote->text());
    editor.show();
    EXPECT_TRUE(noteWhole(editor.KeyringNote));
    testing_support::expectShownWhole(&editor);
    editor.Edit4->clear();
    editor.TryBtnClick();
    editor.Edit4->setText("127.0.0.1");
    editor.Edit7->clear();
    editor.TryBtnClick();
    editor.Edit7->setText("1");
    editor.TryBtnClick();  // nobody listens
    editor.Edit7->setText(QString::number(ftp.port()));
    editor.TryBtnClick();
    EXPECT_EQ(answers.messages.size(), 13u);
    form->close();
}
