#pragma once
// The life cycle of a tool dialog as an explicit state machine.
//
// The form feeds it its events (shown, activated, deactivated, Apply, Cancel, closing) and the
// machine decides which steps run, through DialogActions, which the form implements. Nothing in
// here touches a window, so the whole life cycle is tested without one.
//
// States: Created -> Shown (out of sight, options loaded) -> Open (placed, waiting for the user)
// -> Ended. A dialog that starts its macro at once, or finds no launcher, goes from Shown straight
// to Ended without ever being placed.
//
// The steps run at the first activation and again each time the dialog becomes active from one of
// its program's own windows (a message box or secondary form that closed). Coming back from
// another program (CATIA, or the bar, which takes the front whenever the mouse passes over it)
// leaves the dialog as the user left it: where it was moved, with the options on screen.
//
// Two rules keep the dialog from looping around its own message boxes:
// - An activation that arrives while the activation steps are running (the error box of a failed
//   macro start closes and gives the focus back) does not start them again.
// - Once a macro start has failed, InstantStart no longer acts for the rest of the run: the dialog
//   is placed so that the user sees it next to the error (with the abort flag true again, as for
//   any open dialog), and the macro is not started again on every activation. The user can still
//   Apply (which tries once more) or Cancel.

#include <string>

#include "tooldialog/parameters.h"

namespace tooldialog {

enum class MacroOutcome {
    Started,  // handed to CATIA
    Skipped,  // no macro wanted: no settings key, or an options-only start
    Failed,   // could not be handed over; the message says why
};

struct MacroResult {
    MacroOutcome outcome = MacroOutcome::Skipped;
    std::string message;
};

// The steps the machine asks for. The form implements them; tests record them.
class DialogActions {
public:
    virtual ~DialogActions() = default;
    virtual void closeOtherOptionForms() = 0;
    virtual bool launcherRunning() = 0;
    virtual bool guiOnly() = 0;
    virtual bool instantStartTicked() = 0;
    virtual void writeAbortFlag(bool value) = 0;
    virtual void readOptions() = 0;
    // Checks the tool's inputs; a failed check shows its own message and returns false.
    virtual bool validateInputs() = 0;
    virtual void writeOptions() = 0;  // the tool's options and InstantStart
    virtual MacroResult startMacro() = 0;
    virtual void showError(const std::string& message) = 0;  // modal
    virtual void restoreSize() = 0;
    virtual void place() = 0;
    virtual void storeGeometry() = 0;
    virtual void wakeUp(bool cancelled) = 0;
    virtual void closeForm() = 0;  // closes the window; the form then reports closing()
    virtual void endProgram() = 0;
};

enum class DialogState { Created, Shown, Open, Ended };

// Which window was active in the program before the dialog became active: one of the program's
// own (a message box or secondary form that closed), or none, because another program had the
// front.
enum class ActivationFrom { ThisProgram, OtherProgram };

class ActivationMachine {
public:
    ActivationMachine(ToolParameters parameters, DialogActions& actions);

    void shown();
    void activated(ActivationFrom from);
    void deactivated();
    // A box or form of the dialog's own shows modally, and is gone again. Whatever activation the
    // platform reports while it is up is not the dialog's (the box's focus comes and goes, and
    // may pass through the dialog); when it is gone, the dialog is active again, from one of the
    // program's own windows.
    void ownModalStarted();
    void ownModalEnded();
    void applyClicked();
    void cancelClicked();
    // The window is closing, for whatever reason: Apply, Cancel, its close box, or a close posted
    // by another tool dialog.
    void closing();

    DialogState state() const { return state_; }
    bool macroFailed() const { return macroFailed_; }
    bool applied() const { return applied_; }

private:
    void runActivationSteps();
    void placeAndOpen();
    void end();

    ToolParameters parameters_;
    DialogActions& actions_;
    DialogState state_ = DialogState::Created;
    bool active_ = false;
    bool activating_ = false;
    int ownModals_ = 0;
    bool stepsRan_ = false;
    bool macroFailed_ = false;
    bool applied_ = false;
};

}  // namespace tooldialog
