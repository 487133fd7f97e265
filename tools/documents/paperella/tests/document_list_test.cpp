/*
 * Runs the document list, a text file with a counter on its first line and entries below, against
 * real files in a scratch folder. The tests mostly write raw bytes, fetch a number or record an
 * entry, and compare the bytes afterwards, so encoding, line ends and untouched lines are covered
 * as well as the result. Fetching and recording each open and lock the file anew, so a lock still
 * held makes the next call fail. Contention comes from a second LockedList in the same program
 * and, at the end, from eight helper processes.
 */
#include "document_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "testing/child.h"
#include "testing/hostile_files.h"
#include "testing/scratch.h"
#include "testing/small_disk.h"

using namespace paperella;
using testing_support::Child;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// No waiting between attempts; counts them.
LockPatience quick(int giveUpAfter, int* attempts = nullptr) {
    LockPatience patience;
    patience.giveUpAfterFailures = giveUpAfter;
    // The pointer is copied into the callback, so the caller's counter must outlive the patience;
    // null means nobody counts. What is counted is calls of wait, and a list refused at once still
    // makes one.
    patience.wait = [attempts](std::chrono::milliseconds) {
        if (attempts) ++*attempts;
    };
    return patience;
}

// Works on single code units and checks nothing, so a lone surrogate such as D834 goes through as
// 34 D8, which the malformed lists below need. It adds no byte order mark; callers put FF FE in
// front themselves.
std::string littleEndian(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

}  // namespace

TEST(DocumentList, CounterTable) {
    struct Case {
        const char* counter;
        // The least number of digits, not a limit: 99999999 grows to nine digits, while 00000041
        // with a minimum of 4 shrinks to 0042 because old leading zeros do not count.
        int minimum;
        const char* number;
    } cases[] = {
        {"00000009", 8, "00000010"}, {"123", 8, "00000124"}, {"99999999", 8, "100000000"},
        {"00000041", 4, "0042"},     {"0", 3, "001"},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        // The entry after the counter shows whether the rest of the file moves correctly when the
        // counter line gets longer or shorter.
        const fs::path list =
            scratch.write("DL_Tessa.vzklist", std::string(c.counter) + "\r\n1234L;001;230101\r\n");
        // The third argument decides whether the raised counter is written back; with false the
        // same number is worked out and the file stays untouched.
        const FetchResult result = fetchNextNumber(list, c.minimum, true, quick(81));
        ASSERT_EQ(result.kind, FetchResult::Kind::Number);
        EXPECT_EQ(result.number, c.number);
        // The returned lines are those read before the counter was raised.
        EXPECT_EQ(result.lines.front(), c.counter);
        // Exactly the new lines: nothing of a longer old counter is left behind.
        EXPECT_EQ(Scratch::read(list), std::string(c.number) + "\r\n1234L;001;230101\r\n");
    }
    // Renaming and versioning only look: the list stays as it was.
    const fs::path list = scratch.write("DL_Tessa.vzklist", "00000041\r\n");
    EXPECT_EQ(fetchNextNumber(list, 8, false, quick(81)).number, "00000042");
    EXPECT_EQ(Scratch::read(list), "00000041\r\n");
}

TEST(DocumentList, UnusableCounterGivesNoNumberAndLeavesTheList) {
    Scratch scratch;
    // The counter must be plain digits from its first character. A lenient parser such as strtol
    // would take "-5" and " 12", so both are listed beside the empty file and the letters.
    for (const char* bytes : {"abc\r\n1;2;3\r\n", "", "-5\r\n", " 12\r\n"}) {
        SCOPED_TRACE(bytes);
        const fs::path list = scratch.write("DL_Tessa.vzklist", bytes);
        EXPECT_EQ(fetchNextNumber(list, 8, true, quick(81)).kind, FetchResult::Kind::BadCounter);
        EXPECT_EQ(Scratch::read(list), bytes);
    }
    EXPECT_EQ(fetchNextNumber(scratch.path("none.vzklist"), 8, true, quick(81)).kind,
              FetchResult::Kind::Missing);
}

TEST(DocumentList, FileNameTable) {
    // The pre-number names the list only while it is in use. Slashes and backslashes are taken out
    // of it, so "../a/b\c" becomes "..abc" and cannot lead out of the folder, while the leading
    // "//" of a server path survives. In Velmora the pre-number at index 2 shares the list DL_VLM
    // with the case where none is in use.
    struct Case {
        const char* folder;
        bool preNumberInUse;
        const char* preNumber;
        Edition edition;
        std::string file;
    } cases[] = {
        {"/lists", true, "X", Edition::Standard, "/lists/DL_X.vzklist"},
        {"/lists/", true, "X-7", Edition::Standard, "/lists/DL_X-7.vzklist"},
        {"/lists", false, "X", Edition::Standard, "/lists/DL_Tessa.vzklist"},
        {"/lists", true, "../a/b\\c", Edition::Dorventa, "/lists/DL_..abc.vzklist"},
        {"//server/share", true, "DV100", Edition::Dorventa, "//server/share/DL_DV100.vzklist"},
        {"/lists", true, kVelmoraPreNumbers[1], Edition::Velmora,
         std::string("/lists/DL_") + kVelmoraPreNumbers[1] + ".vzklist"},
        {"/lists", true, kVelmoraPreNumbers[2], Edition::Velmora, "/lists/DL_VLM.vzklist"},
        {"/lists", false, "", Edition::Velmora, "/lists/DL_VLM.vzklist"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listFileName(c.folder, c.preNumberInUse, c.preNumber, c.edition).string(),
                  c.file);
}

// Each encoding comes back byte for byte, and a recorded entry is written in it.
TEST(DocumentList, RoundTripKeepsEncodingAndBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        // What the same UTF-8 entry must look like once stored: its first letter is C4 in
        // Windows-1252, C3 84 in UTF-8 and C4 00 in UTF-16, and the line break is encoded
        // likewise.
        std::string entryBytes;
    };
    // The UTF-8 mark stands in a literal of its own because a hex escape swallows all hex digits
    // after it, and the counter's zeros would join the BF.
    const Case cases[] = {
        {"no mark (Windows-1252)", "00000042\r\nGR\xD6SSE;001;230101\r\n",
         "\xC4-5L;000;240305\r\n"},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "00000042\r\nGR\xC3\x96SSE;001;230101\r\n",
         "\xC3\x84-5L;000;240305\r\n"},
        {"UTF-16 mark", "\xFF\xFE" + littleEndian(u"042\r\n\u00D6;1\r\n"),
         littleEndian(u"\u00C4-5L;000;240305\r\n")},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = scratch.write("DL_X.vzklist", c.bytes);
        {
            // The inner block ends the lock's life before the file is used again; recordEntry
            // below allows a single failure and would give up on a list still held.
            LockedList list;
            ASSERT_EQ(list.open(file, quick(1)), LockedList::Open::Locked);
            ListText text;
            ASSERT_TRUE(list.read(text, nullptr));
            ASSERT_TRUE(list.write(text, nullptr));
        }
        // Writing back what was read must reproduce the mark, the line ends and every letter.
        EXPECT_EQ(Scratch::read(file), c.bytes);
        ASSERT_EQ(recordEntry(file, "\xC3\x84-5L;000;240305", true, quick(1)).kind,
                  RecordResult::Kind::Recorded);
        EXPECT_EQ(Scratch::read(file), c.bytes + c.entryBytes);
    }
}

// A list that is not well-formed text of its encoding keeps the bytes of every line that a fetch
// or a record leaves alone: only the counter and the new entry are written anew.
TEST(DocumentList, MalformedListKeepsTheLinesItDidNotChange) {
    const std::string mark16 = "\xFF\xFE";
    const struct {
        const char* what;
        std::string counter;  // the counter line as stored
        std::string entries;  // the lines after it, as stored
        // Without the byte order mark and exactly as long as the old counter's text, which the
        // cutting below relies on.
        std::string newCounter;
        std::string newEntry;
    } cases[] = {
        {"UTF-16, a lone surrogate and an odd last byte", mark16 + littleEndian(u"00000041\r\n"),
         littleEndian(u"12\xD834L;001;230101\r\n3L;001;230101\r\n") + "\x7F",
         littleEndian(u"00000042\r\n"), littleEndian(u"7L;000;240305\r\n")},
        {"UTF-16, a lone low surrogate", mark16 + littleEndian(u"00000041\r\n"),
         littleEndian(u"\xDE00L;001;230101\r\n"), littleEndian(u"00000042\r\n"),
         littleEndian(u"7L;000;240305\r\n")},
        {"UTF-8, malformed bytes and a line feed alone",
         "\xEF\xBB\xBF"
         "00000041\r\n",
         "12\xC3L;001;230101\n\xF0\x28L;001;230101\r\n", "00000042\r\n", "7L;000;240305\r\n"},
    };
    Scratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = scratch.write("DL_X.vzklist", c.counter + c.entries);
        const FetchResult fetched = fetchNextNumber(file, 8, true, quick(1));
        ASSERT_EQ(fetched.kind, FetchResult::Kind::Number) << fetched.error;
        EXPECT_EQ(fetched.number, "00000042");
        // Cutting the new counter's length off the old counter line leaves just the mark: 22 - 20
        // = 2 bytes for UTF-16, 13 - 10 = 3 for UTF-8.
        EXPECT_EQ(Scratch::read(file), c.counter.substr(0, c.counter.size() - c.newCounter.size()) +
                                           c.newCounter + c.entries);
        // A duplicate is refused and the list stays as it is; a new entry is appended.
        EXPECT_EQ(recordEntry(file, fetched.lines[1], true, quick(1)).kind,
                  RecordResult::Kind::Duplicate);
        ASSERT_EQ(recordEntry(file, "7L;000;240305", true, quick(1)).kind,
                  RecordResult::Kind::Recorded);
        std::string kept =
            c.counter.substr(0, c.counter.size() - c.newCounter.size()) + c.newCounter + c.entries;
        // Half a UTF-16 character at the end goes: the new entry must be read in step.
        if (kept.rfind(mark16, 0) == 0 && kept.size() % 2 != 0) kept.pop_back();
        EXPECT_EQ(Scratch::read(file), kept + c.newEntry);
    }
}

// A folder, a FIFO, a device or a huge file under the list's name is no list: it is refused at
// once with the reason, not waited for as if another designer held it, and left as it is.
TEST(DocumentList, WhatIsNoListIsRefusedAtOnce) {
    using testing_support::Hostile;
    Scratch scratch;
    const struct {
        Hostile kind;
        const char* reason;
    } cases[] = {
        {Hostile::Folder, "it is a folder, not a file"},
        {Hostile::Fifo, "it is a FIFO, not a file"},
        {Hostile::Device, "it is a device, not a file"},
        {Hostile::Huge, "more than the 256 MiB a file of its kind can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing_support::describe(c.kind));
        const fs::path file =
            scratch.path(std::string(testing_support::describe(c.kind)) + ".vzklist");
        // The limit is passed on for the huge file, which gets one byte more than a list may have.
        testing_support::makeHostile(c.kind, file, kMaxListBytes);
        int attempts = 0;
        // Opening a FIFO can block until someone opens its other end, so this call has to return
        // as well as fail.
        const FetchResult fetched =
            fetchNextNumber(file, 8, true, quick(kFetchFailures, &attempts));
        EXPECT_EQ(fetched.kind, FetchResult::Kind::Failed);
        EXPECT_NE(fetched.error.find(c.reason), std::string::npos) << fetched.error;
        EXPECT_EQ(attempts, 1);
        // The count is not reset, so the 2 below means one attempt for the fetch and one for the
        // record, far from either limit.
        const RecordResult recorded =
            recordEntry(file, "1;2;3", true, quick(kRecordFailures, &attempts));
        EXPECT_EQ(recorded.kind, RecordResult::Kind::Failed);
        EXPECT_EQ(attempts, 2);
        // Left as it was.
        EXPECT_EQ(fs::status(file).type(), testing_support::typeOf(c.kind));
        // The huge one is an ordinary file, so its type alone would not reveal that it had been
        // cut or extended.
        if (c.kind == Hostile::Huge) {
            EXPECT_EQ(fs::file_size(file), kMaxListBytes + 1);
        }
    }
}

TEST(DocumentList, DuplicatesIgnoreLetterCase) {
    Scratch scratch;
    const std::string bytes = "00000042\r\n1234l;001;230101\r\n";
    const fs::path file = scratch.write("DL_Tessa.vzklist", bytes);
    // The third argument asks for the duplicate check. The stored "1234l" and the offered "1234L"
    // count as the same number.
    const RecordResult rejected = recordEntry(file, "1234L;001;230101", true, quick(1));
    EXPECT_EQ(rejected.kind, RecordResult::Kind::Duplicate);
    // A refusal still hands back the whole list, counter line included.
    EXPECT_EQ(rejected.lines.size(), 2u);
    EXPECT_EQ(Scratch::read(file), bytes);
    // Renaming checks nothing and adds an entry only once.
    EXPECT_EQ(recordEntry(file, "1234L;001;230101", false, quick(1)).kind,
              RecordResult::Kind::Recorded);
    EXPECT_EQ(Scratch::read(file), bytes);
    // One differing field, here the revision 002, is enough to make the entry new.
    EXPECT_EQ(recordEntry(file, "1234L;002;230101", true, quick(1)).kind,
              RecordResult::Kind::Recorded);
    EXPECT_EQ(Scratch::read(file), bytes + "1234L;002;230101\r\n");
}

// A second open, even in the same program, finds the list locked; the attempts stop at the limit
// and nothing is written.
TEST(DocumentList, LockedListGivesUpAfterTheLimit) {
    Scratch scratch;
    const std::string bytes = "00000042\r\n";
    const fs::path file = scratch.write("DL_Tessa.vzklist", bytes);
    LockedList holder;
    ASSERT_EQ(holder.open(file, quick(1)), LockedList::Open::Locked);
    int attempts = 0;
    EXPECT_EQ(fetchNextNumber(file, 8, true, quick(kFetchFailures, &attempts)).kind,
              FetchResult::Kind::GaveUp);
    // The literal pins the value of the limit, which the constant passed in could not do by
    // itself.
    EXPECT_EQ(attempts, 81);
    // Reset so that the record's own, lower limit can be read off directly.
    attempts = 0;
    EXPECT_EQ(recordEntry(file, "1;2;3", true, quick(kRecordFailures, &attempts)).kind,
              RecordResult::Kind::GaveUp);
    EXPECT_EQ(attempts, 61);
    EXPECT_EQ(Scratch::read(file), bytes);
    holder.release();
    // The number is 43, not 44: the fetch that gave up used no number.
    EXPECT_EQ(fetchNextNumber(file, 8, true, quick(1)).number, "00000043");
}

// A list on a read-only drive is no locked list: no other designer releases it, so it is not
// tried again, and the reason says that it cannot be written.
TEST(DocumentList, ReadOnlyListIsRefusedAtOnceAsUnwritable) {
    Scratch scratch;
    testing_support::SmallDisk share(scratch.path("share"), 64 * 1024);
    // Not every machine lets a test mount a disk, so this skips instead of failing.
    if (!share.mounted()) GTEST_SKIP() << share.why();
    const std::string bytes = "00000042\r\n1234L;001;230101\r\n";
    const fs::path file = share.folder() / "DL_Tessa.vzklist";
    // The temporary stream is flushed and closed at the end of this statement, before the disk
    // turns read-only.
    std::ofstream(file, std::ios::binary) << bytes;
    if (!share.makeReadOnly()) GTEST_SKIP() << share.why();
    int attempts = 0;
    const FetchResult fetched = fetchNextNumber(file, 8, true, quick(kFetchFailures, &attempts));
    EXPECT_EQ(fetched.kind, FetchResult::Kind::Failed);
    EXPECT_NE(fetched.error.find("cannot be written: Read-only file system"), std::string::npos)
        << fetched.error;
    EXPECT_NE(fetched.error.find("will not help"), std::string::npos) << fetched.error;
    EXPECT_EQ(attempts, 1);
    const RecordResult recorded =
        recordEntry(file, "1234L;002;230101", true, quick(kRecordFailures, &attempts));
    EXPECT_EQ(recorded.kind, RecordResult::Kind::Failed);
    // Both calls must give the user the same words for the same cause.
    EXPECT_EQ(recorded.error, fetched.error);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(Scratch::read(file), bytes);
}

TEST(DocumentList, NewListHoldsTheZeroCounterAndNeverReplacesOne) {
    Scratch scratch;
    const fs::path file = scratch.path("DL_New.vzklist");
    ASSERT_TRUE(createList(file, nullptr));
    // Starting at zero makes 00000001 the first number fetched.
    EXPECT_EQ(Scratch::read(file), "00000000\r\n");
    scratch.write("DL_New.vzklist", "00000007\r\n");
    // An existing list counts as success and keeps its counter of 7, so calling this again cannot
    // start the numbers over.
    ASSERT_TRUE(createList(file, nullptr));
    EXPECT_EQ(Scratch::read(file), "00000007\r\n");
    std::string error;
    // A missing folder is an error that names the path, not a reason to create the folder.
    EXPECT_FALSE(createList(scratch.path("missing/DL_X.vzklist"), &error));
    EXPECT_NE(error.find("missing/DL_X.vzklist"), std::string::npos) << error;
    // No file with ".new" in its name may remain beside the list, neither after success nor after
    // failure.
    for (const auto& entry : fs::directory_iterator(scratch.root()))
        EXPECT_EQ(entry.path().string().find(".new"), std::string::npos) << entry.path();
}

TEST(DocumentList, NumberListShowsEachCombinationOnce) {
    // Of the five entries two remain: the fourth repeats the first, while 1234R and X-1234L differ
    // in the first field, which must match as a whole.
    const std::vector<std::string> lines = {"00000042",         "1234L;001;230101",
                                            "1234L;002;230101", "1234R;001;230101",
                                            "1234L;001;230101", "X-1234L;001;230101"};
    const auto used = usedCombinations(lines, "1234L");
    EXPECT_EQ(numberListDisplay(used),
              (std::vector<std::string>{"1234L - 001 - 230101", "1234L - 002 - 230101"}));
    // The counter has no fields: it never shows.
    EXPECT_EQ(numberListDisplay(usedCombinations(lines, "00000042")), std::vector<std::string>{});
}

// A whole team fetching at once: 8 programs, 50 numbers each, every number once and none missing.
TEST(DocumentList, TeamFetchingAtOnceGetsDistinctConsecutiveNumbers) {
    Scratch scratch;
    const fs::path file = scratch.write("DL_Tessa.vzklist", "00000000\r\n");
    // All eight processes are started before the first wait, so their fetches overlap and compete
    // for the lock.
    std::vector<std::unique_ptr<Child>> team;
    for (int i = 0; i < 8; ++i) {
        testing_support::ChildOptions options;
        // A file for each process keeps the printed lines from mixing.
        options.output = scratch.path("out" + std::to_string(i) + ".txt");
        team.push_back(std::make_unique<Child>(
            FETCH_HELPER, std::vector<std::string>{file.string(), "50"}, options));
    }
    // The helper exits with 1 after a failed fetch, so this also keeps its "failed" line from
    // reaching std::stoi below, which would throw.
    for (auto& member : team)
        ASSERT_EQ(member->wait(std::chrono::seconds(60)), 0);
    std::set<int> numbers;
    size_t count = 0;
    for (int i = 0; i < 8; ++i) {
        std::istringstream out(Scratch::read(scratch.path("out" + std::to_string(i) + ".txt")));
        for (std::string line; std::getline(out, line); ++count)
            numbers.insert(std::stoi(line));
    }
    // The count and the set work together: 400 lines and 400 distinct values mean no number came
    // twice, and with 1 as the lowest and 400 as the highest none can be missing.
    EXPECT_EQ(count, 400u);
    ASSERT_EQ(numbers.size(), 400u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 400);
    EXPECT_EQ(Scratch::read(file), "00000400\r\n");
}
