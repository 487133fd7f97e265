#pragma once
// The walk of a window's one-line fields: a text as a user copies it from a mail or a spreadsheet
// cell (a tab, CR LF, the ";" that the suite's records use as separator, a control character and a
// line of 300 characters) pasted into every line edit the user can enter text into, by every way
// a paste comes in, as real key and mouse events (testing/user_input.h). For GUI test programs.

#include <QString>
#include <vector>

class QLineEdit;
class QWidget;

namespace testing_support {

// The hostile paste: "A<TAB>B<CR><LF>C;D<U+0001>E" and a line of 300 characters.
QString hostilePaste();

// The line edits of the window that the user can enter text into: shown, enabled and not
// read-only, those of editable combo boxes and of spin boxes included, in the order of the
// window's children.
std::vector<QLineEdit*> enterableFields(const QWidget* window);

// Pastes hostilePaste() into each enterable field of the window with Ctrl+V, Shift+Insert, the
// middle button, the context menu (the field's standard one: a menu of the program's own offers no
// paste) and a drop, and expects the field then to hold one line: no
// control character, no more characters than its maximum; `refusing` fields (their object names,
// or those of their combo or spin box) also never hold `separator`. After each paste the field
// gets its text back, as an edit of the user's (textEdited), so that the form follows it. Returns
// the names of the fields it walked, so that a test can tell that it reached the fields it means.
std::vector<QString> expectFieldsHoldOneLine(QWidget* window,
                                             const std::vector<QString>& refusing = {},
                                             QChar separator = ';');

// The name of a field as the walk reports it: its own object name, else that of its combo or
// spin box, else its class.
QString fieldName(const QLineEdit* edit);

}  // namespace testing_support
