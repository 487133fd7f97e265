#pragma once
// The tool dialog base: the form every tool program shows. A tool derives from it, states its
// parameters, adds its controls to contentArea() and reads, checks and writes its options; the
// life cycle (out of sight at start, closing the other tool dialogs, the launcher check,
// InstantStart, placement, Apply, Cancel, the macro start and the wake-up keys) is done here.

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>

#include "tooldialog/activation.h"
#include "tooldialog/parameters.h"
#include "tooldialog/placement.h"
#include "tooldialog/tool_settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tooldialog {

class ContentScroll;

class ToolDialog : public QDialog, protected DialogActions {
    Q_OBJECT
public:
    // arguments: the program's command line without the program itself.
    ToolDialog(ToolParameters parameters, const QStringList& arguments, QWidget* parent = nullptr);
    ~ToolDialog() override;

    const ToolParameters& parameters() const { return parameters_; }
    const ToolSettings& settings() const { return settings_; }
    DialogState state() const { return machine_.state(); }

    // The single-instance guard calls this when a second copy of the program was started.
    void newInstanceLoad();

protected:
    // The tool's part.
    virtual void readToolOptions() = 0;  // from the tool key, into the controls
    virtual void
    writeToolOptions() = 0;  // from the controls, to the tool key (before InstantStart)
    virtual bool validateToolInputs() { return true; }  // shows its own message when false
    virtual MacroResult ownMacroStart() { return {MacroOutcome::Skipped, {}}; }
    virtual FormPosition ownPlacement(FormPosition stored) { return stored; }

    // Where the tool puts its controls, above the InstantStart box and the buttons.
    QWidget* contentArea() const { return content_; }
    QCheckBox* instantStartBox() const { return instantStart_; }
    QPushButton* applyButton() const { return apply_; }
    // Fixes the client area as designed, or larger where the texts need more room in the
    // desktop's fonts (tools without stored size cannot be resized).
    void setDesignedClientSize(int width, int height);
    // That size, or more where the texts need more room (MyFunctions::SizeForTexts); no larger
    // than the free part of the screen, where the controls then scroll above the logo and the
    // buttons.
    QSize sizeForTexts(int width, int height);

    // A message at the mouse cursor; the dialog's activation steps run again when it closes.
    enum class MessageKind { Warning, Error, Information, Confirmation };
    void showMessage(const QString& text, const QString& caption, MessageKind kind);

    // DialogActions
    void closeOtherOptionForms() override;
    bool launcherRunning() override;
    bool guiOnly() override;
    bool instantStartTicked() override;
    void writeAbortFlag(bool value) override;
    void readOptions() override;
    bool validateInputs() override;
    void writeOptions() override;
    MacroResult startMacro() override;
    void showError(const std::string& message) override;
    void restoreSize() override;
    void place() override;
    void storeGeometry() override;
    void wakeUp(bool cancelled) override;
    void closeForm() override;
    void endProgram() override;

    // Qt events mapped onto the life cycle.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;

private:
    void applyClientSize(const QSize& size);
    // The size, or what the free part of the screen holds of it with the frame around it.
    QSize fittedToScreen(const QSize& size);
    // Where the client area goes so that the dialog, frame included, stands in the free part of
    // the screen, where it fits there.
    QPoint insideWorkArea(const QRect& client) const;
    void followProgramFocus();
    void queueActivation();
    void aroundModal(const std::function<void()>& show);

    ToolParameters parameters_;
    ToolSettings settings_;
    ActivationMachine machine_;
    QWidget* content_ = nullptr;
    ContentScroll* scroll_ = nullptr;  // holds content_
    QGroupBox* instantStartGroup_ = nullptr;
    QCheckBox* instantStart_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* runMacro_ = nullptr;
    QLabel* logo_ = nullptr;
    std::optional<bool> launcherInList_;  // from the window list of the closing step, used once
    bool programHadFocus_ = false;        // a window of this program is the focus window
    ActivationFrom activationFrom_ = ActivationFrom::OtherProgram;  // of the last activation
};

// The command line without the program, as the dialog takes it.
QStringList toolArguments(int argc, char** argv);

// The font of the dialog and its controls.
QFont dialogFont();

}  // namespace tooldialog
