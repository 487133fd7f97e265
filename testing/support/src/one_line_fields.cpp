/*
 * Pastes a text with line breaks and control characters into the enterable line edits of a Qt
 * window, along several input paths, and checks that each field then holds one line within its
 * length limit. The previous text is put back after each paste that arrived, so every path starts
 * from the same state. The names of the visited fields are returned, which lets a caller check
 * that the expected ones were covered.
 */
#include "testing/one_line_fields.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "testing/user_input.h"

namespace testing_support {
namespace {

// The widget a user enters the field's text through: its combo box, else the field itself.
QWidget* entryOf(QLineEdit* edit) {
    if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
        combo && combo->lineEdit() == edit)
        return combo;
    return edit;
}

bool isControl(QChar c) {
    const char16_t u = c.unicode();
    // The ranges are the C0 controls, DEL with the C1 controls, and the Unicode line and paragraph
    // separators. Tab is 0x09 and therefore counts.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

}  // namespace

QString hostilePaste() {
    // The text has 8 + 1 + 1 + 300 = 310 characters, so it also tests length limits below that.
    // U+0001 is added separately because "\x01E" in a literal would be read as one escape.
    return QString("A\tB\r\nC;D") + QChar(0x01) + "E" + QString(300, QChar('x'));
}

QString fieldName(const QLineEdit* edit) {
    if (!edit->objectName().isEmpty()) return edit->objectName();
    if (const QWidget* parent = edit->parentWidget();
        parent &&
        (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)) &&
        !parent->objectName().isEmpty())
        return parent->objectName();
    // The class name is not unique: two unnamed fields share it, in the returned list as well as
    // in the refusing list.
    return edit->metaObject()->className();
}

std::vector<QLineEdit*> enterableFields(const QWidget* window) {
    std::vector<QLineEdit*> fields;
    // The search goes through all descendants, so fields of a dialog parented to this window are
    // sorted out by their own window().
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        if (edit->window() == window && edit->isVisible() && edit->isEnabled() &&
            !edit->isReadOnly())
            fields.push_back(edit);
    return fields;
}

std::vector<QString> expectFieldsHoldOneLine(QWidget* window, const std::vector<QString>& refusing,
                                             QChar separator) {
    const InputPath paths[] = {InputPath::CtrlV, InputPath::ShiftInsert, InputPath::MiddleButton,
                               InputPath::ContextMenu, InputPath::Drop};
    std::vector<QString> walked;
    for (QLineEdit* edit : enterableFields(window)) {
        const QString name = fieldName(edit);
        walked.push_back(name);
        const bool refusesSeparator =
            std::find(refusing.begin(), refusing.end(), name) != refusing.end();
        const QString before = edit->text();
        for (InputPath path : paths) {
            // A field with a menu of its own offers no paste in it.
            if (path == InputPath::ContextMenu &&
                edit->contextMenuPolicy() != Qt::DefaultContextMenu)
                continue;
            SCOPED_TRACE(name.toStdString() + " " + inputPathName(path));

            if (!enterText(entryOf(edit), hostilePaste(), path)) {
                ADD_FAILURE() << "the paste did not reach the field";
                continue;
            }
            const QString text = edit->text();
            for (QChar c : text)
                if (isControl(c)) {
                    ADD_FAILURE() << "the field holds U+" << std::hex << int(c.unicode()) << ": \""
                                  << text.toStdString() << "\"";
                    // One report per paste is enough; the text in it shows the rest.
                    break;
                }
            EXPECT_LE(text.size(), edit->maxLength());
            if (refusesSeparator) {
                EXPECT_FALSE(text.contains(separator)) << text.toStdString();
            }
            // Back as the user's edit, so that a form that follows its fields' edits follows.
            edit->setText(before);
            // setText emits textChanged but not textEdited, so slots that listen for user edits
            // need the signal sent by hand.
            emit edit->textEdited(before);
        }
    }
    return walked;
}

}  // namespace testing_support
