/*
 * Checks how the recipients list is read, edited and saved, and what becomes of the passwords in
 * it. The file tests hand the result of loadRecipients on to saveRecipients, because the state
 * found while reading decides whether the file may be written. The editor tests work in memory: a
 * record is selected, its fields are taken as boxes, and changed boxes go back into that record
 * through edit or ftpClicked. The credentials test loads the old passwords before it asks for the
 * records to be filed, so that an old password can be told from a typed one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/credentials.h"
#include "core/recipient_editor.h"
#include "core/recipients.h"
#include "myfunctions/fields.h"
#include "myfunctions/scramble.h"
#include "testing/scratch.h"

using namespace exchange;
using MyFunctions::GetField;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// The tests rely on these positions: 0 is a full record with a trailing ";", 1 a full one with
// FTP, 2 a short one of two fields and 3 an empty line. In a full record the password is the sixth
// field and the company the eighth.
const std::vector<std::string> kRecords{
    "Erika Muster;erika@partner.de;FTP=false;;;;;Partner AG;",
    "Jörg;joerg@zulieferer.de;FTP=true;ftp.zulieferer.de/in;Anonymous;;21;Zulieferer GmbH",
    "Kurz;kurz@x.de",
    "",
};

// Text in UTF-16 with its byte-order mark.
std::string utf16(std::u16string_view text, bool bigEndian) {
    // The mark is the same character, U+FEFF, in either byte order, which is how a reader can tell
    // the two apart.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // For "ö", U+00F6, high is 00 and low is F6: written F6 00 in little endian and 00 F6 in
        // big endian. The zero bytes stay in the string because they are appended as single
        // characters.
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

// The first half reads foreign encodings, the second writes a list of its own and reads it back.
TEST(RecipientFile, RoundTripInEveryEncoding) {
    Scratch scratch;
    // With and without a byte-order mark, CR LF, LF or CR: the same records.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with mark, CR LF", "\xEF\xBB\xBFJ\xC3\xB6rg;a@b.de\r\nZwei;;\r\n"},
        {"Windows-1252, LF", "J\xF6rg;a@b.de\nZwei;;\n"},
        {"UTF-16 LE", utf16(u"J\u00F6rg;a@b.de\r\nZwei;;", false)},
        {"UTF-16 BE, CR", utf16(u"J\u00F6rg;a@b.de\rZwei;;\r", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file. In the Windows-1252 case the byte F6 is followed by
        // "r", which is not valid UTF-8, so it has to be read as a single-byte character.
        RecipientFile list = loadRecipients(scratch.write("r.dat", c.bytes));
        EXPECT_EQ(list.state, RecipientFile::State::Read);
        // A line break at the end closes the last record and adds no empty one: the UTF-16 LE case
        // has none there and gives the same two records.
        EXPECT_EQ(list.records, (std::vector<std::string>{"Jörg;a@b.de", "Zwei;;"}));
    }

    const fs::path file = scratch.path("user/Tessa/RecipientList.dat");  // folder missing
    RecipientFile absent = loadRecipients(file);
    EXPECT_EQ(absent.state, RecipientFile::State::Absent);
    std::string error;
    // Absent permits saving, unlike Unreadable, and the missing folders are made on the way.
    ASSERT_TRUE(saveRecipients(file, absent, kRecords, &error)) << error;
    const std::string bytes = Scratch::read(file);
    // A new list is written as UTF-8 with its mark and with CR LF between records.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("Partner AG;\r\nJ\xC3\xB6rg;"), std::string::npos);
    RecipientFile again = loadRecipients(file);
    // The empty last record comes back too, so just one line break at the end may be taken as the
    // close of a record.
    EXPECT_EQ(again.records, kRecords);
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "RecipientList.dat");  // no temporary file left
}

TEST(RecipientFile, AListThatWasNotReadIsNeverReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Scratch scratch;
    const fs::path file = scratch.write("RecipientList.dat", "Alt;alt@x.de\r\n");
    ::chmod(file.c_str(), 0);
    RecipientFile list = loadRecipients(file);
    EXPECT_EQ(list.state, RecipientFile::State::Unreadable);
    std::string error;
    // Saving an empty list here would wipe out the colleague's records, so the refusal has to come
    // from the state of the failed read.
    EXPECT_FALSE(saveRecipients(file, list, {}, &error));
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(Scratch::read(file), "Alt;alt@x.de\r\n");
}

TEST(RecipientFile, AFolderInItsPlaceIsNotReplaced) {
    Scratch scratch;
    // The folder has something in it, so the last check also shows that its content was not
    // cleared away to make room for a file.
    fs::create_directories(scratch.path("RecipientList.dat/inside"));
    RecipientFile list = loadRecipients(scratch.path("RecipientList.dat"));
    EXPECT_EQ(list.state, RecipientFile::State::Unreadable);
    std::string error;
    EXPECT_FALSE(saveRecipients(scratch.path("RecipientList.dat"), list, kRecords, &error));
    EXPECT_TRUE(fs::exists(scratch.path("RecipientList.dat/inside")));
}

// The host ends before the first slash. The folder keeps that slash and gets one at its end if it
// lacks it, so "/in" becomes "/in/"; without a slash in the address it stays empty and does not
// become "/".
TEST(FtpAddress, SplitAtTheFirstSlash) {
    struct Case {
        const char* address;
        const char* host;
        const char* folder;
    } cases[] = {
        {"ftp.partner.de", "ftp.partner.de", ""},
        {"ftp.partner.de/in", "ftp.partner.de", "/in/"},
        {"ftp.partner.de/in/data/", "ftp.partner.de", "/in/data/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const FtpTarget target = splitFtpAddress(c.address);
        EXPECT_EQ(target.host, c.host) << c.address;
        EXPECT_EQ(target.folder, c.folder) << c.address;
    }
}

TEST(RecipientEditor, SelectingRewritesNoRecord) {
    std::vector<std::string> records = kRecords;
    records[0] = MyFunctions::SetField(records[0], kFtpPassword, scrambledPassword("geheim"));
    RecipientEditor editor(records);
    // The walk takes in the short record, the empty one and -1, which means no selection. Boxes
    // are asked for each time, since showing a record must not pad it to full length.
    for (int index : {0, 1, 2, 3, -1, 1}) {
        editor.select(index);
        (void)editor.boxes();
    }
    EXPECT_EQ(editor.records(), records);
    editor.select(0);
    EXPECT_EQ(editor.boxes().password, "geheim");
    editor.select(1);
    EXPECT_EQ(editor.boxes().password, "");  // not the first recipient's
    EXPECT_EQ(editor.boxes().address, "ftp.zulieferer.de/in");
    EXPECT_TRUE(editor.boxes().ftp);
}

TEST(RecipientEditor, EditingWritesTheFieldsOfTheSelectedRecord) {
    RecipientEditor editor(kRecords);
    editor.select(2);  // a short record
    RecipientBoxes boxes = editor.boxes();
    boxes.company = "Kurz KG";
    editor.edit(boxes);
    // The two missing steps are filled up: the flag becomes FTP=false, four fields stay empty and
    // the company lands in eighth place, with seven separators in all.
    EXPECT_EQ(editor.records()[2], "Kurz;kurz@x.de;FTP=false;;;;;Kurz KG");

    editor.select(3);  // no ";" at all: eight empty fields first
    boxes = editor.boxes();
    boxes.name = "Neu";
    // The boxes begin with the company and then the name, while a record begins with the name and
    // has the company last. Ticking FTP with empty boxes fills in the three defaults checked
    // below.
    boxes = editor.ftpClicked({boxes.company, boxes.name, boxes.eMail, "", "", "", "", true});
    EXPECT_EQ(boxes.address, "ftp.");
    EXPECT_EQ(boxes.user, "Anonymous");
    EXPECT_EQ(boxes.port, "21");
    boxes.address = "ftp. partner .de/in";
    boxes.password = "pw;1";
    // The edit takes the spaces out of the address and returns the boxes as they now stand, so a
    // caller has to show the returned ones.
    boxes = editor.edit(boxes);
    EXPECT_EQ(boxes.address, "ftp.partner.de/in");
    const std::string record = editor.records()[3];
    EXPECT_EQ(GetField(record, kName), "Neu");
    EXPECT_EQ(GetField(record, kFtpFlag), "FTP=true");
    EXPECT_EQ(GetField(record, kFtpAddress), "ftp.partner.de/in");
    EXPECT_EQ(MyFunctions::UnscrambleText(GetField(record, kFtpPassword)), "pw;1");
    // The ";" in the password must not split the record. It is scrambled before it is written, and
    // seven separators still make eight fields.
    EXPECT_EQ(MyFunctions::CountChar(';', record), 7);

    // Unticked at once, the defaults go again; a changed address keeps all three.
    editor.add();
    boxes = editor.ftpClicked({"", "New Recipient", "", "", "", "", "", true});
    boxes.ftp = false;
    // The boxes still hold exactly the defaults of the click before, so unticking empties address,
    // user and port again.
    boxes = editor.ftpClicked(boxes);
    EXPECT_EQ(boxes, (RecipientBoxes{"", "New Recipient", "", "", "", "", "", false}));
    boxes = editor.ftpClicked({"", "New Recipient", "", "", "", "", "", true});
    boxes.address = "ftp.x.de";
    boxes.ftp = false;
    EXPECT_EQ(editor.ftpClicked(boxes).port, "21");
}

TEST(RecipientEditor, AddRemoveMove) {
    RecipientEditor editor(kRecords);
    editor.add();
    // The four records have indexes 0 to 3; the new one is appended as 4 and selected.
    EXPECT_EQ(editor.selected(), 4);
    EXPECT_EQ(editor.names().back(), "New Recipient");
    editor.moveUp();
    // The selection follows the moved record, so a further move would act on the same recipient.
    EXPECT_EQ(editor.selected(), 3);
    EXPECT_EQ(editor.names()[3], "New Recipient");
    editor.select(0);
    editor.moveUp();  // first stays first
    EXPECT_EQ(editor.selected(), 0);
    editor.moveDown();
    EXPECT_EQ(editor.names()[1], "Erika Muster");
    editor.remove();
    // After a removal no neighbour is selected, so a second remove cannot delete another recipient
    // by accident. Five records less one leaves the four of the start.
    EXPECT_EQ(editor.selected(), -1);
    EXPECT_EQ(editor.records().size(), kRecords.size());
    editor.remove();  // nothing selected: nothing happens
    EXPECT_EQ(editor.records().size(), kRecords.size());
}

TEST(RecipientEditor, SearchIgnoresCaseBeyondAscii) {
    // "Ö" and "ö" are two bytes each in UTF-8, so folding ASCII letters alone would miss record 0.
    // "Kunde" stands between the matches to show that it is skipped.
    RecipientEditor editor({"ÖLWERK Nord", "Kunde", "Ölwerk Süd", "Ölwerk West"});
    using S = RecipientEditor::Search;
    EXPECT_EQ(editor.search("ölwerk"), S::Found);
    EXPECT_EQ(editor.selected(), 0);
    EXPECT_EQ(editor.search("ölwerk"), S::Found);  // the same text: the next one
    EXPECT_EQ(editor.selected(), 2);
    EXPECT_EQ(editor.search("ölwerk"), S::Found);
    EXPECT_EQ(editor.selected(), 3);
    EXPECT_EQ(editor.search("ölwerk"), S::NotFound);  // no wrap
    EXPECT_EQ(editor.selected(), 3);
    // The match at 2 lies before the selected record 3, so it can be found only if the new text
    // restarts the search.
    EXPECT_EQ(editor.search("SÜD"), S::Found);  // another text starts at the top
    EXPECT_EQ(editor.selected(), 2);
    // Empty text counts as no match, although every name contains it.
    EXPECT_EQ(editor.search(""), S::NotFound);
    EXPECT_EQ(editor.search("zzz"), S::NotFound);
}

// Without a keyring (this test program has no session bus): old scrambled passwords are used and
// left alone on file, typed ones are stored nowhere.
TEST(Credentials, WithoutKeyringNothingNewIsStored) {
    platform::secrets::Keyring keyring(std::chrono::milliseconds(500));
    Credentials credentials(keyring);
    EXPECT_FALSE(credentials.keyringAvailable());
    const std::string note = credentials.note();
    EXPECT_EQ(note.find("The password cannot be kept in the keyring: "), 0u) << note;
    EXPECT_NE(note.find(". A password typed here serves this run only and is stored nowhere."),
              std::string::npos)
        << note;
    // The reason in the note is meant for the user, so no D-Bus error name may appear in it.
    EXPECT_EQ(note.find("org.freedesktop"), std::string::npos) << note;

    MailAccount account;
    account.smtpServer = "mail.example.org";
    const std::string legacy = MyFunctions::ScrambleText("alt", 20);
    // With no keyring to ask, the old scrambled value supplies the password.
    EXPECT_EQ(credentials.loadSmtpPassword(account, legacy), "alt");
    account.smtpPassword = "neu";
    EXPECT_EQ(credentials.storeSmtpPassword(account), std::nullopt);

    const std::string oldField = scrambledPassword("ftp-alt");
    std::vector<std::string> records{
        "Alt;a@b.de;FTP=true;ftp.a.de;user;" + oldField + ";21;A",
        "Neu;n@b.de;FTP=true;ftp.n.de;user;;21;N",
        "Kurz;k@b.de",
    };
    credentials.loadFtpPasswords(records);
    // Loading leaves the old value in the record, since without a keyring there is nowhere to move
    // it.
    EXPECT_EQ(GetField(records[0], kFtpPassword), oldField);
    // The same password is scrambled anew, as happens when the editor rewrites a record; it must
    // still count as the old one.
    records[0] = MyFunctions::SetField(records[0], kFtpPassword, scrambledPassword("ftp-alt"));
    records[1] = MyFunctions::SetField(records[1], kFtpPassword, scrambledPassword("getippt"));
    // Each password is compared with what was loaded: record 0 is unchanged and keeps its field,
    // record 1 had none and now has "getippt", so its field is emptied. The short record has no
    // password field and is not padded.
    const auto onFile = credentials.recordsForFile(records);
    EXPECT_EQ(GetField(onFile[0], kFtpPassword), oldField);  // the old value, as it was
    EXPECT_EQ(GetField(onFile[1], kFtpPassword), "");        // the typed one: nowhere
    EXPECT_EQ(onFile[2], "Kurz;k@b.de");
}
