#pragma once
// Small pieces the Substro windows share: colours, typed-character rules, message boxes and the
// modal run of a secondary window.

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "myfunctions/key_rules.h"
#include "myfunctions/messages.h"

class QDialog;
class QTableWidget;
class QWidget;

namespace substro {

inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string s(const QString& text) {
    return text.toStdString();
}

QColor editColour();   // red 244, green 247, blue 245
QColor errorColour();  // red 255, green 81, blue 81
// The field's background.
void setFieldColour(QWidget* field, const QColor& colour);
// The look of the suite's forms: light grey, Tahoma, the edit colour for edit boxes.
void styleForm(QWidget* form);

// The grids of the windows: rows of 20 pixels selected whole, no row titles, resizable columns,
// a grey title row with its text 2 pixels in, and a popup menu of the window's own.
void setUpGrid(QTableWidget* grid);
// Widens the first columns where their titles need more room than they have in the desktop's
// fonts; a wider column stays as it is.
void fitTitles(QTableWidget* grid, int columns);

// Apply's checks of what the user entered. fieldHolds: the characters are ones the rule takes as
// they are, or ones the text the dialog showed held (MyFunctions::EnteredTextFollowsKeyRule).
// fitsRecordField: a text that goes into a file as a field holds no ";" and no line break. A
// failing field turns red and the message (information, "Material Management") says why.
bool fieldHolds(QWidget* field, const QString& text, const QString& programText,
                const MyFunctions::KeyRule& rule, const char* message);
bool fitsRecordField(QWidget* field, const QString& text, const char* message);

// A message at the mouse cursor; `defaultButton` (0: the first) is the one Enter presses.
MyFunctions::ModalResult atCursor(const std::string& text, const char* title,
                                  MyFunctions::TMsgDlgType type,
                                  MyFunctions::TMsgDlgButtons buttons = MyFunctions::mbOK,
                                  MyFunctions::TMsgDlgButtons defaultButton = 0);

// Shows the dialog modally. While it shows it is the program's front form: messages suspend and
// bring forward this one, never the body dialog, which stays as it is.
int runModal(QDialog* dialog);

// The dialog's place at the centre of another window.
void centreOn(QWidget* dialog, const QWidget* on);

}  // namespace substro
