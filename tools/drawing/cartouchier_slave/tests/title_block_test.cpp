/*
 * Checks the title-block helpers without opening a window: value names, lock states, the value a
 * locked field shows, what Apply writes, and the status, number and date texts. The tests that
 * touch the tool key declare a Scratch before their first access, write values through the
 * settings functions or the code under test, and read the outcome back. The remaining tests
 * compare return values only.
 */
#include "title_block.h"

#include <gtest/gtest.h>

#include <tuple>

#include "myfunctions/settings.h"
#include "platform/registry.h"
#include "testing/scratch.h"

using namespace cartouchier;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegString;
using testing_support::Scratch;

namespace {

// Names the same key as the literal path in hasValue, which adds "Software"; change both together.
const char* kKey = "Tessa\\Cartouchier";

// Tells a value written empty from one never written, which ReadRegString cannot do because it
// returns the default for both.
bool hasValue(const std::string& name) {
    return platform::registry::Registry()
        .value(platform::registry::Root::CurrentUser, "Software\\Tessa\\Cartouchier", name)
        .has_value();
}

}  // namespace

TEST(TitleBlock, ValueNames) {
    EXPECT_EQ(currValueName("Scale"), "#Tessa_DRW_Scale_CurrValue");
    EXPECT_EQ(actValueName("Scale"), "#Tessa_DRW_Scale_ActValue");
}

TEST(TitleBlock, LocksDefaultToAutomaticButCreatorAndApprover) {
    Scratch scratch;
    const LockStates defaults = readLocks(kKey);
    for (size_t i = 0; i < lockSpecs().size(); ++i) {
        const bool manualByDefault =
            lockSpecs()[i].lock == Lock::Creator || lockSpecs()[i].lock == Lock::Approver;
        EXPECT_EQ(defaults[i], manualByDefault) << lockSpecs()[i].storedAs;
    }
    // Every state is set against its default, so a lock that was not stored would read back as its
    // default and fail the comparison.
    LockStates flipped = defaults;
    for (bool& state : flipped)
        state = !state;
    writeLocks(kKey, flipped);
    EXPECT_EQ(readLocks(kKey), flipped);
}

TEST(TitleBlock, LockedFieldsShowHeldOfferedOrUserAndDate) {
    Scratch scratch;
    WriteRegString(kKey, currValueName("Weight"), "12,5");
    WriteRegString(kKey, actValueName("Weight"), "13.0");
    WriteRegString(kKey, currValueName("Creator"), "old");
    // The offered creator is there to be ignored: the automatic state must give "me", not
    // "offered".
    WriteRegString(kKey, actValueName("Creator"), "offered");
    WriteRegString(kKey, currValueName("Create_Date"), "2020/01/01");
    const Exchange exchange(kKey);
    EXPECT_EQ(exchange.locked(Lock::Weight, "Weight", true, "me", "today"), "12,5");
    EXPECT_EQ(exchange.locked(Lock::Weight, "Weight", false, "me", "today"), "13.0");
    EXPECT_EQ(exchange.locked(Lock::Creator, "Creator", true, "me", "today"), "old");
    EXPECT_EQ(exchange.locked(Lock::Creator, "Creator", false, "me", "today"), "me");
    EXPECT_EQ(exchange.locked(Lock::Creator, "Create_Date", true, "me", "today"), "2020/01/01");
    EXPECT_EQ(exchange.locked(Lock::Creator, "Create_Date", false, "me", "today"), "today");
    EXPECT_EQ(exchange.locked(Lock::Approver, "Approve_Date", false, "me", "today"), "today");
    EXPECT_EQ(exchange.curr("Missing"), "");
}

TEST(TitleBlock, StatusPreselection) {
    // "a" and "AP" show that the match is case-sensitive and covers the whole text.
    const std::pair<const char*, const char*> cases[] = {
        {"A", "A"}, {"P", "P"}, {"D", "D"}, {"", "D"}, {"X", "D"}, {"a", "D"}, {"AP", "D"}};
    for (const auto& [held, shown] : cases)
        EXPECT_EQ(statusEntry(held), shown) << held;
}

TEST(TitleBlock, ApplyWritesEveryAppliedFieldAndNothingElse) {
    Scratch scratch;
    // Number is passed in although it is not an applied field, so the last check can prove that it
    // is dropped.
    writeActValues(kKey, {{"Name", "Halter"}, {"Weight", "1.5"}, {"Number", "4711"}});
    EXPECT_EQ(appliedFields().size(), 22u);
    EXPECT_EQ(ReadRegString(kKey, actValueName("Name"), "?"), "Halter");
    EXPECT_EQ(ReadRegString(kKey, actValueName("Weight"), "?"), "1.5");
    // Written, empty: an empty string reads as the default.
    EXPECT_EQ(ReadRegString(kKey, actValueName("Treatment_de"), "?"), "?");
    EXPECT_TRUE(hasValue(actValueName("Treatment_de")));
    EXPECT_FALSE(hasValue(actValueName("Number")));
}

TEST(TitleBlock, DatesUseTheSeparatorOfTheShortFormat) {
    // In "d'.'M'.'yy" the letter and the quote are skipped and "." is taken; "dMy" has no
    // candidate, so "/" remains.
    const std::pair<const char*, const char*> cases[] = {
        {"dd.MM.yy", "."}, {"M/d/yy", "/"}, {"yyyy-MM-dd", "-"}, {"d'.'M'.'yy", "."}, {"dMy", "/"}};
    for (const auto& [format, separator] : cases)
        EXPECT_EQ(dateSeparator(format), separator) << format;
    // A blank is no separator: the locale's numeric date format has one ("C": %m/%d/%y).
    const std::tuple<const char*, const char*, const char*> numeric[] = {
        {"d MMM yyyy", "%m/%d/%y", "/"}, {"d MMM yyyy", "%d.%m.%Y", "."},
        {"d MMM yyyy", "%e %b %Y", "/"}, {"d MMM yyyy", "", "/"},
        {"dd.MM.yy", "%m/%d/%y", "."},
    };
    // "%e %b %Y" must give "/", so neither the percent sign nor the blank counts; the last row
    // shows the short format winning over the numeric one.
    for (const auto& [format, numericFormat, separator] : numeric)
        EXPECT_EQ(dateSeparator(format, numericFormat), separator)
            << format << " " << numericFormat;
    EXPECT_EQ(numberKey(','), ",");
    EXPECT_EQ(numberKey(';'), "");
    EXPECT_EQ(dateText(2024, 5, 7, "."), "2024.05.07");
    // The year is padded to four digits as well: 987 becomes "0987".
    EXPECT_EQ(dateText(987, 12, 31, "/"), "0987/12/31");
}
