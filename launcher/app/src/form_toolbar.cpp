#include "form_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "bar_pictures.h"
#include "form_intro.h"
#include "launcher/button_menu.h"
#include "launcher/ini_file.h"
#include "launcher_ui/desktop_platform.h"
#include "launcher_ui/form_group_name.h"
#include "launcher_ui/form_help.h"
#include "launcher_ui/form_set_button.h"
#include "launcher_ui/form_settings.h"
#include "myfunctions/controls.h"
#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"
#include "myfunctions/process.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/desktop.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "platform/shell.h"
#include "platform/window_class.h"

namespace tessa_app {

namespace fs = std::filesystem;
using launcher::MessageKind;

namespace {

// The product's web page, opened by a double click on the end picture.
constexpr const char* ProductWebPage = "https://tessa.example.org";

constexpr const char* TrayBalloonText = "Click on this Icon to open the settings window.";
constexpr const char* SpecialCharacterTitle = "Tessa - Special Character Error";
constexpr const char* SpecialCharacterMessage =
    "The current installation path of Tessa contains special character such as \"\u00e4\u00f6"
    "\u00fc\u00df()\" or blanks.\n\r"
    "Please choose a installation path without special character.\n\r\n\r"
    "Tessa will now terminate.";
constexpr const char* ScaleWarningTitle = "Display Resolution Scale Warning";
constexpr const char* ScaleWarningText =
    "Your display resolution Scale is set above 100% (>96DPI).\n\r"
    "This can cause display error for some Tessa dialogs.\n\r"
    "It is recommended to set value to 100%.\n\r \n\r"
    "Go to \"Control Panel\\Appearance and Personalization\\Display\" to change.\n\r ";

MyFunctions::TMsgDlgType DialogType(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return MyFunctions::mtError;
        case MessageKind::Warning:
            return MyFunctions::mtWarning;
        case MessageKind::Information:
            break;
    }
    return MyFunctions::mtInformation;
}

QImage PictureOf(const launcher::ButtonLook& look, const std::string& target) {
    using launcher::ButtonPicture;
    switch (look.picture) {
        case ButtonPicture::EmptyButton:
            return launcher_ui::ButtonResource("empty_button");
        case ButtonPicture::SadButton:
            return launcher_ui::ButtonResource("sad_button");
        case ButtonPicture::WebButton:
            return launcher_ui::ButtonResource("web_button");
        case ButtonPicture::CatiaButton:
            return launcher_ui::ButtonResource("catia_button");
        case ButtonPicture::ShellIcon:
            return launcher_ui::ShellIconPicture(QString::fromStdString(target));
        case ButtonPicture::IconFile:
            return launcher_ui::LoadButtonPicture(QString::fromStdString(look.iconFile));
        case ButtonPicture::None:
            break;
    }
    return {};
}

TOutlookBtn* FlatButton(QWidget* parent, const char* name, QRect place, const QImage& picture) {
    auto* button = new TOutlookBtn(parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setBitmap(picture);
    button->setCaption(QString());
    button->setStyle(TOutlookBtn::bsMSOffice);
    return button;
}

// The message boxes of the suite's (of any of its programs) that show on the desktop.
std::vector<platform::desktop::WindowHandle> SuiteMessagesShowing() {
    std::vector<platform::desktop::WindowHandle> messages;
    for (const platform::desktop::WindowInfo& window : platform::desktop::topLevelWindows())
        if (window.visible && !window.minimized &&
            window.className == MyFunctions::kMessageFormClass)
            messages.push_back(window.handle);
    return messages;
}

}  // namespace

void BarPicture::mousePressEvent(QMouseEvent* event) {
    emit pressed();
    QLabel::mousePressEvent(event);
}

void BarPicture::mouseReleaseEvent(QMouseEvent* event) {
    emit released();
    QLabel::mouseReleaseEvent(event);
}

void BarPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

TFormToolBar::TFormToolBar(ToolBarOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      options_(std::move(options)) {
    clock_.start();
    programFolder_ = options_.programFolder.empty() ? platform::process::ownProgramFolder()
                                                    : options_.programFolder;
    const fs::path appData = options_.appDataFolder.empty()
                                 ? platform::shell::specialFolderPath(platform::shell::AppData)
                                 : options_.appDataFolder;
    settings_ = std::make_unique<launcher::RegistrySettings>();
    // The folder values are written, and the folders made, when the bar is created.
    folders_ = launcher::WriteFolderValues(*settings_, appData, programFolder_);
    groups_ = std::make_unique<launcher::ButtonGroups>(
        launcher::GroupFolders{folders_.user, folders_.data, programFolder_});

    hooks_.message = [this](MessageKind kind, const QString& title, const QString& text) {
        showMessage(kind, title, text);
    };
    hooks_.openWithShell = [](const QString& file) { platform::shell::open(file.toStdString()); };
    hooks_.forceForeground = [] { MyFunctions::ForceForeground(); };
    hooks_.barGeometry = [this] { return frameGeometry(); };
    platform_ =
        std::make_unique<launcher_ui::DesktopPlatform>(hooks_, [this](const std::string& status) {
            if (FormSettings) FormSettings->ConnectToServer(QString::fromStdString(status));
        });
    starter_ = std::make_unique<launcher::TargetStarter>(*platform_, *settings_, programFolder_);

    launcher::BarMotionHooks motionHooks;
    motionHooks.cursor = [this] {
        const QPoint p = cursorPos();
        return launcher::Point{p.x(), p.y()};
    };
    // A message or menu of the launcher counts as the launcher being active: the bar must not
    // push itself in front of its own message.
    motionHooks.launcherActive = [] {
        return QApplication::activeWindow() != nullptr ||
               QApplication::activeModalWidget() != nullptr ||
               QApplication::activePopupWidget() != nullptr;
    };
    // A message of the suite's own stays in front of the bar: the bar under the mouse would
    // otherwise cover the message that a tool just showed at the mouse (and its buttons).
    motionHooks.forceForeground = [] {
        if (SuiteMessagesShowing().empty()) MyFunctions::ForceForeground();
    };
    // The bar is a tool window: it never has a taskbar button to hide.
    motionHooks.hideApplicationWindow = [] {};
    motionHooks.swallowNextClick = [this] { starter_->DoFire = false; };
    motionHooks.sizeAllPointer = [this](bool on) {
        if (on)
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
    };
    motion_ =
        std::make_unique<launcher::BarMotion>(std::move(motionHooks), launcher::Point{}, now());

    setObjectName("FormToolBar");
    setWindowTitle("Tessa");
    buildBar();
    buildMenus();

    // The launcher's other forms, created after the bar in this order; they live as long as it.
    FormIntro = new TFormIntro(this);
    launcher_ui::SetButtonHooks chooser;
    chooser.chooseFile = [this](const QString& folder, const QString& filter,
                                const QString& proposal) {
        QFileDialog dialog(FormSetButton, QString(), proposal.isEmpty() ? folder : proposal,
                           filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        if (!proposal.isEmpty()) dialog.selectFile(proposal);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };
    chooser.chooseFolder = [this] { return QFileDialog::getExistingDirectory(FormSetButton); };
    // CATIA's program on this platform.
    chooser.catiaProgramPath = [] { return MyFunctions::GetProcessPathByName("cnext"); };
    FormSetButton =
        new launcher_ui::TFormSetButton(*groups_, programFolder_, hooks_, chooser, this);
    FormGroupName = new launcher_ui::TFormGroupName(*groups_, hooks_, this);
    FormSettings = new launcher_ui::TFormSettings(*groups_, folders_.data / launcher::ClientIniName,
                                                  hooks_, this);
    FormHelp = new launcher_ui::TFormHelp(hooks_, this);

    connect(FormSetButton, &launcher_ui::TFormSetButton::buttonApplied, this,
            [this](int button, const QImage&) { showButton(button); });
    connect(FormSettings, &launcher_ui::TFormSettings::groupLockChanged, this,
            [this] { ILocked->setVisible(groups_->showLockSign()); });

    motionTimer_.setSingleShot(true);
    connect(&motionTimer_, &QTimer::timeout, this, &TFormToolBar::advanceMotion);
    TimerRenew.setObjectName("TimerRenew");
    TimerRenew.setInterval(5000);
    connect(&TimerRenew, &QTimer::timeout, this, &TFormToolBar::TimerRenewTimer);
    platform::desktop::setFormClassName(this, "TFormToolBar");
    MyFunctions::SetMainForm(this);
    // When another program takes the front before the closed scale warning gave it back to the
    // bar, the next activation is the user's own.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive) scaleWarningJustClosed_ = false;
            });
}

TFormToolBar::~TFormToolBar() = default;

void TFormToolBar::buildBar() {
    setFixedSize(launcher::BarWidth, launcher::BarHeight);
    QFont font("Tahoma");
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, launcher_ui::ButtonFaceColour);
    setPalette(pal);
    setAutoFillBackground(true);

    Image2 = new BarPicture(this);
    Image2->setObjectName("Image2");
    Image2->setGeometry(0, 0, 15, 70);
    Image2->setPixmap(QPixmap::fromImage(GripPicture(15, 70)));
    Image2->setCursor(Qt::SizeAllCursor);
    Image1 = new BarPicture(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(15, 0, 386, 70);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(BackgroundPicture(386, 70)));
    ImageEnd = new BarPicture(this);
    ImageEnd->setObjectName("ImageEnd");
    ImageEnd->setGeometry(400, 0, 25, 70);
    ImageEnd->setPixmap(QPixmap::fromImage(EndPicture(25, 70)));
    ImageEnd->setToolTip("Please right click here for more options");
    for (BarPicture* picture : {Image2, Image1, ImageEnd}) {
        connect(picture, &BarPicture::pressed, this, [this] {
            // The drag starts from where the bar is, which a window manager may have decided
            // otherwise than the last move asked for.
            followRealPlace();
            motion_->pressOnBackground(now());
            scheduleMotion();
        });
        connect(picture, &BarPicture::released, this, [this] {
            // The last step of the drag follows the mouse to where it was let go.
            advanceMotion();
            motion_->releaseMouse();
            followRealPlace();
        });
    }
    connect(ImageEnd, &BarPicture::doubleClicked, this,
            [] { platform::shell::open(ProductWebPage); });

    SlideToTop = FlatButton(this, "SlideToTop", QRect(6, 52, 12, 11), SlideToTopGlyph());
    SlideToTop->setToolTip("Slide to top");
    connect(SlideToTop, &TOutlookBtn::clicked, this, &TFormToolBar::SlideToTopClick);
    CloseBtn = FlatButton(this, "CloseBtn", QRect(407, 8, 11, 11), CloseGlyph());
    connect(CloseBtn, &TOutlookBtn::clicked, this, &QWidget::close);

    ILocked = new QLabel(this);
    ILocked->setObjectName("ILocked");
    ILocked->setGeometry(8, 8, 8, 11);
    ILocked->setPixmap(QPixmap::fromImage(LockPicture()));
    ILocked->hide();

    // The edit that takes the keyboard focus lies hidden behind the group selector.
    EditFocusFanger = new QLineEdit(this);
    EditFocusFanger->setObjectName("EditFocusFanger");
    EditFocusFanger->setGeometry(26, 15, 97, 16);
    CBGroup = new QComboBox(this);
    CBGroup->setObjectName("CBGroup");
    CBGroup->setGeometry(20, 12, 124, 21);
    CBGroup->setEditable(false);
    CBGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    CBGroup->installEventFilter(this);
    connect(CBGroup, &QComboBox::activated, this, &TFormToolBar::CBGroupSelect);

    for (int n = 1; n <= launcher::ButtonCount; ++n) {
        const QRect place =
            n <= 8 ? QRect(147 + 32 * (n - 1), 6, 30, 30) : QRect(19 + 32 * (n - 9), 35, 30, 30);
        TOutlookBtn* button = FlatButton(this, "", place, QImage());
        button->setObjectName(QString("Btn%1").arg(n));
        button->setBitmap(launcher_ui::ButtonResource("empty_button"));
        button->setStyle(TOutlookBtn::bsNone);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        // The number of the button last under the mouse: the digits behind "Btn" in its name.
        connect(button, &TOutlookBtn::mouseMoved, this,
                [this, button] { CurrentBtn = button->objectName().mid(3).toInt(); });
        connect(button, &TOutlookBtn::clicked, this, [this, n] { Btn1Click(n); });
        connect(button, &QWidget::customContextMenuRequested, this, [this, n](const QPoint&) {
            CurrentBtn = n;
            BtnPopupPopup();
            // A menu with no entry shown is not opened.
            const QList<QAction*> actions = BtnPopup->actions();
            if (std::any_of(actions.begin(), actions.end(),
                            [](QAction* a) { return a->isVisible() && !a->isSeparator(); }))
                BtnPopup->popup(QCursor::pos());
        });
        Btn[n - 1] = button;
    }
    // The pictures lie behind everything else.
    Image1->lower();
    Image2->lower();
    ImageEnd->lower();
    EditFocusFanger->stackUnder(CBGroup);
}

void TFormToolBar::buildMenus() {
    BtnPopup = new QMenu(this);
    BtnPopup->setObjectName("BtnPopup");
    Options1 = BtnPopup->addAction("Change Options", this, &TFormToolBar::Options1Click);
    Help1 = BtnPopup->addAction("Help", this, &TFormToolBar::Help1Click);
    SeparatorAboveEdit = BtnPopup->addSeparator();
    AddTool1 = BtnPopup->addAction("Add/Modify Tool...", this, &TFormToolBar::AddTool1Click);
    RemoveTool1 = BtnPopup->addAction("Remove Tool", this, &TFormToolBar::RemoveTool1Click);
    SeparatorAboveMove = BtnPopup->addSeparator();
    MoveRight1 = BtnPopup->addAction("Move to right", this, [this] { MoveRight1Click(true); });
    MoveLeft1 = BtnPopup->addAction("Move to Left", this, [this] { MoveRight1Click(false); });
    SeparatorAboveReset = BtnPopup->addSeparator();
    Resettoolwindowposition1 = BtnPopup->addAction("Reset tool window position", this,
                                                   &TFormToolBar::Resettoolwindowposition1Click);

    GroupMenu = new QMenu(this);
    GroupMenu->setObjectName("GroupMenu");
    AddGroup1 = GroupMenu->addAction("Add...", this, &TFormToolBar::AddGroup1Click);
    RenameGroup1 = GroupMenu->addAction("Rename", this, &TFormToolBar::RenameGroup1Click);
    RemoveGroup1 = GroupMenu->addAction("Remove", this, &TFormToolBar::RemoveGroup1Click);
    GroupMenu->addSeparator();
    MoveGroupUp1 = GroupMenu->addAction("Move Up", this, &TFormToolBar::MoveGroupUp1Click);
    MoveGroupDown1 = GroupMenu->addAction("Move Down", this, &TFormToolBar::MoveGroupDown1Click);
    connect(GroupMenu, &QMenu::aboutToShow, this, [this] {
        const launcher::GroupMenuState state = groups_->MenuState();
        AddGroup1->setEnabled(true);
        RenameGroup1->setEnabled(state.renameEnabled);
        RemoveGroup1->setEnabled(state.removeEnabled);
        MoveGroupUp1->setEnabled(state.moveUpEnabled);
        MoveGroupDown1->setEnabled(state.moveDownEnabled);
    });
    connect(CBGroup, &QWidget::customContextMenuRequested, this,
            [this](const QPoint&) { GroupMenu->popup(QCursor::pos()); });

    EndMenu = new QMenu(this);
    EndMenu->setObjectName("EndMenu");
    EndMenu->addAction("Settings", this, &TFormToolBar::Settings1Click);
    ImageEnd->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ImageEnd, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
        motion_->releaseMouse();  // the menu takes the release of the right button
        EndMenu->popup(QCursor::pos());
    });
}

void TFormToolBar::buildTray() {
    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName("TrayMenu");
    TrayMenu->addAction("Exit", this, &QWidget::close);
    TrayMenu->addAction("Bring to Front", this, [] { MyFunctions::ForceForeground(); });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area the bar works on its own: its close button and the end
        // picture's menu offer what the icon's menu would.
        std::fprintf(stderr, "Tessa: no notification area on this desktop; no tray icon.\n");
        return;
    }
    TrayIcon1 = new QSystemTrayIcon(TrayPicture(), this);
    TrayIcon1->setObjectName("TrayIcon1");
    TrayIcon1->setToolTip("Tessa");
    // A left or a right click opens the menu at the mouse.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                    TrayMenu->popup(QCursor::pos());
            });
    TrayIcon1->show();
    TrayIcon1->showMessage("Tessa", TrayBalloonText, QSystemTrayIcon::Information, 10000);
}

int64_t TFormToolBar::now() const {
    return options_.clock ? options_.clock() : clock_.elapsed();
}

QPoint TFormToolBar::cursorPos() const {
    return options_.cursor ? options_.cursor() : QCursor::pos();
}

void TFormToolBar::showMessage(MessageKind kind, const QString& title, const QString& text) {
    if (options_.message) {
        options_.message(kind, title, text);
        return;
    }
    MyFunctions::ShowMessageAtCursor(text, title, DialogType(kind), MyFunctions::mbOK);
}

bool TFormToolBar::confirm(const QString& title, const QString& text, MyFunctions::TMsgDlgType type,
                           int buttons) {
    if (options_.confirm) return options_.confirm(title, text);
    return MyFunctions::ShowMessageAtCursor(text, title, type, buttons) == MyFunctions::mrYes;
}

void TFormToolBar::startUp() {
    // The launcher runs on its defaults when its settings store cannot be used, as every reader
    // does; the user is told once, since nothing changed in this run would be kept.
    settingsStoreProblem_ = launcher::SettingsStoreProblem();
    // On show: the customer identifier is read and written back.
    customerId_ = launcher::SyncCustomerId(*settings_);
    if (options_.intro) FormIntro->showForRounds();

    // "The screen" is the primary monitor's whole rectangle, in the bar's own pixels.
    const platform::desktop::Rect screen = platform::desktop::formPrimaryScreen();
    const launcher::Point place = launcher::LoadBarPosition(
        *settings_, {screen.left, screen.top, screen.width, screen.height});
    motion_->setPosition(place);
    commanded_ = QPoint(place.x, place.y);
    move(commanded_);

    // The server settings come from Client.ini through the settings dialog's "Cancel".
    FormSettings->CancelBtnClick();
    groups_->BuildList(launcher::LoadLastUsedGroup(*settings_));
    fillSelector();
    buildTray();

    show();
    raise();
    activateWindow();
    started_ = true;
    // The first activation loads the group; without a window manager no activation may come.
    FormActivate();
    if (settingsStoreProblem_)
        showMessage(MessageKind::Warning, launcher::MessageTitle,
                    QString::fromStdString(*settingsStoreProblem_));
    if (options_.runTimers) {
        TimerRenew.start();
        scheduleMotion();
    }
}

void TFormToolBar::fillSelector() {
    const QSignalBlocker block(CBGroup);
    CBGroup->clear();
    for (const std::string& name : groups_->entries())
        CBGroup->addItem(QString::fromStdString(name));
    CBGroup->setCurrentIndex(groups_->selectedIndex());
}

void TFormToolBar::showButton(int button) {
    const launcher::TBtnRecord& record = groups_->records()[button - 1];
    const launcher::ButtonLook look = launcher::LookOf(record, programFolder_);
    TOutlookBtn* btn = Btn[button - 1];
    btn->setBitmap(PictureOf(look, launcher::ExpandRelPath(record.ToolPath, programFolder_)));
    btn->setStyle(look.flat ? TOutlookBtn::bsMSOffice : TOutlookBtn::bsNone);
    btn->setToolTip(QString::fromStdString(look.hint));
    btn->update();
}

void TFormToolBar::showButtons() {
    for (int n = 1; n <= launcher::ButtonCount; ++n)
        showButton(n);
    ILocked->setVisible(groups_->showLockSign());
}

void TFormToolBar::LoadBtnsClick() {
    std::string error;
    if (groups_->LoadBtns(&error) || groups_->selectedName().empty()) {
        reportedLoadError_.clear();
    } else if (error != reportedLoadError_) {
        // Every activation loads again, and the message's closing activates the bar: the same
        // failure is reported once, not at every activation.
        reportedLoadError_ = error;
        showMessage(MessageKind::Error, launcher::MessageTitle, QString::fromStdString(error));
    }
    showButtons();
}

void TFormToolBar::scheduleMotion() {
    if (!options_.runTimers) return;
    const int64_t wait = std::max<int64_t>(0, motion_->nextDue() - now());
    motionTimer_.start(static_cast<int>(std::min<int64_t>(wait, 1000)));
}

void TFormToolBar::advanceMotion() {
    // A drag whose release went elsewhere (a menu took the mouse) ends with the next tick.
    if (motion_->dragging() && !options_.cursor && QGuiApplication::mouseButtons() == Qt::NoButton)
        motion_->releaseMouse();
    followRealPlace();
    motion_->advance(now());
    keepMessagesInFront();
    const launcher::Point place = motion_->position();
    if (QPoint(place.x, place.y) != commanded_) {
        commanded_ = QPoint(place.x, place.y);
        move(commanded_);
    }
    scheduleMotion();
}

void TFormToolBar::SlideToTopClick() {
    motion_->slideToTopClicked(now());
    scheduleMotion();
}

void TFormToolBar::Btn1Click(int button) {
    CurrentBtn = button;
    starter_->Btn1Click(groups_->records()[button - 1]);
}

void TFormToolBar::CBGroupSelect(int index) {
    std::string error;
    const bool loaded = groups_->SelectGroup(index, &error);
    EditFocusFanger->setFocus();
    if (!loaded && !error.empty())
        showMessage(MessageKind::Error, launcher::MessageTitle, QString::fromStdString(error));
    showButtons();
}

void TFormToolBar::AddGroup1Click() {
    FormGroupName->Edit1->clear();
    FormGroupName->exec();
    if (FormGroupName->Abbruch != 0) return;
    std::string error;
    if (!groups_->AddGroup(FormGroupName->Edit1->text().toStdString(), &error))
        showMessage(MessageKind::Error, launcher::MessageTitle, QString::fromStdString(error));
    fillSelector();
    showButtons();
}

void TFormToolBar::RenameGroup1Click() {
    if (!groups_->userBtnList()) return;
    FormGroupName->Edit1->setText(QString::fromStdString(groups_->selectedName()));
    FormGroupName->exec();
    if (FormGroupName->Abbruch != 0) return;
    // A failed rename is not reported: the next save writes the group under its new name.
    groups_->RenameGroup(FormGroupName->Edit1->text().toStdString());
    fillSelector();
}

void TFormToolBar::RemoveGroup1Click() {
    if (!groups_->userBtnList()) return;
    if (!confirm("Remove Icon",
                 QString::fromStdString(launcher::RemoveGroupQuestion(groups_->selectedName())),
                 MyFunctions::mtConfirmation, MyFunctions::mbYes | MyFunctions::mbCancel))
        return;
    std::string error;
    if (!groups_->RemoveGroup(&error) && !error.empty())
        showMessage(MessageKind::Error, launcher::MessageTitle, QString::fromStdString(error));
    fillSelector();
    showButtons();
}

void TFormToolBar::MoveGroupUp1Click() {
    groups_->MoveGroupUp();
    fillSelector();
}

void TFormToolBar::MoveGroupDown1Click() {
    groups_->MoveGroupDown();
    fillSelector();
}

void TFormToolBar::BtnPopupPopup() {
    const launcher::ButtonMenuState state = launcher::BtnPopupState(
        groups_->records()[CurrentBtn - 1], CurrentBtn, groups_->userBtnList(), programFolder_);
    const auto apply = [](QAction* action, const launcher::MenuEntryState& entry) {
        action->setVisible(entry.visible);
        action->setEnabled(entry.enabled);
        action->setIcon(entry.picture.empty() ? QIcon()
                                              : MenuPicture(QString::fromStdString(entry.picture)));
    };
    apply(Options1, state.changeOptions);
    apply(Help1, state.help);
    apply(SeparatorAboveEdit, state.separatorAboveEdit);
    apply(AddTool1, state.addModifyTool);
    apply(RemoveTool1, state.removeTool);
    apply(SeparatorAboveMove, state.separatorAboveMove);
    apply(MoveRight1, state.moveToRight);
    apply(MoveLeft1, state.moveToLeft);
    apply(SeparatorAboveReset, state.separatorAboveReset);
    apply(Resettoolwindowposition1, state.resetToolWindowPosition);
}

void TFormToolBar::Options1Click() {
    starter_->Options1Click(groups_->records()[CurrentBtn - 1]);
}

void TFormToolBar::Resettoolwindowposition1Click() {
    starter_->Resettoolwindowposition1Click(groups_->records()[CurrentBtn - 1]);
}

void TFormToolBar::Help1Click() {
    if (groups_->btnsChanged()) saveGroup();
    const launcher::HelpAction help =
        launcher::HelpFor(groups_->records()[CurrentBtn - 1], programFolder_);
    switch (help.kind) {
        case launcher::HelpAction::Missing:
            showMessage(MessageKind::Error, launcher::MessageTitle, launcher::HelpMissingMessage);
            return;
        case launcher::HelpAction::OpenWithShell:
            platform_->openWithShell(help.file);
            return;
        case launcher::HelpAction::ShowInViewer:
            FormHelp->Path = QString::fromStdString(help.file);
            FormHelp->setWindowTitle(QString::fromStdString(help.caption));
            FormHelp->hide();  // a viewer already open shows the new document
            FormHelp->show();
            return;
    }
}

void TFormToolBar::AddTool1Click() {
    FormSetButton->editButton(CurrentBtn);
    FormSetButton->exec();
}

void TFormToolBar::RemoveTool1Click() {
    launcher::TBtnRecord& record = groups_->records()[CurrentBtn - 1];
    if (!confirm("Remove Tool", QString::fromStdString(launcher::RemoveToolQuestion(record)),
                 MyFunctions::mtInformation, MyFunctions::mbYes | MyFunctions::mbNo))
        return;
    launcher::RemoveTool(record);
    showButton(CurrentBtn);
    groups_->setBtnsChanged(true);
}

void TFormToolBar::MoveRight1Click(bool toRight) {
    const int neighbour = launcher::MoveNeighbour(CurrentBtn, toRight);
    if (neighbour < 1 || neighbour > launcher::ButtonCount) return;
    launcher::SwapButtons(groups_->records(), CurrentBtn, neighbour);
    showButton(CurrentBtn);
    showButton(neighbour);
    groups_->setBtnsChanged(true);
}

void TFormToolBar::Settings1Click() {
    FormSettings->exec();
}

void TFormToolBar::keepMessagesInFront() {
    // While the mouse rests on the bar, the suite's messages stay in front of it: one that came
    // up as the bar came to the front (or took the focus) is made the active window again, as a
    // window manager raises a window only for its activation.
    if (!isVisible() || motion_->dragging() || motion_->parking() || !windowHandle()) return;
    const QPoint cursor = cursorPos();
    const QRect bar(pos(), size());
    if (cursor.x() < bar.left() || cursor.x() > bar.left() + bar.width() ||
        cursor.y() < bar.top() || cursor.y() > bar.top() + bar.height())
        return;
    const auto own = static_cast<platform::desktop::WindowHandle>(windowHandle()->winId());
    bool behindTheBar = false;
    for (const platform::desktop::WindowInfo& window : platform::desktop::topLevelWindows()) {
        if (window.handle == own) behindTheBar = true;
        if (behindTheBar && window.visible && !window.minimized &&
            window.className == MyFunctions::kMessageFormClass)
            platform::desktop::activate(window.handle);
    }
}

void TFormToolBar::followRealPlace() {
    // Where the bar is, as the X server has it: a window manager keeps part of every window on
    // the screen and may hold the bar elsewhere than the last move asked for, without a word to
    // the toolkit. The motion goes on from there; not while a drag or a slide moves the bar.
    if (!isVisible() || motion_->parking() || motion_->dragging()) return;
    const QPoint real = MyFunctions::FormPlace(this);
    if (real == commanded_) return;
    motion_->setPosition({real.x(), real.y()});
    commanded_ = real;
}

void TFormToolBar::TimerRenewTimer() {
    TimerRenew.setInterval(60000);
    FormSettings->ConnectToServer(launcher::StatusToolbarRenewed);
}

void TFormToolBar::checkInstallationPath() {
    const std::vector<std::string> found =
        launcher::SpecialCharactersInPath(platform::process::ownProgramPath().string());
    for (size_t i = 0; i < found.size(); ++i)
        showMessage(MessageKind::Error, SpecialCharacterTitle, SpecialCharacterMessage);
    if (found.empty()) return;
    // The closing of the messages activates the bar again: the program is on its way out.
    terminating_ = true;
    QTimer::singleShot(0, this, &QWidget::close);
}

int TFormToolBar::screenPixelsPerInch() const {
    if (options_.pixelsPerInch) return options_.pixelsPerInch();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The toolkit scales its pixels to the display scale and keeps its logical 96 dots per
    // inch: the scale shows in the ratio, so both count.
    return screen ? launcher::ScreenPixelsPerInch(screen->logicalDotsPerInch(),
                                                  screen->devicePixelRatio())
                  : 96;
}

void TFormToolBar::showScaleWarning() {
    if (scaleWarningJustClosed_) {
        scaleWarningJustClosed_ = false;
        return;
    }
    const int ppi = screenPixelsPerInch();
    if (ppi <= 96 ||
        !MyFunctions::ReadRegBool(launcher::ProductRoot, "ShowDisplayResolutionInfo", true))
        return;
    // The layout is given in the screen's pixels; the toolkit multiplies what it is given by
    // its pixel ratio itself.
    const launcher::ScaleWarningLayout layout = launcher::ScaleWarningGeometry(ppi);
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const auto scaled = [ratio](int pixels) { return qRound(pixels / ratio); };

    QDialog dialog(this, Qt::Dialog | Qt::WindowStaysOnTopHint);
    dialog.setObjectName("ScaleWarning");
    dialog.setWindowTitle(ScaleWarningTitle);
    platform::desktop::setFormClassName(&dialog, MyFunctions::kMessageFormClass);
    auto* icon = new QLabel(&dialog);
    icon->setObjectName("Image");
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setGeometry(10, 10, 32, 32);
    auto* text = new QLabel(ScaleWarningText, &dialog);
    text->setObjectName("Message");
    text->setTextFormat(Qt::PlainText);
    const int textLeft = 52;
    const int width = std::max(420, textLeft + text->sizeHint().width() + 10);
    text->setGeometry(textLeft, 10, width - textLeft - 10, scaled(layout.checkBoxTop) - 14);
    auto* dontShow = new QCheckBox("Don't show again", &dialog);
    dontShow->setGeometry(scaled(layout.checkBoxLeft), scaled(layout.checkBoxTop), 250, 20);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    buttons->setGeometry(10, scaled(layout.height) - 40, width - 20, 30);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    dialog.setFixedSize(width, scaled(layout.height));
    dialog.exec();
    if (dontShow->isChecked()) {
        MyFunctions::WriteRegBool(launcher::ProductRoot, "ShowDisplayResolutionInfo", false);
        return;
    }
    // Its close activates the bar again (a window manager gives the front back to the bar;
    // without one the bar takes it). That activation must not show it at once again, or OK
    // without the tick would bring it back without end; any later activation shows it. A bar
    // that is still the active window gets no activation from the close.
    scaleWarningJustClosed_ = !isActiveWindow();
    activateWindow();
}

void TFormToolBar::noteKeptCopy() const {
    if (!groups_->keptCopy().empty())
        std::fprintf(stderr, "Tessa: the former content of %s is kept as %s\n",
                     groups_->loadedGroupFile().c_str(), groups_->keptCopy().c_str());
}

bool TFormToolBar::saveGroup() {
    std::string error;
    if (groups_->SaveBtns(&error)) {
        reportedSaveError_.clear();
        noteKeptCopy();
        return true;
    }
    if (error != reportedSaveError_) {
        reportedSaveError_ = error;
        showMessage(MessageKind::Error, launcher::MessageTitle, QString::fromStdString(error));
    }
    return false;
}

void TFormToolBar::FormActivate() {
    // Messages shown here activate the bar again when they close: no activation inside one.
    if (!started_ || activating_ || closed_ || terminating_) return;
    activating_ = true;
    checkInstallationPath();
    if (terminating_) {
        activating_ = false;
        return;
    }
    EditFocusFanger->setFocus();
    // Changes that cannot be saved stay on the buttons: the reload would lose them.
    if (!groups_->btnsChanged() || saveGroup()) LoadBtnsClick();
    showScaleWarning();
    const launcher::ExternalSettingsImport::Result imported =
        externalSettings_.run(customerId_, *settings_);
    FormSettings->EditSettingsPath->setText(QString::fromStdString(imported.path));
    if (imported.message)
        showMessage(MessageKind::Error, launcher::ExternalSettingsMissingTitle,
                    QString::fromStdString(*imported.message));
    activating_ = false;
}

bool TFormToolBar::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(event);
}

bool TFormToolBar::eventFilter(QObject* watched, QEvent* event) {
    // The selector cannot be typed into: keys are dropped and the focus moves on.
    if (watched == CBGroup && event->type() == QEvent::KeyPress) {
        EditFocusFanger->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormToolBar::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    closed_ = true;
    motionTimer_.stop();
    TimerRenew.stop();
    if (TrayIcon1) TrayIcon1->hide();
    FormSettings->CloseBtnClick();  // writes Client.ini
    // The group is written only when its buttons changed: a plain start and close leaves the
    // file as it was.
    std::string error;
    if (!groups_->SaveBtns(&error))
        std::fprintf(stderr, "Tessa: the group could not be saved: %s\n", error.c_str());
    else
        noteKeptCopy();
    if (!groups_->WriteOrderFile(&error))
        std::fprintf(stderr, "Tessa: the group order could not be saved: %s\n", error.c_str());
    // Where the bar is, as the X server has it: a window manager keeps part of a window on the
    // screen, and may have held the bar elsewhere than the last move asked for.
    followRealPlace();
    launcher::SaveBarState(*settings_, motion_->position(), groups_->selectedIndex(),
                           FormSettings->CBServer->isChecked());
    for (QWidget* form : std::initializer_list<QWidget*>{FormIntro, FormSetButton, FormGroupName,
                                                         FormSettings, FormHelp})
        form->close();
    event->accept();
    emit barClosed();
}

}  // namespace tessa_app
