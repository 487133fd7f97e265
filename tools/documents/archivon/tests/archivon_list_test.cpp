/*
 * Checks the row list against real files in a scratch folder: the states after loading, the states
 * and file modes after releasing and unreleasing, and the outcome of a failed change. Fixture
 * writes three files and a hand-back file whose extra line names a file that does not exist, and
 * each test loads its rows from there. The release test carries one memo through successive calls,
 * so the order of those calls decides when the reload message is expected.
 */
#include "archivon_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/scratch.h"

using namespace archivon;
using testing_support::Scratch;

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

MyFunctions::HandBackFile loaded(const std::filesystem::path& file) {
    MyFunctions::HandBackFile hs;
    EXPECT_TRUE(hs.load(file));
    return hs;
}

// The file system, except that changes to the named files fail.
class FailingPermissions : public FilePermissions {
public:
    explicit FailingPermissions(std::string path) : failing_(std::move(path)) {}
    bool setReadOnly(const std::string& path, bool readOnly, std::string* error) override {
        // Other paths go to the real implementation, so a single releaseRows call can mix
        // successes with a failure.
        if (path != failing_) return FilePermissions::setReadOnly(path, readOnly, error);
        *error = path + ": Operation not permitted";
        return false;
    }

private:
    std::string failing_;
};

std::vector<std::string> states(const std::vector<DocumentRow>& rows) {
    std::vector<std::string> result;
    for (const DocumentRow& row : rows)
        result.push_back(row.state);
    return result;
}

struct Fixture {
    Scratch scratch;
    // Members are initialised in declaration order, so the mask is set before the files below are
    // written. The expected 0644 after an unrelease depends on it. The call returns the previous
    // mask, which the destructor puts back.
    const mode_t umask = ::umask(022);
    std::string writable = scratch.write("P1/a.CATPart", "a").string();
    std::string released = scratch.write("P1/b.CATPart", "b").string();
    std::string last = scratch.write("P1/c.CATPart", "c").string();
    std::string missing = scratch.path("P1/gone.CATPart").string();
    std::filesystem::path hs;

    Fixture() {
        ::chmod(released.c_str(), 0444);
        ::chmod(last.c_str(), 0444);
        // The tests address the rows by this order: 0 is writable, 1 and 3 are read-only, 2 has no
        // file.
        hs = scratch.write("hs.dat", "a.CATPart;saved;none;yes;" + writable + "\r\n" +
                                         "b.CATPart;saved;none;no;" + released + "\r\n" +
                                         "gone.CATPart;saved;none;yes;" + missing + "\r\n" +
                                         "c.CATPart;saved;someone;no;" + last + "\r\n");
    }
    ~Fixture() { ::umask(umask); }
};

}  // namespace

TEST(ArchivonList, StatesAndPictures) {
    Fixture f;
    FilePermissions files;
    const auto rows = loadDocuments(loaded(f.hs), files);
    EXPECT_EQ(states(rows), (std::vector<std::string>{"yes-yes", "no-no", "new", "no-no"}));
    EXPECT_EQ(rows[2].status, "new");
    EXPECT_EQ(rows[3].owner, "someone");
    EXPECT_EQ(rows[3].path, f.last);
    // The state "-yes" is what a line with an empty access field and a writable file produces; it
    // matches no named state and falls to "red".
    struct Case {
        const char* state;
        const char* picture;
    } cases[] = {{"yes-yes", "green"}, {"no-yes", "green_red"}, {"new", "green_blue"},
                 {"yes-no", "red"},    {"no-no", "red"},        {"-yes", "red"}};
    for (const Case& c : cases)
        EXPECT_STREQ(pictureName(c.state), c.picture) << c.state;
}

// Release and unrelease act on the files: the write bits go and come back (as the umask allows),
// the rows show what the files are now, and the reload message comes once.
TEST(ArchivonList, ReleaseAndUnreleaseFiles) {
    Fixture f;
    FilePermissions files;
    auto rows = loadDocuments(loaded(f.hs), files);
    int memo = countToReload(rows);
    ASSERT_EQ(memo, 0);

    ReleaseOutcome outcome = releaseRows(rows, {0}, true, memo, files);
    EXPECT_EQ(modeOf(f.writable), 0444u);
    EXPECT_EQ(states(rows)[0], "yes-no");
    EXPECT_FALSE(outcome.reloadMessage);

    outcome = releaseRows(rows, {0}, false, memo, files);  // back: no reload needed
    EXPECT_EQ(modeOf(f.writable), 0644u);
    // The "yes" before the dash survives the round trip, so the count of "no-yes" rows stays 0 and
    // no message is due.
    EXPECT_EQ(states(rows)[0], "yes-yes");
    EXPECT_FALSE(outcome.reloadMessage);

    // The last row counts like every other one.
    outcome = releaseRows(rows, {3}, false, memo, files);
    EXPECT_EQ(modeOf(f.last), 0644u);
    EXPECT_EQ(states(rows)[3], "no-yes");
    EXPECT_TRUE(outcome.reloadMessage);
    EXPECT_EQ(memo, 1);
    // The file is already writable and the count is still 1, equal to the memo.
    outcome = releaseRows(rows, {3}, false, memo, files);
    EXPECT_FALSE(outcome.reloadMessage);

    // Three selected rows, one of them without a file.
    outcome = releaseRows(rows, {1, 2, 3}, false, memo, files);
    // Row 1 joins row 3 in "no-yes", which lifts the count from 1 to 2; row 2 is skipped and keeps
    // "new".
    EXPECT_EQ(states(rows), (std::vector<std::string>{"yes-yes", "no-yes", "new", "no-yes"}));
    EXPECT_TRUE(outcome.reloadMessage);
    EXPECT_EQ(memo, 2);
    outcome = releaseRows(rows, {0, 1, 2, 3}, true, memo, files);
    EXPECT_EQ(states(rows), (std::vector<std::string>{"yes-no", "no-no", "new", "no-no"}));
    EXPECT_FALSE(outcome.reloadMessage);
    // A release raises no message but still brings the memo down from 2 to 0.
    EXPECT_EQ(memo, 0);
    for (const std::string& path : {f.writable, f.released, f.last})
        EXPECT_EQ(modeOf(path), 0444u);
    EXPECT_FALSE(std::filesystem::exists(f.missing));
    EXPECT_TRUE(outcome.failures.empty());
}

// A change that fails leaves the file as it was: its row says so, and the file is named.
TEST(ArchivonList, FailedChangeShowsTheTrueState) {
    Fixture f;
    FailingPermissions files(f.released);
    auto rows = loadDocuments(loaded(f.hs), files);
    int memo = 0;
    // Row 0 is writable already, row 1 fails and row 3 changes, so the count goes from 0 to 1 and
    // the message is due despite the failure.
    const ReleaseOutcome outcome = releaseRows(rows, {0, 1, 3}, false, memo, files);
    EXPECT_EQ(states(rows), (std::vector<std::string>{"yes-yes", "no-no", "new", "no-yes"}));
    EXPECT_EQ(modeOf(f.released), 0444u);
    ASSERT_EQ(outcome.failures.size(), 1u);
    const std::string message = failureMessage(outcome.failures);
    EXPECT_NE(message.find(f.released), std::string::npos);
    EXPECT_EQ(message.find(f.last), std::string::npos);
    EXPECT_TRUE(outcome.reloadMessage);
}
