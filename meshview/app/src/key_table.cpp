#include "key_table.h"

#include <QAbstractSpinBox>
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

std::vector<stAccelEntry> ViewAccelerators() {
    return {
        {Qt::Key_A, kNone, false, kCmdZoomAll},
        {Qt::Key_1, kCtrl, false, kCmdDisplayMode0},
        {Qt::Key_2, kCtrl, false, kCmdDisplayPoints},
        {Qt::Key_3, kCtrl, false, kCmdDisplayMode128},
        {Qt::Key_4, kCtrl, false, kCmdDisplayFlat},
        {Qt::Key_5, kCtrl, false, kCmdDisplayMode12},
        {Qt::Key_6, kCtrl, false, kCmdDisplaySmooth},
        {Qt::Key_7, kCtrl, false, kCmdDisplayMode20},
        {Qt::Key_W, kNone, false, kCmdToggleWireFrame},
        {Qt::Key_E, kNone, false, kCmdToggleBoundaries},
        {Qt::Key_F, kNone, false, kCmdFrontView},
        {Qt::Key_B, kNone, false, kCmdBackView},
        {Qt::Key_T, kNone, false, kCmdTopView},
        {Qt::Key_M, kNone, false, kCmdBottomView},
        {Qt::Key_L, kNone, false, kCmdLeftView},
        {Qt::Key_R, kNone, false, kCmdRightView},
        {Qt::Key_U, kNone, false, kCmdUserView},
        {Qt::Key_Minus, kCtrl, true, kCmdZoomOut},
        {Qt::Key_Plus, kCtrl, true, kCmdZoomIn},
        {Qt::Key_Left, kNone, false, kCmdTurnLeft},
        {Qt::Key_Right, kNone, false, kCmdTurnRight},
        {Qt::Key_Up, kNone, false, kCmdTurnUp},
        {Qt::Key_Down, kNone, false, kCmdTurnDown},
        {Qt::Key_F11, kCtrl | kShift, false, kCmdEngineInformation},
        {Qt::Key_Delete, kNone, false, 40005},
        {Qt::Key_Z, kCtrl, false, 40009},
    };
}

std::vector<stAccelEntry> MergeAccelerators(std::vector<stAccelEntry> first,
                                            const std::vector<stAccelEntry>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::optional<uint32_t> FindAccelerator(const std::vector<stAccelEntry>& table, int key,
                                        Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers relevant = kCtrl | kShift | kAlt;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    for (const stAccelEntry& entry : table)
        if (entry.key == key && (modifiers & relevant) == entry.modifiers &&
            (!entry.keypad || keypad))
            return entry.command;
    return std::nullopt;
}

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
