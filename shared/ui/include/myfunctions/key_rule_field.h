#pragma once
// A field's key rule (myfunctions/key_rules.h) on every way a user puts text into it.

#include "myfunctions/key_rules.h"

class QWidget;

namespace MyFunctions {

struct KeyRuleOptions {
    // What a pasted or dropped text becomes: every character through the rule, as if it had been
    // typed (true), or the text as it is, for a field whose Apply cleans what was pasted (false).
    // Line breaks and other control characters never go in.
    bool rulePastedText = true;
    // Ctrl+V and Shift+Insert paste (false: the keys are swallowed).
    bool pasteKeys = true;
};

// Gives the field (a QLineEdit, or an editable QComboBox) its rule for what the user enters:
// typed keys (also through an input method), Ctrl+V and Shift+Insert, the middle button's paste of
// the selection, the context menu's paste and dropped text; the combo box's completer offers only
// the entries the rule takes as they are. Text the program puts into the field (setText, an entry
// chosen from the list) is left as it is: the user's edits are the ones the field can undo.
// A field keeps the rule for its life; a second call replaces it.
void SetKeyRule(QWidget* field, KeyRule rule, KeyRuleOptions options = {});

}  // namespace MyFunctions
