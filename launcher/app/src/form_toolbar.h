#pragma once
// The bar of the launcher Tessa: a borderless, always-on-top window with the group selector and
// the twenty buttons of the current group, the icon in the notification area, dragging, parking
// at the top edge and the return under the mouse, and the launcher's dialogs and menus.

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "launcher/bar_motion.h"
#include "launcher/button_groups.h"
#include "launcher/start_target.h"
#include "launcher/startup_values.h"
#include "launcher_ui/ui_support.h"
#include "myfunctions/messages.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class TOutlookBtn;

namespace launcher_ui {
class DesktopPlatform;
class TFormGroupName;
class TFormHelp;
class TFormSetButton;
class TFormSettings;
}  // namespace launcher_ui

namespace tessa_app {

class TFormIntro;

// A picture of the bar that starts a drag when pressed.
class BarPicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void pressed();
    void released();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

struct ToolBarOptions {
    // The launcher's program folder (Data and Tools lie in it); empty: the running program's.
    std::filesystem::path programFolder;
    // The user's application-data folder; empty: the desktop's.
    std::filesystem::path appDataFolder;
    // Show the start picture ("-nointro" turns it off).
    bool intro = true;
    // The bar's clock in milliseconds and the mouse position; empty: the real ones. Tests drive
    // both and then call advanceMotion().
    std::function<int64_t()> clock;
    std::function<QPoint()> cursor;
    // Messages; empty: the message dialog at the cursor.
    std::function<void(launcher::MessageKind, const QString& title, const QString& text)> message;
    // Questions with Yes and No (or Cancel); empty: the message dialog at the cursor.
    std::function<bool(const QString& title, const QString& text)> confirm;
    // Run the bar's timers by themselves (tests turn this off and advance the clock).
    bool runTimers = true;
    // The screen's pixels per inch as its display scale sets them; empty: the real screen's.
    std::function<int()> pixelsPerInch;
};

class TFormToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TFormToolBar(ToolBarOptions options = {}, QWidget* parent = nullptr);
    ~TFormToolBar() override;

    // The start: folder values, customer identifier, start picture, position, server settings,
    // group list; then the bar is shown and its first activation loads the group.
    void startUp();

    // The pieces of the bar, named as the form names them.
    BarPicture* Image2 = nullptr;    // grip
    BarPicture* Image1 = nullptr;    // background
    BarPicture* ImageEnd = nullptr;  // end picture with the "Settings" menu
    TOutlookBtn* SlideToTop = nullptr;
    TOutlookBtn* CloseBtn = nullptr;
    QLabel* ILocked = nullptr;
    QComboBox* CBGroup = nullptr;
    QLineEdit* EditFocusFanger = nullptr;
    std::array<TOutlookBtn*, launcher::ButtonCount> Btn{};
    QMenu* BtnPopup = nullptr;
    QMenu* GroupMenu = nullptr;
    QMenu* EndMenu = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;  // null where no notification area runs
    QMenu* TrayMenu = nullptr;
    QTimer TimerRenew;

    TFormIntro* FormIntro = nullptr;
    launcher_ui::TFormSetButton* FormSetButton = nullptr;
    launcher_ui::TFormGroupName* FormGroupName = nullptr;
    launcher_ui::TFormSettings* FormSettings = nullptr;
    launcher_ui::TFormHelp* FormHelp = nullptr;

    launcher::ButtonGroups& groups() { return *groups_; }
    launcher::TargetStarter& starter() { return *starter_; }
    launcher::BarMotion& motion() { return *motion_; }
    const launcher::LauncherFolders& folders() const { return folders_; }
    int CurrentBtn = 1;

    // Runs the bar's timers that are due on its clock and follows the bar's new place.
    void advanceMotion();

    // Actions of the bar, its menus and the selector.
    void Btn1Click(int button);
    void SlideToTopClick();
    void LoadBtnsClick();
    void CBGroupSelect(int index);
    void AddGroup1Click();
    void RenameGroup1Click();
    void RemoveGroup1Click();
    void MoveGroupUp1Click();
    void MoveGroupDown1Click();
    void BtnPopupPopup();
    void Options1Click();
    void Help1Click();
    void AddTool1Click();
    void RemoveTool1Click();
    void MoveRight1Click(bool toRight);
    void Resettoolwindowposition1Click();
    void Settings1Click();
    void TimerRenewTimer();
    // Every activation of the bar.
    void FormActivate();

    // The button menu's entries, in their order.
    QAction* Options1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* SeparatorAboveEdit = nullptr;
    QAction* AddTool1 = nullptr;
    QAction* RemoveTool1 = nullptr;
    QAction* SeparatorAboveMove = nullptr;
    QAction* MoveRight1 = nullptr;
    QAction* MoveLeft1 = nullptr;
    QAction* SeparatorAboveReset = nullptr;
    QAction* Resettoolwindowposition1 = nullptr;
    // The group menu's entries.
    QAction* AddGroup1 = nullptr;
    QAction* RenameGroup1 = nullptr;
    QAction* RemoveGroup1 = nullptr;
    QAction* MoveGroupUp1 = nullptr;
    QAction* MoveGroupDown1 = nullptr;

signals:
    // The close has run (group, order, position and server settings are stored).
    void barClosed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBar();
    void buildMenus();
    void buildTray();
    // Shows the records of the current group on the twenty buttons, and the lock sign.
    void showButtons();
    void showButton(int button);
    void fillSelector();
    void showMessage(launcher::MessageKind kind, const QString& title, const QString& text);
    bool confirm(const QString& title, const QString& text, MyFunctions::TMsgDlgType type,
                 int buttons);
    int64_t now() const;
    QPoint cursorPos() const;
    void scheduleMotion();
    // The motion takes the bar's place from the X server (not while it is dragged or slides).
    void followRealPlace();
    // Brings the suite's messages in front of the bar while the mouse rests on it.
    void keepMessagesInFront();
    void checkInstallationPath();
    int screenPixelsPerInch() const;
    void showScaleWarning();
    // Saves pending button changes; a failure is shown once (not at every activation) and the
    // changes stay pending.
    bool saveGroup();
    // Says on the error stream where the last save kept the former content of the group file.
    void noteKeptCopy() const;

    ToolBarOptions options_;
    std::filesystem::path programFolder_;
    launcher::LauncherFolders folders_;
    std::unique_ptr<launcher::RegistrySettings> settings_;
    std::unique_ptr<launcher::ButtonGroups> groups_;
    std::unique_ptr<launcher_ui::DesktopPlatform> platform_;
    std::unique_ptr<launcher::TargetStarter> starter_;
    std::unique_ptr<launcher::BarMotion> motion_;
    launcher::ExternalSettingsImport externalSettings_;
    launcher_ui::FormHooks hooks_;
    std::string customerId_;
    std::string reportedLoadError_;
    std::string reportedSaveError_;
    // The settings store could not be used at start: said once, after the bar is up.
    std::optional<std::string> settingsStoreProblem_;
    // The scale warning was closed without "Don't show again": the activation that its close
    // brings is not one to show it at again.
    bool scaleWarningJustClosed_ = false;
    QElapsedTimer clock_;
    QTimer motionTimer_;
    // The place the bar was last moved to, or found at.
    QPoint commanded_;
    bool started_ = false;
    bool activating_ = false;
    bool closed_ = false;
    bool terminating_ = false;
};

}  // namespace tessa_app
