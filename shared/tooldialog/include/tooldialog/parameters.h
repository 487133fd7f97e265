#pragma once
// The parameters by which one tool dialog differs from the others. Every tool program states
// them once; the base dialog does the rest.

#include <string>

namespace tooldialog {

// Name of the root value written true while the dialog is open and false at Apply.
enum class AbortFlag { UserAbbort, UserAbort, Both, None };

// When the abort flag is written: true at show and false at Apply, or only true on cancel.
enum class AbortFlagWrite { ShowAndApply, CancelOnly };

// Where Top and Left live: the tool key, another named key, or nowhere (always centred).
enum class PositionKey { ToolKey, NamedKey, None };

// Bounds of the placement: the primary screen, the whole desktop, or the tool's own rule.
enum class Clamping { PrimaryScreen, Desktop, Own };

// How the macro is started:
//   Full             CATIA to the front, a scrambled macro through its plain copy, then opened
//   FullWithoutFront as Full, but CATIA is not brought to the front
//   Plain            the macro opened unchanged, CATIA not brought to the front
//   None             no macro
//   Own              the tool starts it itself (ToolDialog::ownMacroStart)
enum class MacroStart { Full, FullWithoutFront, Plain, None, Own };

// Escape keys posted to CATIA's main window at close, to wake a macro that waits for the dialog.
enum class WakeUp { None, Once, Triple50, Triple75, Triple50WhenCancelledThenOnce };

// Width and Height under the position key: not kept, restored and stored at close, or only
// restored (the stored size is the macro's or the user's, never the dialog's own).
enum class StoredSize { None, RestoreAndStore, RestoreOnly };

// Whether the activation steps run at every activation or only at the first one.
enum class ActivationSteps { EveryActivation, FirstActivationOnly };

inline constexpr int kNoSingleInstanceGuard = -1;

struct ToolParameters {
    std::string displayTitle;  // application title and form caption
    AbortFlag abortFlag = AbortFlag::UserAbbort;
    AbortFlagWrite abortFlagWrite = AbortFlagWrite::ShowAndApply;
    bool closer = true;         // CloseOtherOptionForms at the start of every activation
    bool launcherCheck = true;  // end silently when no launcher window exists
    bool instantStart = true;   // the InstantStart box and its start without dialog
    std::string instantStartCaption = "Start tool always with this setting";
    PositionKey positionKey = PositionKey::ToolKey;
    std::string positionKeyName;  // relative to the product root, for PositionKey::NamedKey
    Clamping clamping = Clamping::PrimaryScreen;
    MacroStart macroStart = MacroStart::Full;
    WakeUp wakeUp = WakeUp::None;
    // 0: a second start ends silently; 1: it brings the first to front; kNoSingleInstanceGuard:
    // copies run side by side.
    int maxNewInstances = 1;
    // The name the single-instance guard goes by; empty: the program's file name. A program
    // shipped under several names gives one name here, so that a copy running under one name
    // also excludes a start under another.
    std::string singleInstanceName;
    StoredSize storedSize = StoredSize::None;
    // The wake-up keys also when the tool ends for want of a launcher window, so that a macro
    // that started the tool and waits for it is never left hanging.
    bool wakeUpWithoutLauncher = false;
    ActivationSteps activationSteps = ActivationSteps::EveryActivation;
    std::string formClass = "TOptionFormTB";  // or "TForm1"
};

inline constexpr const char* kProductRoot = "Tessa";
inline constexpr const char* kLauncherWindowClass = "TFormToolBar";
inline constexpr const char* kNoRegKey = "xxx";
inline constexpr const char* kOptionStart = "OptionStart";

}  // namespace tooldialog
