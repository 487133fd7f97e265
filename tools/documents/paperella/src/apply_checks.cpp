/*
 * Decides whether the entries of the dialog can be applied, and builds the designation and list
 * entry when they can. runApplyChecks() works through its steps in a fixed order and returns at
 * the first one that fails, with a message and, where a box is to blame, the box to mark. It edits
 * the caller's boxes as it goes: unused parts are emptied and texts cleaned before anything is
 * measured, and the list lookup may change the number before its length is judged. Drawings that
 * do not take an existing designation leave early without a designation.
 */
#include "apply_checks.h"

#include "myfunctions/key_rules.h"

namespace paperella {
namespace {

const char* const kSettingsQuestion = "Would you like to open the settings?";

// Builds a fresh outcome, so nothing the caller had put into another one is carried along. The
// settings flag goes into both the message and the outcome, which keeps the two in agreement.
ApplyOutcome stop(std::string text, std::string title, MessageKind kind, std::vector<Box> marked,
                  bool offerSettings = false) {
    ApplyOutcome outcome;
    outcome.kind = ApplyOutcome::Kind::Stopped;
    outcome.message = {std::move(text), std::move(title), kind, offerSettings};
    outcome.marked = std::move(marked);
    outcome.offerSettings = offerSettings;
    return outcome;
}

// ";" separates the fields of list entries and hand-back lines.
std::string withoutSemicolons(std::string text) {
    // Working byte by byte is fine for UTF-8, where a semicolon is never part of a longer
    // character. The length stays the same: "A;1" becomes "A_1".
    for (char& c : text)
        if (c == ';') c = '_';
    return text;
}

// One row ties together the value used to mark a box, the value that selects its key rule and the
// field holding its text. The member pointer lets the same row read the entered, shown and cleaned
// designation.
struct BoxRule {
    Box box;
    InputBox input;
    std::string Designation::*text;
    const char* name;  // as the messages call the box
};

// The order decides which box is reported when several are refused: with bad characters in Pre
// Number and Name, only Pre Number is named.
const BoxRule kBoxRules[] = {
    {Box::PreNumber, InputBox::PreNumber, &Designation::preNumber, "Pre Number"},
    {Box::PartNumber, InputBox::Number, &Designation::partNumber, "Part Number"},
    {Box::Suffix, InputBox::Suffix, &Designation::suffix, "Suffix"},
    {Box::Revision, InputBox::Revision, &Designation::revision, "Revision"},
    {Box::Name, InputBox::Name, &Designation::name, "Name"},
    {Box::Variant, InputBox::Variant, &Designation::variant, "Variant"},
};

// What the box takes as it is, for its message.
std::string allowed(InputBox box, Edition edition) {
    // This only words the message; typedText() makes the decision. A change to the characters
    // taken there needs the matching change here, or the message misleads the user.
    switch (box) {
        case InputBox::Number:
            return edition == Edition::Velmora ? "digits and \"-\"" : "digits";
        case InputBox::Revision:
            return "digits";
        case InputBox::Suffix:
            return "letters, digits, blanks, \"!\", \"#\", \"-\" and \"_\"";
        default:
            return "letters, digits, \"!\", \"#\", \"-\" and \"_\"";
    }
}

// The first box whose text (as Apply cleaned it) holds a character its key rule does not take as
// it is, unless the box still holds what the dialog showed in it; a line break never passes.
std::optional<ApplyOutcome> enteredBoxRefused(const ApplyInput& in, const Designation& entered,
                                              const Designation& cleaned) {
    for (const BoxRule& rule : kBoxRules) {
        const std::string& text = cleaned.*rule.text;
        // Compares the text from before the cleaning. Were the cleaned text used, a box the user
        // never touched could count as edited merely because cleaning replaced a character in it.
        const bool asShown = entered.*rule.text == in.shown.*rule.text;
        // Both branches must have the same type, hence the explicit KeyRule around the lambda. It
        // refers to rule and in, so it must not outlive this pass of the loop.
        const MyFunctions::KeyRule keyRule =
            asShown ? MyFunctions::TakesEveryCharacter() : MyFunctions::KeyRule([&](char32_t c) {
                return typedText(rule.input, c, in.edition);
            });
        const std::optional<char32_t> refused = MyFunctions::FirstCharacterNotTaken(text, keyRule);
        if (!refused) continue;
        // A control character (from argument 2, or a list) is named: no box holds one.
        if (MyFunctions::IsControlCharacter(*refused))
            return stop(std::string(rule.name) + " is not valid -> it holds " +
                            MyFunctions::CharacterName(*refused) + "!",
                        "Error!", MessageKind::Error, {rule.box});
        // Lists what the box takes instead of naming the character, which the user can see in the
        // box.
        return stop(std::string(rule.name) + " is not valid -> it may hold " +
                        allowed(rule.input, in.edition) + " only!",
                    "Error!", MessageKind::Error, {rule.box});
    }
    return std::nullopt;
}

}  // namespace

ApplyOutcome runApplyChecks(ApplyInput& in) {
    // An alias, not a copy: whatever the steps below change stays in the caller's boxes, even when
    // a later check stops.
    Designation& d = in.boxes;
    const Nomenclature& rules = in.rules;
    // 1. Parts of the designation that are not in use.
    if (!rules.suffix) d.suffix.clear();
    // Emptied before the checks, so leftover text in an unused part cannot cause a refusal. The
    // last step also adds the suffix without asking again whether it is in use.
    if (!rules.preNumber) d.preNumber.clear();

    // 3. The start-up document.
    if (!in.startUpIndexValid)
        return stop("Please select a valid startup document or choose \"Tessa Default\".", "Error!",
                    MessageKind::Error, {});

    // 4. A drawing takes its name from the drawing: nothing to check.
    if (in.type == DocType::Drawing && !takesExistingDesignation(in.mode)) {
        // Designation, entry and number are not filled on this path, so a caller has to look at
        // the kind before using them.
        ApplyOutcome outcome;
        outcome.kind = ApplyOutcome::Kind::DrawingAccepted;
        return outcome;
    }

    // 5. What a designation may not hold.
    const Designation entered = d;
    // The copy above must be taken before these lines, since the check below needs the text as
    // entered. Number and suffix get the lighter cleaning, which replaces semicolons only.
    d.preNumber = SanitizeDesignation(d.preNumber);
    d.revision = SanitizeDesignation(d.revision);
    d.name = SanitizeDesignation(d.name);
    d.variant = SanitizeDesignation(d.variant);
    d.partNumber = withoutSemicolons(d.partNumber);
    d.suffix = withoutSemicolons(d.suffix);
    // What was pasted or dropped into a box goes no further than what the box takes when typed:
    // the list's entry and the hand-back lines hold the designation's parts as fields.
    if (std::optional<ApplyOutcome> refused = enteredBoxRefused(in, entered, d)) return *refused;

    // 6. The project folder.
    if (in.projectDirChecked && !in.placeholderShown) {
        // The folder is a field of the hand-back line.
        if (const std::optional<char32_t> c =
                MyFunctions::FirstCharacterNotTaken(in.projectDir, MyFunctions::RefusesSeparator()))
            return stop("The selected folder cannot be handed over: its path holds " +
                            MyFunctions::CharacterName(*c) + ". Please select another folder.",
                        "Error!", MessageKind::Error, {Box::ProjectDir});
        // A callback that is not set counts as a failed check, here and for the write permission.
        // Existence is asked first so that a missing folder gets its own message and not the one
        // about rights.
        if (!in.folderExists || !in.folderExists(in.projectDir))
            return stop("Selected folder dos not exist! Please select a valid folder.", "Error!",
                        MessageKind::Error, {Box::ProjectDir});
        if (!in.folderWritable || !in.folderWritable(in.projectDir))
            return stop(
                "You do not have sufficient rights, to write to the selected folder. Please "
                "select a valid drive or folder.",
                "Error!", MessageKind::Error, {Box::ProjectDir});
    }

    // 7. The list to record in; renaming and versioning keep their own number.
    const Designation saved = d;
    // Unlike the folder callbacks this one is optional; without it the number stays as entered.
    if (in.findList) {
        in.findList(d);
        // Only pre-number and part number are put back. Other fields that the lookup changed keep
        // their new values in these modes too.
        if (keepsItsNumber(in.mode)) {
            d.preNumber = saved.preNumber;
            d.partNumber = saved.partNumber;
        }
    }

    // 8. The pre-number.
    if (rules.preNumber) {
        // Both limits are inclusive: with a minimum of 3 and a maximum of 5, lengths 3 to 5 pass,
        // 2 is too short and 6 too long. An empty pre-number gets a message of its own, whatever
        // the minimum.
        const size_t length = characterCount(d.preNumber);
        std::string title, text;
        if (length == 0) {
            title = "Pre Number is missing!";
            text =
                "Please uncheck \"Pre Number\" checkbox in your settings if Pre Number is not "
                "part of your nomenclature!\n\r\n\r";
        } else if (int(length) < rules.preNumberMin) {
            title = "Pre Number to short!";
            text = "Please change your settings if Pre Number must be shorter then " +
                   std::to_string(rules.preNumberMin) + " digits!\n\r\n\r";
        } else if (int(length) > rules.preNumberMax) {
            title = "Pre Number to long!";
            text = "Please change your settings if Pre Number must be longer then " +
                   std::to_string(rules.preNumberMax) + " digits!\n\r\n\r";
        }
        // The title doubles as the failure flag, so a new branch above has to set it or its text
        // is never shown.
        if (!title.empty())
            return stop(text + kSettingsQuestion, title, MessageKind::Error, {Box::PreNumber},
                        true);
    }

    // 9. The part number.
    const size_t numberLength = characterCount(d.partNumber);
    // This edition has a fixed length and ignores the configured limits. The example in the
    // message adds up to it: 1 + 4 + 1 + 4 = 10 characters.
    if (in.edition == Edition::Velmora) {
        if (numberLength != 10)
            return stop(
                "Document number is not valid. Please enter two 4-digit numbers initiating and "
                "separated with \"-\" (e.g. \"-1234-1234\").",
                "Error!", MessageKind::Error, {Box::PartNumber});
    } else if (numberLength == 0) {
        // An empty number points to the [New #] button and does not offer the settings, since no
        // limit is involved.
        return stop(
            "Please enter document number first. Or press the [New #] button to generate a "
            "sequential number.",
            "Part Number is missing!", MessageKind::Error, {Box::PartNumber});
    } else {
        std::string title, text;
        if (int(numberLength) < rules.partNumberMin) {
            title = "Part Number to short!";
            text = "If Part Number must be shorter then " + std::to_string(rules.partNumberMin) +
                   " digits then change your settings!";
        }
        // Not an else branch: if the minimum is set above the maximum, both tests can hold and
        // this message wins. With minimum 8, maximum 6 and length 7, the user reads that the
        // number is too long.
        if (int(numberLength) > rules.partNumberMax) {
            title = "Part Number to long!";
            text = "If Part Number must be longer then " + std::to_string(rules.partNumberMax) +
                   " digits then change your settings!";
        }
        if (!title.empty()) {
            // Kept in a variable because stop() has no parameter for the new-number flag, which is
            // set for a wrong length only.
            ApplyOutcome outcome = stop(text + "\n\r\n\r" + kSettingsQuestion, title,
                                        MessageKind::Error, {Box::PartNumber}, true);
            outcome.enableNewNumber = true;
            return outcome;
        }
    }

    // 10. The suffix.
    if (rules.suffix) {
        // A suffix in use must have at least one character; there is no configurable minimum. With
        // a maximum of 2, "AB" passes and "ABC" stops.
        const size_t length = characterCount(d.suffix);
        if (length == 0)
            return stop(
                "Please uncheck \"Suffix\" checkbox in your settings if Suffix (part number "
                "extension) is not part of your nomenclature!\n\r\n\r" +
                    std::string(kSettingsQuestion),
                "Suffix (part number extension) is missing!", MessageKind::Error, {Box::Suffix},
                true);
        if (int(length) > rules.suffixMax)
            return stop("If Suffix must be longer then " + std::to_string(rules.suffixMax) +
                            " digits then change your settings!\n\r\n\r" + kSettingsQuestion,
                        "Part number extension (Suffix) to long!", MessageKind::Error,
                        {Box::Suffix}, true);
    }

    // 11. Changes need a word of explanation in Velmora's versioning.
    if (in.edition == Edition::Velmora && in.comment.empty() && in.mode != Mode::Blankora &&
        in.mode != Mode::Keepwise && in.mode != Mode::Mondrel && in.mode != Mode::Twinnel)
        return stop("It is mandatory to fill out the comment box before continuing.",
                    "Change Management", MessageKind::Warning, {});

    // 12. - 14. Variant, revision and name.
    if (characterCount(d.variant) > 6)
        return stop("Variant is not valid -> 6 characters max!", "Error!", MessageKind::Error,
                    {Box::Variant});
    // Only the length is measured here; the characters were judged in step 5. "01" fits Velmora,
    // while the other editions need three characters, as in "001".
    if (in.edition == Edition::Velmora) {
        if (characterCount(d.revision) != 2)
            return stop("Revision is not valid -> it has to have 2 characters!", "Error!",
                        MessageKind::Error, {Box::Revision});
    } else if (characterCount(d.revision) != 3) {
        return stop("Please enter a 3 digit number!", "Revision not valid!", MessageKind::Error,
                    {Box::Revision});
    }
    // A name of exactly 50 characters still passes, and an empty one falls through to the next
    // check.
    if (characterCount(d.name) > 50)
        return stop("Name is not valid -> 50 characters max!", "Error!", MessageKind::Error,
                    {Box::Name});
    if (d.name.empty())
        return stop("Please enter a document name.", "Error!", MessageKind::Error, {Box::Name});

    // 15. - 17. The designation.
    if (d.variant.empty()) d.variant = in.today;
    // The variant was filled with today's value just above, after the limit of 6 was tested, so
    // that limit does not apply to the filled-in value. The default also lands in the caller's
    // box.
    ApplyOutcome outcome;
    outcome.designation = composeDesignation(d, rules.preNumber);
    // The comparison has to wait until the variant is filled, so that the finished designation is
    // compared with the old one. The composed text does not travel with the warning, because
    // stop() starts a new outcome.
    if (in.mode == Mode::Mondrel && outcome.designation == in.oldDesignation)
        return stop(
            "No change in dokument designation detected. The comment is not a part of part "
            "designation.",
            "Paperella", MessageKind::Warning, {});
    outcome.kind = ApplyOutcome::Kind::Passed;
    // Entry, designation and number are all built from the same final boxes; a change to them
    // between these calls would make the results disagree.
    outcome.entry = listEntry(d, rules.preNumber);
    outcome.numberAndSuffix = numberPart(d, rules.preNumber) + d.suffix;
    return outcome;
}

}  // namespace paperella
