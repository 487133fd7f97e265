/*
 * Builds the key tables and looks keys up in them. FrameAccelerators is a fixed list, while
 * ViewAccelerators reads the shortcuts the view's actions carry at the time of the call, so it has
 * to run before these are removed. MergeAccelerators joins the two, and FindAccelerator scans the
 * result from the front, which makes the order of entries the order of precedence.
 */
#include "key_table.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "meshview/view/view.h"

namespace meshview {
namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

}  // namespace

std::vector<stAccelEntry> FrameAccelerators() {
    // The editing and pane keys are in the table without a handler: they do nothing.
    return {
        {Qt::Key_N, kCtrl, false, kCmdFileNew},  {Qt::Key_O, kCtrl, false, kCmdFileOpen},
        {Qt::Key_S, kCtrl, false, kCmdFileSave}, {Qt::Key_F11, kNone, false, kCmdToggleFullScreen},
        {Qt::Key_E, kCtrl, false, 32794},        {Qt::Key_F, kCtrl, false, 32797},
        {Qt::Key_C, kCtrl, false, 57634},        {Qt::Key_Insert, kCtrl, false, 57634},
        {Qt::Key_Delete, kShift, false, 57635},  {Qt::Key_X, kCtrl, false, 57635},
        {Qt::Key_V, kCtrl, false, 57637},        {Qt::Key_Insert, kShift, false, 57637},
        {Qt::Key_Backspace, kAlt, false, 57643}, {Qt::Key_Z, kCtrl, false, 57643},
        {Qt::Key_F6, kNone, false, 57680},       {Qt::Key_F6, kShift, false, 57681},
    };
}

std::vector<stAccelEntry> ViewAccelerators(const C3DView& view) {
    // The view's commands with the keys its actions carry, then the two keys without a handler.
    std::vector<stAccelEntry> table;
    auto add = [&](uint32_t command) {
        const QAction* action = view.CommandAction(command);
        if (!action || action->shortcut().isEmpty()) return;
        // Just the first key combination of a shortcut counts; further ones in a sequence are
        // dropped.
        const QKeyCombination keys = action->shortcut()[0];
        // The keypad bit moves from the modifiers to its own flag: FindAccelerator compares Ctrl,
        // Shift and Alt alone, so an entry still holding that bit would never match.
        table.push_back({keys.key(), keys.keyboardModifiers() & ~Qt::KeypadModifier,
                         keys.keyboardModifiers().testFlag(Qt::KeypadModifier), command});
    };
    // Relies on the view's command codes being consecutive; codes without an action or shortcut
    // are skipped by add.
    for (uint32_t command = kCmdZoomAll; command <= kCmdTurnDown; ++command)
        add(command);
    add(kCmdEngineInformation);
    table.push_back({Qt::Key_Delete, kNone, false, 40005});
    table.push_back({Qt::Key_Z, kCtrl, false, 40009});
    return table;
}

std::vector<stAccelEntry> MergeAccelerators(std::vector<stAccelEntry> first,
                                            const std::vector<stAccelEntry>& second) {
    // Ctrl+Z is in both tables: with the frame's entries in front it gives 57643, not the view's
    // 40009.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::optional<uint32_t> FindAccelerator(const std::vector<stAccelEntry>& table, int key,
                                        Qt::KeyboardModifiers modifiers) {
    // Other modifiers, such as Meta, are ignored. An entry without the keypad flag matches the key
    // wherever it is pressed, one with it needs the keypad bit.
    const Qt::KeyboardModifiers relevant = kCtrl | kShift | kAlt;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    for (const stAccelEntry& entry : table)
        if (entry.key == key && (modifiers & relevant) == entry.modifiers &&
            (!entry.keypad || keypad))
            return entry.command;
    return std::nullopt;
}

// Read-only fields and combo boxes without text entry count as not editable, so keys pressed there
// can still become commands.
bool IsEditableTextField(const QWidget* widget) {
    if (!widget) return false;
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return false;
}

}  // namespace meshview
