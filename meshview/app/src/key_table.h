#pragma once
// The program's keys: the frame's table and the view's table, merged so that a key present in
// both acts with the frame's command, and the rule that no key becomes a command while an
// editable text field has the focus.

#include <QKeyCombination>
#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace meshview {

class C3DView;

struct stAccelEntry {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;  // Ctrl, Shift and Alt must match exactly
    bool keypad;                      // only the numeric pad's key
    uint32_t command;
};

// The frame's commands.
enum eFrameCommand : uint32_t {
    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdFileSave = 57603,
    kCmdToggleFullScreen = 32772,
    kCmdFileSaveAs = 32783,
    kCmdOpenCommandLine = 32799,
};

std::vector<stAccelEntry> FrameAccelerators();
// The view's table, read from the keys of its command actions (before the frame takes them).
std::vector<stAccelEntry> ViewAccelerators(const C3DView& view);
// All entries of `first`, then all of `second`: the first match wins.
std::vector<stAccelEntry> MergeAccelerators(std::vector<stAccelEntry> first,
                                            const std::vector<stAccelEntry>& second);
// The command of the first entry matching the key, none when no entry does.
std::optional<uint32_t> FindAccelerator(const std::vector<stAccelEntry>& table, int key,
                                        Qt::KeyboardModifiers modifiers);
// A field the user types text into: keys stay its own.
bool IsEditableTextField(const QWidget* widget);

}  // namespace meshview
