#pragma once
// The one place through which the user's text goes into a one-line field of the suite's windows:
// every line edit holds one line, and a field's key rule (myfunctions/key_rules.h) holds on every
// way a user puts text into it.

#include "myfunctions/key_rules.h"

class QWidget;

namespace MyFunctions {

// Every line edit of the application holds one line: a line break, a tab or another control
// character never goes in, whichever way the user enters text: typed keys (also through an input
// method), Ctrl+V and Shift+Insert, the middle button's paste of the selection, the context menu's
// paste, a drop, the completer of an editable combo box. It holds for every QLineEdit as Qt
// polishes it, those of combo and spin boxes and of Qt's own dialogs included, below the field's
// own key rule (SetKeyRule) and before any validator the form gave the field. A pasted or dropped
// text goes through the rules whole, and then the field's maximum length cuts it.
// Text the program puts into a field (setText, an entry chosen from the list) is left as it is:
// the user's edits are the ones the field can undo.
// Every program calls it once, right after it made its QApplication; later calls for the same
// application do nothing.
void InstallOneLineFields();

struct KeyRuleOptions {
    // What a pasted or dropped text becomes: every character through the rule, as if it had been
    // typed (true); or, for a field whose Apply cleans what was pasted (false), the characters
    // that the rule turns into others are turned as typed ones are (a blank into "_", "ä" into
    // "AE"), and those it refuses stay for Apply to clean.
    bool rulePastedText = true;
    // Ctrl+V and Shift+Insert paste (false: the keys are swallowed).
    bool pasteKeys = true;
};

// Gives the field (a QLineEdit, or an editable QComboBox) its own rule for what the user enters,
// on top of the one-line rule (and installs that, InstallOneLineFields): on every way text comes
// in, as above; the combo box's completer offers only the entries the rule takes as they are.
// A field keeps the rule for its life; a second call replaces it.
void SetKeyRule(QWidget* field, KeyRule rule, KeyRuleOptions options = {});

}  // namespace MyFunctions
