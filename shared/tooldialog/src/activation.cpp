#include "tooldialog/activation.h"

#include <utility>

namespace tooldialog {

ActivationMachine::ActivationMachine(ToolParameters parameters, DialogActions& actions)
    : parameters_(std::move(parameters)), actions_(actions) {}

void ActivationMachine::shown() {
    if (state_ != DialogState::Created) return;
    if (parameters_.abortFlagWrite == AbortFlagWrite::ShowAndApply) actions_.writeAbortFlag(true);
    actions_.readOptions();
    state_ = DialogState::Shown;
}

void ActivationMachine::deactivated() {
    active_ = false;
}

void ActivationMachine::ownModalStarted() {
    ++ownModals_;
    active_ = false;
}

void ActivationMachine::ownModalEnded() {
    if (ownModals_ > 0 && --ownModals_ > 0) return;
    activated(ActivationFrom::ThisProgram);
}

void ActivationMachine::activated(ActivationFrom from) {
    if (state_ != DialogState::Shown && state_ != DialogState::Open) return;
    if (ownModals_ > 0) return;  // reported while a box of the dialog's own is up
    if (active_) return;  // the same activation reported twice (platform event and our own call)
    active_ = true;
    if (activating_) return;  // given back by a box that the steps themselves showed
    // The first activation comes from whatever program had the front when the tool started;
    // later ones count only when they come from one of the program's own windows.
    if (stepsRan_ && from == ActivationFrom::OtherProgram) return;
    if (parameters_.activationSteps == ActivationSteps::FirstActivationOnly && stepsRan_) return;
    stepsRan_ = true;
    activating_ = true;
    runActivationSteps();
    activating_ = false;
}

void ActivationMachine::runActivationSteps() {
    if (parameters_.closer) actions_.closeOtherOptionForms();
    if (parameters_.launcherCheck && !actions_.launcherRunning()) {
        // Without the launcher the tool ends silently: no message, nothing stored; a waiting
        // macro is woken where the tool asks for it (as cancelled: nothing was applied).
        if (parameters_.wakeUpWithoutLauncher && parameters_.wakeUp != WakeUp::None)
            actions_.wakeUp(true);
        end();
        return;
    }
    if (parameters_.instantStart && !macroFailed_ && !actions_.guiOnly() &&
        actions_.instantStartTicked()) {
        if (parameters_.abortFlagWrite == AbortFlagWrite::ShowAndApply)
            actions_.writeAbortFlag(false);
        MacroResult result = actions_.startMacro();
        if (result.outcome != MacroOutcome::Failed) {
            end();  // without the close step: the dialog was never seen, its place is not stored
            return;
        }
        // The dialog shows after all: the abort flag is true again while it is open.
        macroFailed_ = true;
        if (parameters_.abortFlagWrite == AbortFlagWrite::ShowAndApply)
            actions_.writeAbortFlag(true);
        placeAndOpen();
        actions_.showError(result.message);
        return;
    }
    placeAndOpen();
}

void ActivationMachine::placeAndOpen() {
    if (parameters_.storedSize != StoredSize::None) actions_.restoreSize();
    actions_.place();
    state_ = DialogState::Open;
}

void ActivationMachine::applyClicked() {
    if (state_ != DialogState::Open) return;
    if (!actions_.validateInputs()) return;
    if (state_ != DialogState::Open) return;  // the message's re-activation ended the program
    actions_.writeOptions();
    if (parameters_.abortFlagWrite == AbortFlagWrite::ShowAndApply) actions_.writeAbortFlag(false);
    MacroResult result = actions_.startMacro();
    if (result.outcome == MacroOutcome::Failed) {
        // The dialog stays open with the options and the abort flag already written.
        macroFailed_ = true;
        actions_.showError(result.message);
        return;
    }
    applied_ = true;
    actions_.closeForm();
}

void ActivationMachine::cancelClicked() {
    if (state_ != DialogState::Shown && state_ != DialogState::Open) return;
    actions_.closeForm();
}

void ActivationMachine::closing() {
    if (state_ == DialogState::Ended || state_ == DialogState::Created) return;
    if (parameters_.abortFlagWrite == AbortFlagWrite::CancelOnly && !applied_)
        actions_.writeAbortFlag(true);
    // A dialog closed before it was ever placed has no place of the user's to keep.
    if (state_ == DialogState::Open) actions_.storeGeometry();
    if (parameters_.wakeUp != WakeUp::None) actions_.wakeUp(!applied_);
    end();
}

void ActivationMachine::end() {
    state_ = DialogState::Ended;
    actions_.endProgram();
}

}  // namespace tooldialog
