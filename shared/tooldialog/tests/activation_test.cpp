#include "tooldialog/activation.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace tooldialog;

namespace {

// Records every step the machine asks for, as one word each.
class FakeDialog : public DialogActions {
public:
    std::vector<std::string> log;
    bool launcher = true;
    bool gui = false;
    bool ticked = false;
    bool valid = true;
    std::vector<MacroOutcome> macroOutcomes;  // one per start; Started when used up
    ActivationMachine* machine = nullptr;
    // What the platform reports while a modal box is up, besides the box taking and giving back
    // the focus: the dialog active, as from another program when the focus passed through none
    // of the program's windows (under load, while the box maps or goes).
    std::optional<ActivationFrom> reportedDuringModal;

    void closeOtherOptionForms() override { log.push_back("closeOthers"); }
    bool launcherRunning() override { return launcher; }
    bool guiOnly() override { return gui; }
    bool instantStartTicked() override { return ticked; }
    void writeAbortFlag(bool value) override { log.push_back(value ? "abort=1" : "abort=0"); }
    void readOptions() override { log.push_back("readOptions"); }
    bool validateInputs() override {
        if (valid) return true;
        modal("invalid");
        return false;
    }
    void writeOptions() override { log.push_back("writeOptions"); }
    MacroResult startMacro() override {
        MacroOutcome outcome = MacroOutcome::Started;
        if (!macroOutcomes.empty()) {
            outcome = macroOutcomes.front();
            macroOutcomes.erase(macroOutcomes.begin());
        }
        log.push_back(outcome == MacroOutcome::Failed    ? "macroFailed"
                      : outcome == MacroOutcome::Skipped ? "macroSkipped"
                                                         : "macro");
        return {outcome, outcome == MacroOutcome::Failed ? "file not found" : ""};
    }
    void showError(const std::string& message) override { modal("error:" + message); }
    void restoreSize() override { log.push_back("restoreSize"); }
    void place() override { log.push_back("place"); }
    void storeGeometry() override { log.push_back("storeGeometry"); }
    void wakeUp(bool cancelled) override { log.push_back(cancelled ? "wakeUpCancel" : "wakeUp"); }
    void closeForm() override {
        log.push_back("close");
        machine->closing();
    }
    void endProgram() override { log.push_back("end"); }

private:
    void modal(const std::string& what) {
        log.push_back(what);
        machine->ownModalStarted();
        if (reportedDuringModal) machine->activated(*reportedDuringModal);
        machine->ownModalEnded();
    }
};

struct Dialog {
    FakeDialog dialog;
    ActivationMachine machine;
    explicit Dialog(ToolParameters parameters) : machine(std::move(parameters), dialog) {
        dialog.machine = &machine;
    }
    // At start another program has the front: the tool was started from the bar or a macro.
    void start() {
        machine.shown();
        machine.activated(ActivationFrom::OtherProgram);
    }
    // Away to another window and back.
    void reactivate(ActivationFrom from) {
        machine.deactivated();
        machine.activated(from);
    }
};

ToolParameters slotmarkLike() {
    ToolParameters p;
    p.displayTitle = "Tool";
    return p;
}

using Log = std::vector<std::string>;

}  // namespace

// Launcher present x GUIOnly x InstantStart ticked -> the steps of the first activation.
TEST(Activation, GateTable) {
    struct Case {
        bool launcher, gui, ticked;
        Log expected;
        DialogState state;
    } cases[] = {
        {false, false, false, {"abort=1", "readOptions", "closeOthers", "end"}, DialogState::Ended},
        {false, false, true, {"abort=1", "readOptions", "closeOthers", "end"}, DialogState::Ended},
        {true, false, false, {"abort=1", "readOptions", "closeOthers", "place"}, DialogState::Open},
        {true,
         false,
         true,
         {"abort=1", "readOptions", "closeOthers", "abort=0", "macro", "end"},
         DialogState::Ended},
        {true, true, true, {"abort=1", "readOptions", "closeOthers", "place"}, DialogState::Open},
        {true, true, false, {"abort=1", "readOptions", "closeOthers", "place"}, DialogState::Open},
    };
    for (const Case& c : cases) {
        Dialog run(slotmarkLike());
        run.dialog.launcher = c.launcher;
        run.dialog.gui = c.gui;
        run.dialog.ticked = c.ticked;
        run.start();
        EXPECT_EQ(run.dialog.log, c.expected)
            << "launcher " << c.launcher << " gui " << c.gui << " ticked " << c.ticked;
        EXPECT_EQ(run.machine.state(), c.state);
    }
}

TEST(Activation, ParametersSwitchStepsOff) {
    ToolParameters p = slotmarkLike();
    p.closer = false;
    p.launcherCheck = false;
    p.instantStart = false;
    p.storedSize = StoredSize::RestoreOnly;
    Dialog run(p);
    run.dialog.launcher = false;
    run.dialog.ticked = true;
    run.start();
    EXPECT_EQ(run.dialog.log, (Log{"abort=1", "readOptions", "restoreSize", "place"}));
}

TEST(Activation, ApplyStoresStartsAndCloses) {
    Dialog run(slotmarkLike());
    run.start();
    run.dialog.log.clear();
    run.machine.applyClicked();
    EXPECT_EQ(run.dialog.log,
              (Log{"writeOptions", "abort=0", "macro", "close", "storeGeometry", "end"}));
    EXPECT_EQ(run.machine.state(), DialogState::Ended);
}

TEST(Activation, SkippedMacroStillCloses) {
    Dialog run(slotmarkLike());
    run.dialog.macroOutcomes = {MacroOutcome::Skipped};
    run.start();
    run.dialog.log.clear();
    run.machine.applyClicked();
    EXPECT_EQ(run.dialog.log,
              (Log{"writeOptions", "abort=0", "macroSkipped", "close", "storeGeometry", "end"}));
}

TEST(Activation, CancelKeepsAbortFlagAndStoresPlace) {
    Dialog run(slotmarkLike());
    run.start();
    run.dialog.log.clear();
    run.machine.cancelClicked();
    EXPECT_EQ(run.dialog.log, (Log{"close", "storeGeometry", "end"}));
}

TEST(Activation, EveryActivationRepeatsTheSteps) {
    Dialog run(slotmarkLike());
    run.start();
    run.dialog.log.clear();
    run.machine.activated(ActivationFrom::ThisProgram);  // reported twice: one activation
    EXPECT_TRUE(run.dialog.log.empty());
    run.reactivate(ActivationFrom::ThisProgram);
    EXPECT_EQ(run.dialog.log, (Log{"closeOthers", "place"}));
}

// Back from CATIA or the bar: the dialog stays where the user moved it, and a ticked InstantStart
// does not start the macro with the stored options in place of those on screen. The next
// activation from one of its own windows runs the steps again.
TEST(Activation, ComingBackFromAnotherProgramRunsNoSteps) {
    Dialog run(slotmarkLike());
    run.start();
    run.dialog.log.clear();
    run.dialog.ticked = true;  // ticked in the open dialog
    for (int i = 0; i < 3; ++i)
        run.reactivate(ActivationFrom::OtherProgram);
    EXPECT_TRUE(run.dialog.log.empty());
    EXPECT_EQ(run.machine.state(), DialogState::Open);
    run.reactivate(ActivationFrom::ThisProgram);
    EXPECT_EQ(run.dialog.log, (Log{"closeOthers", "abort=0", "macro", "end"}));
    EXPECT_EQ(run.machine.state(), DialogState::Ended);
}

// The first activation runs the steps wherever the focus came from.
TEST(Activation, FirstActivationRunsTheStepsFromAnywhere) {
    for (ActivationFrom from : {ActivationFrom::ThisProgram, ActivationFrom::OtherProgram}) {
        Dialog run(slotmarkLike());
        run.machine.shown();
        run.machine.activated(from);
        EXPECT_EQ(run.dialog.log, (Log{"abort=1", "readOptions", "closeOthers", "place"}));
    }
}

TEST(Activation, FirstActivationOnlyVariant) {
    ToolParameters p = slotmarkLike();
    p.activationSteps = ActivationSteps::FirstActivationOnly;
    Dialog run(p);
    run.start();
    run.dialog.log.clear();
    run.dialog.ticked = true;
    run.reactivate(ActivationFrom::ThisProgram);
    EXPECT_TRUE(run.dialog.log.empty());
    EXPECT_EQ(run.machine.state(), DialogState::Open);
}

// InstantStart ticked in the open dialog: the activation after its own message box starts the
// macro and ends the program, without storing the options. Whatever the platform reported while
// the box was up does not take that activation's place.
TEST(Activation, InstantStartTickedInOpenDialogActsAfterMessageBox) {
    for (std::optional<ActivationFrom> reported :
         {std::optional<ActivationFrom>(), std::optional(ActivationFrom::ThisProgram),
          std::optional(ActivationFrom::OtherProgram)}) {
        Dialog run(slotmarkLike());
        run.start();
        run.dialog.log.clear();
        run.dialog.ticked = true;
        run.dialog.valid = false;
        run.dialog.reportedDuringModal = reported;
        run.machine.applyClicked();
        EXPECT_EQ(run.dialog.log, (Log{"invalid", "closeOthers", "abort=0", "macro", "end"}));
        EXPECT_EQ(run.machine.state(), DialogState::Ended);
    }
}

// A tool that its macro waits for wakes the macro also when it ends for want of the launcher.
TEST(Activation, WakeUpWithoutLauncherWhereTheToolAsksForIt) {
    for (bool asked : {false, true}) {
        ToolParameters p = slotmarkLike();
        p.wakeUp = WakeUp::Once;
        p.wakeUpWithoutLauncher = asked;
        Dialog run(p);
        run.dialog.launcher = false;
        run.start();
        const Log expected =
            asked ? Log{"abort=1", "readOptions", "closeOthers", "wakeUpCancel", "end"}
                  : Log{"abort=1", "readOptions", "closeOthers", "end"};
        EXPECT_EQ(run.dialog.log, expected);
    }
}

TEST(Activation, LauncherGoneWhileMessageShowsEndsSilently) {
    Dialog run(slotmarkLike());
    run.start();
    run.dialog.log.clear();
    run.dialog.valid = false;
    run.dialog.launcher = false;
    run.machine.applyClicked();
    EXPECT_EQ(run.dialog.log, (Log{"invalid", "closeOthers", "end"}));
}

// A failed instant start places the dialog so that it is seen, reports the error once, and does
// not start the macro again at the activations that follow.
TEST(Activation, FailedInstantStartShowsDialogAndNeverRepeats) {
    Dialog run(slotmarkLike());
    run.dialog.ticked = true;
    run.dialog.macroOutcomes = {MacroOutcome::Failed};
    run.start();
    EXPECT_EQ(run.dialog.log, (Log{"abort=1", "readOptions", "closeOthers", "abort=0",
                                   "macroFailed", "abort=1", "place", "error:file not found"}));
    EXPECT_EQ(run.machine.state(), DialogState::Open);
    run.dialog.log.clear();
    for (int i = 0; i < 3; ++i)
        run.reactivate(ActivationFrom::ThisProgram);
    EXPECT_EQ(run.dialog.log,
              (Log{"closeOthers", "place", "closeOthers", "place", "closeOthers", "place"}));
    // Apply tries once more; it starts now, and the dialog closes.
    run.dialog.log.clear();
    run.machine.applyClicked();
    EXPECT_EQ(run.dialog.log,
              (Log{"writeOptions", "abort=0", "macro", "close", "storeGeometry", "end"}));
}

TEST(Activation, FailedApplyStaysOpenAndInstantStartDoesNotLoop) {
    Dialog run(slotmarkLike());
    run.start();
    run.dialog.ticked = true;  // ticked in the open dialog
    run.dialog.macroOutcomes = {MacroOutcome::Failed, MacroOutcome::Failed};
    run.dialog.log.clear();
    run.machine.applyClicked();
    // The error box gives the focus back: the steps run, but InstantStart does not act again.
    EXPECT_EQ(run.dialog.log, (Log{"writeOptions", "abort=0", "macroFailed", "error:file not found",
                                   "closeOthers", "place"}));
    EXPECT_EQ(run.machine.state(), DialogState::Open);
}

TEST(Activation, ClosedBeforePlacedStoresNoPlace) {
    Dialog run(slotmarkLike());
    run.machine.shown();
    run.dialog.log.clear();
    run.machine.closing();  // another tool dialog closed it before its first activation
    EXPECT_EQ(run.dialog.log, (Log{"end"}));
    run.machine.activated(ActivationFrom::OtherProgram);
    EXPECT_EQ(run.dialog.log, (Log{"end"}));
}

TEST(Activation, WakeUpAndCancelOnlyAbortFlag) {
    ToolParameters p = slotmarkLike();
    p.wakeUp = WakeUp::Triple50WhenCancelledThenOnce;
    p.abortFlagWrite = AbortFlagWrite::CancelOnly;
    {
        Dialog run(p);
        run.start();
        EXPECT_EQ(run.dialog.log, (Log{"readOptions", "closeOthers", "place"}));
        run.dialog.log.clear();
        run.machine.cancelClicked();
        EXPECT_EQ(run.dialog.log,
                  (Log{"close", "abort=1", "storeGeometry", "wakeUpCancel", "end"}));
    }
    {
        Dialog run(p);
        run.start();
        run.dialog.log.clear();
        run.machine.applyClicked();
        EXPECT_EQ(run.dialog.log,
                  (Log{"writeOptions", "macro", "close", "storeGeometry", "wakeUp", "end"}));
    }
}

TEST(Activation, EventsAfterTheEndAreIgnored) {
    Dialog run(slotmarkLike());
    run.dialog.ticked = true;
    run.start();
    run.dialog.log.clear();
    run.reactivate(ActivationFrom::ThisProgram);
    run.machine.applyClicked();
    run.machine.cancelClicked();
    run.machine.closing();
    EXPECT_TRUE(run.dialog.log.empty());
}
