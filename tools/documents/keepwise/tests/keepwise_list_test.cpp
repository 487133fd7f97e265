/*
 * Checks the document list on its way from a hand-back file to rows, through status changes, and
 * back into the file. The tests that need files write them into a Scratch of their own, parse the
 * hand-back file with loaded() and turn it into rows with loadDocuments(); the others build names
 * or rows by hand. A row carries the zero-based number of its line in the hand-back file, so a
 * filtered list still tells which line it came from. No state passes from one test to the next.
 */
#include "keepwise_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "myfunctions/files.h"
#include "platform/codepage.h"
#include "testing/scratch.h"

using namespace keepwise;
using testing_support::Scratch;

namespace {

// Uses EXPECT_TRUE because the ASSERT macros of gtest need a function that returns void. A failed
// load marks the test as failed, but the caller still goes on with the returned object.
MyFunctions::HandBackFile loaded(const std::filesystem::path& file) {
    MyFunctions::HandBackFile hs;
    EXPECT_TRUE(hs.load(file));
    return hs;
}

// Sets access and modification time to the same whole second. The ASSERT leaves only this helper
// on failure, not the test that called it.
void setTime(const std::filesystem::path& file, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

}  // namespace

TEST(KeepwiseList, IsMigratable) {
    // In 12345678+001+SHAFT eight digits, a plus and three digits put the second plus at position
    // 13; with seven leading digits it lands at 12. The umlaut name is split into two literals
    // because the hex escape would otherwise swallow the digits after it; its second plus is
    // character 13 but byte 14.
    struct Case {
        const char* name;
        bool migratable;
    } cases[] = {
        {"12345678+001+SHAFT+240305.CATPart", false},
        {"1234-5678.CATPart", true},
        {"12345678+001", true},             // too short for a 13th character
        {"12345678+0012+X.CATPart", true},  // the 13th is no "+"
        {"\xC3\xA4"
         "2345678+001+X.CATPart",
         false},  // characters, not bytes, are counted
        {"1234567+001+X.CATPart", true},
        {"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMigratable(c.name), c.migratable) << c.name;
}

// The list as the dialog shows it, from a hand-back file and real files: saved, modified and new
// documents; missing, read-only and foreign ones.
TEST(KeepwiseList, RowsFromHandBackFileAndFiles) {
    Scratch scratch;
    const auto folder = scratch.root() / "P1";
    // The time is set after the write, which would otherwise leave the current time on the file.
    // With the same time on all files, one date string serves every row that shows a file date.
    auto file = [&](const std::string& name) {
        const auto path = scratch.write("P1/" + name, "x");
        setTime(path, 1700000000);
        return path.string();
    };
    const std::string writable = file("1234-5678.CATPart");
    // Write permission is taken away only once content and time are in place. Two lines point at
    // this file: access "yes" turns into "write-protected", while "no" stays "no".
    const std::string readOnly = file("ro.CATPart");
    ::chmod(readOnly.c_str(), 0444);
    const std::string foreign = file("foreign.CATProduct");
    const std::string saved = file("saved.CATDrawing");
    const std::string known = file("known.CATPart");
    // Here the folder exists and only the file is absent; for the next path the folder is absent
    // too. Both rows are expected as "new" with access "-", whatever status and access their lines
    // give.
    const std::string missing = (folder / "gone.CATPart").string();
    const std::string noFolder = (scratch.root() / "nofolder" / "x.CATPart").string();
    // The fields are name, status, access, owner, date and path. The order of the lines matters,
    // since the expected rows below are matched by index.
    const auto hs = scratch.write(
        "temp/hs.dat", "1234-5678.CATPart;modified;yes;none;macro date;" + writable + "\r\n" +
                           "ro.CATPart;modified;yes;none;macro date;" + readOnly + "\r\n" +
                           "foreign.CATProduct;modified;yes;someone;macro date;" + foreign +
                           "\r\n" + "saved.CATDrawing;saved;yes;none;macro date;" + saved + "\r\n" +
                           "gone.CATPart;modified;yes;none;macro date;" + missing + "\r\n" +
                           "x.CATPart;saved;yes;none;macro date;" + noFolder + "\r\n" +
                           "known.CATPart;new;-;none;;" + known + "\r\n" +
                           "ro.CATPart;modified;no;-;d;" + readOnly + "\r\n");
    const std::string fileDate = MyFunctions::DateTimeToStr(MyFunctions::GetFileDate(writable));
    ASSERT_FALSE(fileDate.empty());

    const DocumentList list = loadDocuments(loaded(hs), false);
    // Modified documents whose file exists show the date of the file instead of the text in the
    // line. Saved, new and missing ones keep the line's text, even when it is empty.
    struct Expected {
        std::string status, access, date;
        StatusIcon icon;
    } expected[] = {
        {"modified", "yes", fileDate, StatusIcon::Green},
        {"modified", "write-protected", fileDate, StatusIcon::Red},
        {"modified", "yes", fileDate, StatusIcon::Yellow},
        {"saved", "yes", "macro date", StatusIcon::White},
        {"new", "-", "macro date", StatusIcon::Blue},
        {"new", "-", "macro date", StatusIcon::Blue},
        {"new", "-", "", StatusIcon::Blue},
        {"modified", "no", fileDate, StatusIcon::Red},
    };
    ASSERT_EQ(list.rows.size(), std::size(expected));
    for (size_t i = 0; i < list.rows.size(); ++i) {
        const DocumentRow& row = list.rows[i];
        EXPECT_EQ(row.line, int(i));
        EXPECT_EQ(row.status, expected[i].status) << i;
        EXPECT_EQ(row.access, expected[i].access) << i;
        EXPECT_EQ(row.date, expected[i].date) << i;
        EXPECT_EQ(statusIconOf(row, "me"), expected[i].icon) << i;
    }
    EXPECT_TRUE(list.drawingListed);
    EXPECT_EQ(list.rows[2].owner, "someone");
    EXPECT_EQ(statusIconOf(list.rows[2], "someone"), StatusIcon::Green);  // the user's own

    const DocumentList filtered = loadDocuments(loaded(hs), true);
    ASSERT_EQ(filtered.rows.size(), 6u);
    EXPECT_EQ(filtered.rows[3].line, 4);
    EXPECT_FALSE(filtered.rows[3].name.empty());
}

// A line without a name still yields a row, but its status is dropped and the row equals a default
// one. IsMigratable("") is true, so canMigrate() has to refuse this row for another reason than
// the name rule.
TEST(KeepwiseList, SingleNamelessRowIsBlank) {
    Scratch scratch;
    const DocumentList list =
        loadDocuments(loaded(scratch.write("hs.dat", ";modified\r\n")), false);
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0], DocumentRow{});
    EXPECT_FALSE(canMigrate(list.rows[0]));
}

// With the filter on, the second shown row is migrated and applied: field 1 of exactly that
// document's line changes, every other byte of the file stays.
TEST(KeepwiseList, ApplyChangesOnlyTheMigratedLine) {
    Scratch scratch;
    const std::string a = scratch.write("P1/a.CATPart", "x").string();
    const std::string b = scratch.write("P1/b.CATPart", "x").string();
    const std::string c = scratch.write("P1/M\xC3\xBCller.CATPart", "x").string();
    // The lines carry what a careless save would lose: a seventh field, date texts that differ
    // from the file dates, and umlauts as single bytes of code page 1252.
    const std::string before = "a.CATPart;modified;yes;none;01.01.2024;" + a + "\r\n" +
                               "s.CATPart;saved;yes;none;01.01.2024;" + a + "\r\n" +
                               "b.CATPart;modified;yes;none;02.01.2024;" + b + ";extra\r\n" +
                               "M\xFCller.CATPart;modified;yes;M\xFC;x;" +
                               platform::utf8ToCp1252(c) + "\r\n";
    const auto hs = scratch.write("hs.dat", before);
    DocumentList list = loadDocuments(loaded(hs), true);
    ASSERT_EQ(list.rows.size(), 3u);
    ASSERT_TRUE(canMigrate(list.rows[1]));
    migrate(list.rows[1]);
    EXPECT_EQ(list.rows[1].status, "new");

    MyFunctions::HandBackFile file = loaded(hs);
    applyStatuses(file, list.rows);
    ASSERT_TRUE(file.save(hs));
    std::string after = before;
    // The 18 bytes replaced are nine for the name, one for the semicolon and eight for "modified".
    // The path further on in that line cannot match, because ";extra" follows it.
    after.replace(after.find("b.CATPart;modified"), 18, "b.CATPart;new");
    EXPECT_EQ(Scratch::read(hs), after);
}

// From "new" a row goes back to "saved" when its access is "-", otherwise to "modified". migrate()
// toggles without asking canMigrate(), while migrateAll() leaves refused rows alone, which is why
// the last two cases differ between the columns.
TEST(KeepwiseList, MigrateToggles) {
    struct Case {
        const char* name;
        const char* status;
        const char* access;
        const char* path;
        const char* one;  // after migrate()
        const char* all;  // after migrateAll()
    } cases[] = {
        {"a.CATPart", "saved", "yes", "/p/a.CATPart", "new", "new"},
        {"a.CATPart", "modified", "yes", "/p/a.CATPart", "new", "new"},
        {"a.CATPart", "new", "yes", "/p/a.CATPart", "modified", "modified"},
        {"a.CATPart", "new", "-", "/p/a.CATPart", "saved", "saved"},
        {"a.CATPart", "new", "-", "a.CATPart", "saved", "new"},  // no folder: stays new
        {"12345678+001+A.CATPart", "modified", "yes", "/p/a", "new", "modified"},
    };
    for (const Case& c : cases) {
        DocumentRow row{c.name, c.status, c.access, "none", "", c.path, 0};
        DocumentRow one = row;
        migrate(one);
        EXPECT_EQ(one.status, c.one) << c.name << " " << c.status << " " << c.path;
        std::vector<DocumentRow> rows{row};
        migrateAll(rows);
        EXPECT_EQ(rows[0].status, c.all) << c.name << " " << c.status << " " << c.path;
    }
    EXPECT_FALSE(canMigrate({"a.CATPart", "new", "-", "none", "", "a.CATPart", 0}));
    EXPECT_FALSE(canMigrate({"12345678+001+A.CATPart", "new", "-", "none", "", "/p/a", 0}));
    EXPECT_TRUE(canMigrate({"a.CATPart", "new", "-", "none", "", "/p/a.CATPart", 0}));
}

TEST(KeepwiseList, WarningBeforeApply) {
    const std::string protection =
        "One or more documents are modified but write protected and will not be saved!";
    const std::string owner =
        "At least one document is modified and owned by another user.\n\rChange ownership and "
        "continue?";
    // The parameter owner hides the message text of the same name inside the lambda.
    auto row = [](const char* status, const char* access, const char* owner) {
        return DocumentRow{"a.CATPart", status, access, owner, "", "/p/a.CATPart", 0};
    };
    // Only modified rows can raise a warning, and each hint flag switches its own text. The owners
    // "none", "-" and the user's own name raise no question. When both texts apply, the protection
    // text comes first, and an empty result means there is nothing to ask.
    struct Case {
        std::vector<DocumentRow> rows;
        bool protectionHint, ownerHint;
        std::string text;
    } cases[] = {
        {{row("modified", "write-protected", "none")}, true, true, protection},
        {{row("modified", "no", "none")}, false, true, ""},
        {{row("saved", "no", "none")}, true, true, ""},
        {{row("modified", "yes", "other")}, true, true, owner},
        {{row("modified", "yes", "other")}, true, false, ""},
        {{row("saved", "yes", "other")}, true, true, ""},
        {{row("modified", "yes", "me")}, true, true, ""},
        {{row("modified", "yes", "-")}, true, true, ""},
        {{row("modified", "yes", "none")}, true, true, ""},
        {{row("modified", "no", "other")}, true, true, protection},  // not saved: no owner change
        {{row("modified", "no", "none"), row("modified", "yes", "other")},
         true,
         true,
         protection + "\n\r \n\r" + owner},
        {{row("modified", "no", "none"), row("modified", "yes", "other")}, false, true, owner},
    };
    for (const Case& c : cases)
        EXPECT_EQ(warningText(c.rows, c.protectionHint, c.ownerHint, "me"), c.text)
            << c.rows[0].status << " " << c.rows[0].access << " " << c.rows[0].owner << " "
            << c.protectionHint << c.ownerHint;
}
