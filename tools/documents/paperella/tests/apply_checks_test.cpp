/*
 * Tests runApplyChecks, which takes the dialog's boxes and either stops with a message and marked
 * boxes or returns the finished designation and list entry. Each test starts from input(), whose
 * boxes satisfy the Standard rules, and changes just what it is about, so that an outcome can be
 * put down to that change. The folder checks and the list search are callbacks in the input, which
 * lets the tests run without a disk or a document list.
 */
#include "apply_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace paperella;

namespace {

// The boxes in order: pre-number, number, suffix, revision, name, variant. They fit the Standard
// first-run rules: no pre-number, eight characters of number, one of suffix. `shown` is a copy, so
// a box counts as untouched until a test changes `boxes` alone.
ApplyInput input(Mode mode) {
    ApplyInput in;
    in.mode = mode;
    in.rules = firstRunNomenclature(Edition::Standard);
    in.boxes = {"", "00000042", "L", "001", "SHAFT", "230101"};
    in.shown = in.boxes;
    in.today = "240305";
    in.folderExists = [](const std::string&) { return true; };
    in.folderWritable = [](const std::string&) { return true; };
    return in;
}

}  // namespace

// The designation, its entry and what Apply makes of the boxes on the way.
TEST(ApplyChecks, PassingInputBecomesDesignationAndEntry) {
    ApplyInput in = input(Mode::Blankora);
    in.rules.preNumber = true;
    // "+" separates the parts of a designation and ";" those of an entry, so neither may survive
    // inside a part: "a+b;c" becomes "a_b_c" and "0,1" becomes "0_1". The "/" of "x/1" is dropped,
    // and the empty variant takes today's date, 240305.
    in.boxes = {"x/1", "12345678", "L", "0,1", "a+b;c", ""};
    std::string listOf;  // the entry goes into the list of the pre-number it names
    in.findList = [&](Designation& d) { listOf = d.preNumber; };
    const ApplyOutcome out = runApplyChecks(in);
    ASSERT_EQ(out.kind, ApplyOutcome::Kind::Passed) << out.message.text;
    EXPECT_EQ(listOf, "x1");
    EXPECT_EQ(out.designation, "x1-12345678L+0_1+a_b_c+240305");
    EXPECT_EQ(out.entry, "x1-12345678L;0_1;240305");
    EXPECT_EQ(out.numberAndSuffix, "x1-12345678L");
    // The checks write their results back into the input's boxes, so an input that has been run is
    // no longer the one that was set up.
    EXPECT_EQ(in.boxes.variant, "240305");

    // Only argument 2 can bring a ";" into number and suffix: it must not split the entry.
    ApplyInput semi = input(Mode::Quintaro);
    semi.rules.suffixMax = 2;
    semi.boxes.partNumber = "1234;678";
    semi.boxes.suffix = ";";
    // Copying the boxes makes the semicolons count as what the dialog showed; as typed input they
    // would meet the rules for entered text.
    semi.shown = semi.boxes;
    EXPECT_EQ(runApplyChecks(semi).entry, "1234_678_;001;230101");
}

// A drawing is handed back unchecked; in the modes that leave the type alone a stored drawing
// type does not skip the checks of a renamed or versioned document.
TEST(ApplyChecks, DrawingShortcutOnlyWhereTheTypeIsChosen) {
    for (Mode mode : {Mode::Blankora, Mode::Unnamed, Mode::Mondrel, Mode::Keepwise}) {
        ApplyInput in = input(mode);
        in.type = DocType::Drawing;
        // The empty name would stop a run that gets as far as the name check, so DrawingAccepted
        // proves that the checks were skipped.
        in.boxes.name.clear();
        const ApplyOutcome out = runApplyChecks(in);
        if (takesExistingDesignation(mode)) {
            EXPECT_EQ(out.kind, ApplyOutcome::Kind::Stopped);
            EXPECT_EQ(out.message.text, "Please enter a document name.");
        } else {
            EXPECT_EQ(out.kind, ApplyOutcome::Kind::DrawingAccepted);
        }
    }
}

// Without a list, the fetch may replace the number; renaming and versioning keep theirs.
TEST(ApplyChecks, FetchForAMissingListKeepsTheNumberOfRenameAndVersion) {
    for (Mode mode : {Mode::Blankora, Mode::Mondrel, Mode::Quintaro}) {
        ApplyInput in = input(mode);
        // Differs from what the boxes build, so the renaming run is not stopped for having changed
        // nothing.
        in.oldDesignation = "old";
        // Plays a fetch that leaves the number empty. Blankora takes the empty number over and
        // stops on it; Mondrel and Quintaro must come out with the number they went in with.
        in.findList = [](Designation& d) { d.partNumber.clear(); };
        const ApplyOutcome out = runApplyChecks(in);
        if (mode == Mode::Blankora) {
            EXPECT_EQ(out.message.title, "Part Number is missing!");
        } else {
            EXPECT_EQ(out.kind, ApplyOutcome::Kind::Passed);
            EXPECT_EQ(in.boxes.partNumber, "00000042");
        }
    }
}

// Each failing input stops Apply with its own message and marks its box; the first failing rule
// wins.
TEST(ApplyChecks, FailureTable) {
    // `textStart` is compared with the beginning of the message only, while `marked` must match
    // exactly, so an empty list means that no box may be marked.
    struct Case {
        const char* what;
        std::function<void(ApplyInput&)> change;
        const char* title;
        const char* textStart;
        std::vector<Box> marked;
        bool offerSettings;
    };
    // Each change breaks one rule of the Blankora input. Where a case needs another edition or
    // mode, it also sets the boxes that an earlier rule would otherwise refuse.
    const Case cases[] = {
        {"start-up index",
         [](ApplyInput& in) { in.startUpIndexValid = false; },
         "Error!",
         "Please select a valid startup document",
         {},
         false},
        {"missing folder",
         [](ApplyInput& in) {
             in.projectDirChecked = true;
             in.folderExists = [](const std::string&) { return false; };
         },
         "Error!",
         "Selected folder dos not exist!",
         {Box::ProjectDir},
         false},
        {"read-only folder",
         [](ApplyInput& in) {
             // folderExists still answers true, so the run gets past the existence check and fails
             // on the rights alone.
             in.projectDirChecked = true;
             in.folderWritable = [](const std::string&) { return false; };
         },
         "Error!",
         "You do not have sufficient rights",
         {Box::ProjectDir},
         false},
        {"no pre-number",
         [](ApplyInput& in) { in.rules.preNumber = true; },
         "Pre Number is missing!",
         "Please uncheck \"Pre Number\"",
         {Box::PreNumber},
         true},
        {"short pre-number",
         [](ApplyInput& in) {
             // The Standard rules set both minimum and maximum to 2, so "X" is one character short
             // and the "XYZ" of the next case one too long.
             in.rules.preNumber = true;
             in.boxes.preNumber = "X";
         },
         "Pre Number to short!",
         "Please change your settings if Pre Number must be shorter then 2 digits!\n\r\n\rWould",
         {Box::PreNumber},
         true},
        {"long pre-number",
         [](ApplyInput& in) {
             in.rules.preNumber = true;
             in.boxes.preNumber = "XYZ";
         },
         "Pre Number to long!",
         "Please change your settings if Pre Number must be longer then 2",
         {Box::PreNumber},
         true},
        {"no number",
         [](ApplyInput& in) { in.boxes.partNumber.clear(); },
         "Part Number is missing!",
         "Please enter document number first.",
         {Box::PartNumber},
         false},
        {"short number",
         [](ApplyInput& in) { in.boxes.partNumber = "123"; },
         "Part Number to short!",
         "If Part Number must be shorter then 8 digits",
         {Box::PartNumber},
         true},
        {"long number",
         [](ApplyInput& in) { in.boxes.partNumber = "100000000"; },
         "Part Number to long!",
         "If Part Number must be longer then 8 digits",
         {Box::PartNumber},
         true},
        {"Velmora number",
         [](ApplyInput& in) {
             // The number stays "00000042", which has the right length for the Standard rules but
             // not the form that Velmora takes.
             in.edition = Edition::Velmora;
             in.boxes.revision = in.shown.revision = "AA";  // the preset
         },
         "Error!",
         "Document number is not valid.",
         {Box::PartNumber},
         false},
        {"no suffix",
         [](ApplyInput& in) { in.boxes.suffix.clear(); },
         "Suffix (part number extension) is missing!",
         "Please uncheck \"Suffix\"",
         {Box::Suffix},
         true},
        {"long suffix",
         [](ApplyInput& in) { in.boxes.suffix = "LR"; },
         "Part number extension (Suffix) to long!",
         "If Suffix must be longer then 1 digits",
         {Box::Suffix},
         true},
        {"Velmora comment",
         [](ApplyInput& in) {
             // "-1234-1234" has the form Velmora takes; its ten characters pass although the rules
             // still say eight. With the number and the two-character revision accepted, the
             // comment is what stops the run.
             in.edition = Edition::Velmora;
             in.mode = Mode::Quintaro;
             in.boxes.partNumber = "-1234-1234";
             in.boxes.revision = in.shown.revision = "AA";  // the preset
         },
         "Change Management",
         "It is mandatory to fill out the comment box",
         {},
         false},
        {"long variant",
         [](ApplyInput& in) { in.boxes.variant = "2301011"; },
         "Error!",
         "Variant is not valid -> 6 characters max!",
         {Box::Variant},
         false},
        {"revision",
         [](ApplyInput& in) { in.boxes.revision = "01"; },
         "Revision not valid!",
         "Please enter a 3 digit number!",
         {Box::Revision},
         false},
        {"Velmora revision",
         [](ApplyInput& in) {
             // The number is acceptable here, so the run reaches the revision, still "001": right
             // for Standard with its three digits, one character too long for Velmora.
             in.edition = Edition::Velmora;
             in.boxes.partNumber = "-1234-1234";
         },
         "Error!",
         "Revision is not valid -> it has to have 2 characters!",
         {Box::Revision},
         false},
        {"long name",
         [](ApplyInput& in) { in.boxes.name = std::string(51, 'N'); },
         "Error!",
         "Name is not valid -> 50 characters max!",
         {Box::Name},
         false},
        {"no name",
         [](ApplyInput& in) { in.boxes.name.clear(); },
         "Error!",
         "Please enter a document name.",
         {Box::Name},
         false},
        {"unchanged rename",
         [](ApplyInput& in) {
             // Exactly what the unchanged boxes build: number and suffix run together, then
             // revision, name and variant joined by "+". The empty pre-number adds no "-".
             in.mode = Mode::Mondrel;
             in.oldDesignation = "00000042L+001+SHAFT+230101";
         },
         "Paperella",
         "No change in dokument designation detected.",
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh input for every case, since both the change and the checks alter it.
        ApplyInput in = input(Mode::Blankora);
        c.change(in);
        const ApplyOutcome out = runApplyChecks(in);
        EXPECT_EQ(out.kind, ApplyOutcome::Kind::Stopped);
        EXPECT_EQ(out.message.title, c.title);
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // message begins with textStart.
        EXPECT_EQ(out.message.text.rfind(c.textStart, 0), 0u) << out.message.text;
        EXPECT_EQ(out.marked, c.marked);
        EXPECT_EQ(out.offerSettings, c.offerSettings);
        // A message that offers the settings is a yes/no question; the others are plain notices.
        EXPECT_EQ(out.message.yesNo, c.offerSettings);
    }
}

// What the user entered into a box must be what the box takes; a box that still holds what the
// dialog showed (argument 2 of a renamed or versioned document) keeps it, but never a line break.
TEST(ApplyChecks, EnteredBoxesHoldWhatTheirKeysTake) {
    // An empty `refused` means that the input must pass. `message` may stand anywhere in the text;
    // its default is the wording shared by the refusals for characters a box does not take.
    struct Case {
        const char* what;
        std::function<void(Designation&)> enter;
        bool asShown;
        std::optional<Box> refused;
        const char* message = "is not valid -> it may hold";
    };
    // The values keep to the permitted lengths, so that length is not what stops them: "MY_SHAFT"
    // has eight characters like a valid number, and "0\n1" three like a valid revision. The same
    // kind of text appears once as entered and once as shown, to pin down the difference.
    const Case cases[] = {
        {"letters in the number", [](Designation& d) { d.partNumber = "MY_SHAFT"; }, false,
         Box::PartNumber},
        {"letters in the number from argument 2", [](Designation& d) { d.partNumber = "12AB5678"; },
         true, std::nullopt},
        {"a point in the name", [](Designation& d) { d.name = "MY.SHAFT"; }, false, Box::Name},
        {"a point in the name from argument 2", [](Designation& d) { d.name = "MY.SHAFT"; }, true,
         std::nullopt},
        {"a blank in the suffix", [](Designation& d) { d.suffix = " "; }, false, std::nullopt},
        {"a line break in the revision", [](Designation& d) { d.revision = "0\n1"; }, true,
         Box::Revision, "Revision is not valid -> it holds a line break (LF)!"},
        {"a semicolon in the variant, cleaned", [](Designation& d) { d.variant = "23;101"; }, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ApplyInput in = input(Mode::Quintaro);
        c.enter(in.boxes);
        // Must follow the change: with the copy, the new value counts as what the dialog showed;
        // without it, `shown` keeps the values of input() and the box counts as edited by the
        // user.
        if (c.asShown) in.shown = in.boxes;
        const ApplyOutcome out = runApplyChecks(in);
        if (!c.refused) {
            EXPECT_EQ(out.kind, ApplyOutcome::Kind::Passed) << out.message.text;
            continue;
        }
        EXPECT_EQ(out.kind, ApplyOutcome::Kind::Stopped);
        EXPECT_EQ(out.marked, std::vector<Box>{*c.refused});
        EXPECT_EQ(out.message.title, "Error!");
        EXPECT_NE(out.message.text.find(c.message), std::string::npos) << out.message.text;
    }
    // Both folder callbacks answer true, so only the characters in the path can stop these two
    // runs.
    ApplyInput folder = input(Mode::Blankora);
    folder.projectDirChecked = true;
    folder.projectDir = "/projects/a;b";
    const ApplyOutcome refused = runApplyChecks(folder);
    EXPECT_EQ(refused.marked, std::vector<Box>{Box::ProjectDir});
    EXPECT_EQ(refused.message.text,
              "The selected folder cannot be handed over: its path holds \";\". Please select "
              "another folder.");
    // A tab would be invisible in the message, so it is named in words where the semicolon is
    // quoted.
    folder.projectDir = "/projects/a\tb";
    EXPECT_NE(runApplyChecks(folder).message.text.find("its path holds a tab."), std::string::npos);

    ApplyInput velmora = input(Mode::Quintaro);
    velmora.edition = Edition::Velmora;
    // The form is right except for the "x". `shown` still holds the old number, so this one counts
    // as entered and its characters are checked.
    velmora.boxes.partNumber = "-1234-12x4";
    // Set in both places so that the revision counts as untouched and does not stop the run in
    // place of the number.
    velmora.boxes.revision = velmora.shown.revision = "AA";
    EXPECT_EQ(runApplyChecks(velmora).message.text,
              "Part Number is not valid -> it may hold digits and \"-\" only!");
}
