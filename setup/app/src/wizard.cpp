/*
 * Leads the user through an installation, one window at a time, and runs the unpacking. TFormMain
 * owns the pages, the configuration and the path of the archive, which OKBtnClick() writes to the
 * temp folder before the first page shows. Pages change through go(), which hides one and has
 * showPage() size, place and show the next. The user's choices stay in the widgets: the summary,
 * the install and the launch read the folder from Edit1, so NextClick() has to check it first.
 * Leaving goes through quit(), which removes the archive again.
 */
#include "wizard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"
#include "myfunctions/process.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "platform/temp_folder.h"
#include "platform/window_class.h"
#include "tooldialog/placement.h"

// The pictures live in the wizard's static library, which registers them only when asked.
static void initWizardResources() {
    // Stands outside the namespaces because Q_INIT_RESOURCE declares a function of the global
    // namespace; used inside tessasetup it would not link.
    Q_INIT_RESOURCE(wizard);
}

namespace tessasetup {

namespace fs = std::filesystem;
using namespace MyFunctions;

namespace {
// Line breaks of the installer's messages, as stored.
const QString kBreak = "\n\r";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The page size of the wizard's design; a page grows beyond it only where its texts need it.
const QSize kPageSize(499, 360);

// The product's icon, carried in the wizard's library.
QPixmap productIcon() {
    // The registration comes before the path is looked up: without it the pixmap would be null,
    // with no error raised.
    initWizardResources();
    return QPixmap(":/setup/icon.png");
}

// The tall picture of the welcome and finish pages: the product's icon, enlarged, on a band that
// fades from the product's blue to white.
QPixmap wizardPicture() {
    QPixmap picture(210, 300);
    QPainter painter(&picture);
    QLinearGradient fade(0, 0, 0, 300);
    fade.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    fade.setColorAt(1, QColor(0xe8, 0xf0, 0xfa));
    painter.fillRect(picture.rect(), fade);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The icon is 120 wide with 45 on either side, 45 + 120 + 45 = 210, so it sits in the middle
    // of the picture's width.
    painter.drawPixmap(QRect(45, 60, 120, 120), productIcon());
    return picture;
}

// "Internal archive error!", and what the system said when it said something.
QString archiveErrorText(const std::string& reason) {
    // The reason is empty when the archive is not among the carried resources, as there is no
    // system error to quote then.
    if (reason.empty()) return "Internal archive error!";
    return "Internal archive error!" + kBreak + kBreak + qs(reason);
}
}  // namespace

// Blocks until the user answers, as exec() runs an event loop of its own. The window class is set
// before that, while the box is not yet shown.
void plainBox(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    platform::desktop::setFormClassName(&box, kMessageFormClass);
    box.exec();
}

// ---- Page ----

Page::Page(TFormMain& main, const char* objectName) : main_(main) {
    setObjectName(objectName);
    setWindowTitle(qs(main.configuration().softwareName) + " - Setup");
    // Only the starting size: fitPagesAlike() sets the final one before the page shows, once all
    // pages exist and can be measured.
    setFixedSize(kPageSize);
    auto* layout = new QVBoxLayout(this);
    // From top to bottom: top_ holds body_ and, on some pages, the tall picture; a stretch takes
    // the spare height; buttons_ lies below it. Widgets added to these nested layouts become
    // children of the page, which deletes them.
    top_ = new QHBoxLayout;
    body_ = new QVBoxLayout;
    top_->addLayout(body_, 1);
    top_->setAlignment(body_, Qt::AlignTop);
    layout->addLayout(top_);
    layout->addStretch();
    buttons_ = new QWidget;
    auto* row = new QHBoxLayout(buttons_);
    // The stretch comes first, so the buttons gather at the right, in the order in which
    // addButton() is called.
    row->addStretch();
    layout->addWidget(buttons_);
}

// Searches the page's children for the object name given to addButton(); the result is null when
// no push button has that name.
QPushButton* Page::button(const char* name) const {
    return findChild<QPushButton*>(name);
}

// Must run before heading(), which chooses its form by sidePicture_. The picture goes in at index
// 0, left of body_, which the constructor has already put in the row.
void Page::sidePicture() {
    auto* picture = new QLabel;
    picture->setObjectName("Logo");
    picture->setPixmap(wizardPicture());
    picture->setFixedSize(210, 300);
    top_->insertWidget(0, picture, 0, Qt::AlignTop);
    sidePicture_ = true;
}

// Measures all the pages, not just this one, because they share one size. They must all be built
// by then, so a page's constructor must not call this.
void Page::fitToTexts() {
    main_.fitPagesAlike();
}

QSize Page::sizeForTexts() {
    // In the fonts and style it will show with, also before it first shows.
    ensurePolished();
    for (QWidget* child : findChildren<QWidget*>())
        child->ensurePolished();
    return SizeForTexts(this, kPageSize);
}

// Gives the height this page needs at the common width, but no less than its own measured need. If
// the layout asks for 340 at that width and sizeForTexts() gives 360, the answer is 360.
int Page::heightAt(int width) {
    // The wrapped texts take the width first; the height follows from it.
    const int least = sizeForTexts().height();
    return layout()->hasHeightForWidth() ? std::max(least, layout()->totalHeightForWidth(width))
                                         : least;
}

// Fits again on each showing, because a page may just have changed its texts. Pages that do so
// change them first and call this afterwards, so that the new texts are measured.
void Page::showEvent(QShowEvent* event) {
    fitToTexts();
    QWidget::showEvent(event);
}

// Builds one of two headings. Beside a side picture it is a large wrapped title and the subtitle
// is not used; otherwise it is a white band with the title, an optional subtitle and the icon.
// body_ stacks its widgets in call order, so a page calls this before it adds its texts.
void Page::heading(const QString& title, const QString& subtitle) {
    if (sidePicture_) {
        // Beside the tall picture the heading has the room of the text column.
        auto* titleLabel = new QLabel(product(title));
        titleLabel->setObjectName("Heading");
        titleLabel->setWordWrap(true);
        QFont large = titleLabel->font();
        large.setBold(true);
        // Scales the font in use instead of setting a fixed size: 10 points become 13.
        large.setPointSizeF(large.pointSizeF() * 1.3);
        titleLabel->setFont(large);
        body_->addWidget(titleLabel);
        return;
    }
    auto* band = new QWidget;
    // A plain child widget lets its parent's background show through; without this flag the white
    // set in the palette would not be painted.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);
    auto* bandRow = new QHBoxLayout(band);
    auto* texts = new QVBoxLayout;
    auto* titleLabel = new QLabel(product(title));
    titleLabel->setObjectName("Heading");
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) texts->addWidget(new QLabel(product(subtitle)));
    bandRow->addLayout(texts, 1);
    auto* picture = new QLabel;
    picture->setObjectName("Logo");
    picture->setPixmap(productIcon());
    bandRow->addWidget(picture, 0, Qt::AlignVCenter);
    body_->addWidget(band);
}

// The label is returned for callers that change it later: the progress page fills PathLabel during
// the install, and the finish page turns the wrapping off again.
QLabel* Page::text(const QString& text) {
    auto* label = new QLabel(product(text));
    label->setWordWrap(true);
    body_->addWidget(label);
    return label;
}

QPushButton* Page::addButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    buttons_->layout()->addWidget(b);
    return b;
}

// Works on its own copy of the text. Only capitals match: with the name "Tessa", "Launch SOFTWARE"
// becomes "Launch Tessa", while "software" would stay as it is.
QString Page::product(QString text) const {
    return text.replace("SOFTWARE", qs(main_.configuration().softwareName));
}

// Hides the page instead of closing it, since closing would ask the exit question. The page keeps
// its widgets, and with them the user's choices, for the next time it shows.
void Page::go(QWidget* next) {
    hide();
    main_.showPage(next);
}

void Page::closeEvent(QCloseEvent* event) {
    // False on the finish page, where the install is done and there is nothing left to ask.
    if (!askOnClose_) {
        event->accept();
        return;
    }
    // Closing a page asks as "Cancel" does; "No" keeps the page.
    event->ignore();
    // quit() hides the pages itself, so the window still goes away although its close event was
    // ignored.
    if (main_.exitQuestion()) main_.quit();
}

// ---- pages ----

TFormWelcome::TFormWelcome(TFormMain& main) : Page(main, "FormWelcome") {
    sidePicture();
    heading("Welcome to SOFTWARE Installation Setup.");
    text(
        "This will install SOFTWARE on your Computer.\n\nClick Next to continue, or Cancel to exit "
        "Setup.");
    // The page to go to is read from main_ at the click, not here: this page is built first, when
    // the others do not exist yet.
    connect(addButton("NextBtn", "Next >"), &QPushButton::clicked, this,
            [this] { go(main_.FormLicense); });
    // Cancel goes through close() and so through closeEvent(), which keeps the question in one
    // place.
    connect(addButton("CancelBtn", "Cancel"), &QPushButton::clicked, this, &QWidget::close);
}

TFormLicense::TFormLicense(TFormMain& main, const QString& agreement) : Page(main, "FormLicense") {
    heading("License Agreement",
            "Please read the following important information before continuing.");
    text("You must accept the terms of this agreement before continuing with the installation.");
    auto* memo = new QPlainTextEdit(agreement);
    memo->setReadOnly(true);
    body_->addWidget(memo);
    RBAccept = new QRadioButton("I accept the agreement");
    RBAccept->setObjectName("RBAccept");
    RBNotAccept = new QRadioButton("I do not accept the agreement");
    RBNotAccept->setObjectName("RBNotAccept");
    // The page starts with the refusal checked and Next disabled. The two must agree here, because
    // the handlers below run on clicks and not for setChecked().
    RBNotAccept->setChecked(true);
    body_->addWidget(RBAccept);
    body_->addWidget(RBNotAccept);
    connect(addButton("BackBtn", "< Back"), &QPushButton::clicked, this,
            [this] { go(main_.FormWelcome); });
    auto* next = addButton("NextBtn", "Next >");
    next->setEnabled(false);
    connect(next, &QPushButton::clicked, this, [this] { go(main_.FormInstDirectory); });
    connect(addButton("CancelBtn", "Cancel"), &QPushButton::clicked, this, &QWidget::close);
    // Both radio buttons run the same check, which reads only RBAccept. Changing the answer back
    // to the refusal therefore disables Next again.
    auto accepted = [this, next] { next->setEnabled(RBAccept->isChecked()); };
    connect(RBAccept, &QRadioButton::clicked, this, accepted);
    connect(RBNotAccept, &QRadioButton::clicked, this, accepted);
}

TFormInstDirectory::TFormInstDirectory(TFormMain& main) : Page(main, "FormInstDirectory") {
    heading("Select Destination Location", "Where should SOFTWARE be installed?");
    text("Setup will install SOFTWARE into the following folder.");
    text(
        "To continue, click Next. If you would like to select a different folder, click "
        "Browse.");
    auto* row = new QHBoxLayout;
    Edit1 = new QLineEdit;
    Edit1->setObjectName("Edit1");
    row->addWidget(Edit1);
    auto* browse = new QPushButton("Browse...");
    browse->setObjectName("BrowseBtn");
    row->addWidget(browse);
    body_->addLayout(row);
    auto* network = new QCheckBox("Network installation");
    network->setEnabled(false);
    body_->addWidget(network);
    auto* explanation =
        text("A network installation places SOFTWARE in a shared folder for several users.");
    explanation->setStyleSheet("color: grey");
    connect(browse, &QPushButton::clicked, this, &TFormInstDirectory::BrowseClick);
    connect(addButton("BackBtn", "< Back"), &QPushButton::clicked, this,
            [this] { go(main_.FormLicense); });
    connect(addButton("NextBtn", "Next >"), &QPushButton::clicked, this,
            &TFormInstDirectory::NextClick);
    connect(addButton("CancelBtn", "Cancel"), &QPushButton::clicked, this, &QWidget::close);
}

void TFormInstDirectory::showEvent(QShowEvent* event) {
    // A folder that does not exist (yet) gives way to the default each time the page shows.
    if (!fs::is_directory(Edit1->text().toStdString()))
        Edit1->setText(qs(defaultInstallFolder(main_.configuration())));
    Page::showEvent(event);
}

// The chosen folder is taken as the parent, and the product's own folder is added below it:
// choosing /home/user/apps with the dateiName "Tessa" gives /home/user/apps/Tessa. An empty choice
// means that the dialog was cancelled, and the old text stays.
void TFormInstDirectory::BrowseClick() {
    const QString choice = QFileDialog::getExistingDirectory(this, {}, Edit1->text());
    if (choice.isEmpty()) return;
    Edit1->setText(qs(cleanPath(choice.toStdString() + "/" + main_.configuration().dateiName)));
}

// Checks the folder step by step; a step that fails tells the user why and returns, which keeps
// the page open. The text has to become a full path first, as the later checks for links, running
// programs and an existing folder work on that path.
void TFormInstDirectory::NextClick() {
    // Cleared on each try, as the user may come back with another folder. abandonInstall() is
    // given this value later, to tell a folder that was there before from one the install made.
    DirExists = false;
    // The folder as the user typed it ("~/apps/Tessa", "apps/Tessa") becomes a full path before
    // anything is written, and the page shows it so.
    std::string reason;
    const std::optional<std::string> resolved =
        installFolderFromTyped(Edit1->text().toStdString(), &reason);
    if (!resolved) {
        ShowMessageAtCursor("The installation path cannot be used: " + qs(reason) + kBreak +
                                "Please choose a full installation path!",
                            "Setup", mtWarning, mbOK, 0);
        return;
    }
    const std::string& folder = *resolved;
    if (hasSpecialCharacters(folder)) {
        ShowMessageAtCursor(
            "The current installation path contains special character such as "
            "\"äöüß()\" or blanks." +
                kBreak + "Please choose a installation path without special character!",
            "Setup", mtWarning, mbOK, 0);
        return;
    }
    // From here on Edit1 holds the full path, which the later pages read again. A path refused
    // above leaves the user's text untouched for correction.
    Edit1->setText(qs(folder));
    if (const std::string link = linkOnTheWay(main_.ZIPPath, folder); !link.empty()) {
        main_.linkMessage(link);
        return;
    }
    // The programs of this folder, now that it is known: those of another folder are no part of
    // this install.
    if (!runningPrograms(main_.ZIPPath, {folder}).empty()) {
        main_.runningMessage();
        return;
    }
    // Asked last, so that the user confirms only a folder that has passed the other checks. "No"
    // keeps the page, with DirExists still false.
    if (fs::exists(folder)) {
        if (ShowMessageAtCursor(main_.FolderExists, "Setup", mtConfirmation, mbYes | mbNo, 0) !=
            mrYes)
            return;
        DirExists = true;
    }
    go(main_.FormOptions);
}

TFormOptions::TFormOptions(TFormMain& main) : Page(main, "FormOptions") {
    heading("Select Additional Tasks", "Which additional tasks should be performed?");
    text("Select the additional tasks you would like Setup to perform while installing SOFTWARE.");
    text("To continue, click Next.");
    CBMenu = new QCheckBox("Create start menu shortcut");
    CBMenu->setObjectName("CBMenu");
    RBAllUsers = new QRadioButton("All users");
    RBAllUsers->setObjectName("RBAllUsers");
    RBCurrentUserOnly = new QRadioButton("Current user");
    RBCurrentUserOnly->setObjectName("RBCurrentUserOnly");
    RBAllUsers->setChecked(true);
    CBDesktop = new QCheckBox("Create shortcut on desktop");
    CBDesktop->setObjectName("CBDesktop");
    CBAssociation = new QCheckBox("Create file association (.ext)");
    CBAssociation->setObjectName("CBAssociation");
    for (QCheckBox* box : {CBMenu, CBDesktop, CBAssociation})
        box->setChecked(true);
    body_->addWidget(CBMenu);
    auto* scope = new QHBoxLayout;
    scope->addSpacing(20);
    scope->addWidget(RBAllUsers);
    scope->addWidget(RBCurrentUserOnly);
    body_->addLayout(scope);
    body_->addWidget(CBDesktop);
    body_->addWidget(CBAssociation);
    // The scope belongs to the menu entry, so unticking CBMenu disables both scope buttons. They
    // keep their marks, and tasks() still reports the scope next to the menu flag.
    connect(CBMenu, &QCheckBox::clicked, this, [this] {
        // This product always installs its menu entry for the current scope: the first click
        // disables the scope for good.
        const bool enable = CBMenu->isChecked() && main_.configuration().softwareName != "Tessarix";
        RBAllUsers->setEnabled(enable);
        RBCurrentUserOnly->setEnabled(enable);
    });
    // The file association is offered for all users only. "Current user" disables the box but
    // leaves its tick, so a return to "All users" brings the earlier choice back.
    auto scopeChosen = [this] { CBAssociation->setEnabled(RBAllUsers->isChecked()); };
    connect(RBAllUsers, &QRadioButton::clicked, this, scopeChosen);
    connect(RBCurrentUserOnly, &QRadioButton::clicked, this, scopeChosen);
    connect(addButton("BackBtn", "< Back"), &QPushButton::clicked, this,
            [this] { go(main_.FormInstDirectory); });
    connect(addButton("NextBtn", "Next >"), &QPushButton::clicked, this,
            [this] { go(main_.FormOverview); });
    connect(addButton("CancelBtn", "Cancel"), &QPushButton::clicked, this, &QWidget::close);
}

// Puts the product's extension in place of ".ext", dot included: ".abc" turns "(.ext)" into
// "(.abc)". The placeholder is then gone, so later showings leave the caption alone. An extension
// of "-" gives "(-)" and stands for no association: the box is hidden and unchecked, so that
// tasks() does not report it.
void TFormOptions::showEvent(QShowEvent* event) {
    QString caption = CBAssociation->text();
    caption.replace(".ext", qs(main_.configuration().extension));
    CBAssociation->setText(caption);
    if (caption.contains("(-)")) {
        CBAssociation->hide();
        CBAssociation->setChecked(false);
    }
    Page::showEvent(event);
}

// Fills Tasks by position: desktop, menu, all users, association. The association needs its box
// enabled as well as ticked, since a disabled box keeps its tick.
Tasks TFormOptions::tasks() const {
    return {CBDesktop->isChecked(), CBMenu->isChecked(), RBAllUsers->isChecked(),
            CBAssociation->isEnabled() && CBAssociation->isChecked()};
}

TFormOverview::TFormOverview(TFormMain& main) : Page(main, "FormOverview") {
    heading("Ready to Install",
            "Setup is now ready to begin installing SOFTWARE on your computer.");
    text(
        "Click Install to continue with the installation, or click Back if you want to review or "
        "change any settings.");
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setStyleSheet("background: #f0f0f0");
    body_->addWidget(Memo1);
    connect(addButton("BackBtn", "< Back"), &QPushButton::clicked, this,
            [this] { go(main_.FormOptions); });
    connect(addButton("InstallBtn", "Install"), &QPushButton::clicked, this,
            [this] { go(main_.FormProgress); });
    connect(addButton("CancelBtn", "Cancel"), &QPushButton::clicked, this, &QWidget::close);
}

// Builds the summary anew on each showing, so that changes made after Back appear in it. It reads
// the widgets of the other pages directly instead of keeping a copy.
void TFormOverview::showEvent(QShowEvent* event) {
    auto flag = [](bool value) { return QString(value ? "true" : "false"); };
    const TFormOptions& options = *main_.FormOptions;
    QStringList lines = {
        "Destination location:",
        "   " + qs(cleanPath(main_.FormInstDirectory->Edit1->text().toStdString())) + "/...",
        "",
        "Desktop  shortcut:",
        "   " + flag(options.CBDesktop->isChecked()),
        "",
        "Start menu shortcut:",
        "   " + flag(options.CBMenu->isChecked()),
        "",
        "File association:",
        "   " + flag(options.CBAssociation->isChecked()),
        ""};
    Memo1->setPlainText(lines.join("\n"));
    Page::showEvent(event);
}

TFormProgress::TFormProgress(TFormMain& main) : Page(main, "FormProgress") {
    heading("Installing", "Please wait while Setup installs SOFTWARE on your computer.");
    text("Extracting files...");
    // Empty at first; the progress hook in TimerUnpack() writes the reported path here.
    PathLabel = text("");
    PathLabel->setObjectName("PathLabel");
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    body_->addWidget(ProgressBar1);
    // Shown once an install failed: back to the summary, to choose another folder.
    BackBtn = addButton("BackBtn", "< Back");
    BackBtn->hide();
    connect(BackBtn, &QPushButton::clicked, this, &TFormProgress::BackClick);
    connect(addButton("CancelBtn", "Cancel"), &QPushButton::clicked, this,
            &TFormProgress::CancelClick);
}

// Clears up, resets the page and returns to the summary, from where Install shows this page again
// and starts a new try. The clearing comes first, while Edit1 and DirExists still describe the
// failed one.
void TFormProgress::BackClick() {
    // What the failed install unpacked goes with a folder it made.
    abandonInstall(main_.FormInstDirectory->Edit1->text().toStdString(),
                   main_.FormInstDirectory->DirExists);
    BackBtn->hide();
    ProgressBar1->setValue(0);
    PathLabel->clear();
    go(main_.FormOverview);
}

// Showing the page is what starts the install. The 25 ms let the event loop paint the page before
// install() takes over the thread.
void TFormProgress::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    QTimer::singleShot(25, this, &TFormProgress::TimerUnpack);
}

// Does not use the base class's way, because here an install may be running and its files have to
// go too. The event is ignored, so the window stays while install() is still at work.
void TFormProgress::closeEvent(QCloseEvent* event) {
    event->ignore();
    CancelClick();
}

// Works in two ways. While install() runs, the click arrives from inside it, through
// processEvents() in the progress hook; so this only sets stop_, and TimerUnpack() clears up after
// install() has returned. With no install running, as after a failure, it clears up and quits at
// once.
void TFormProgress::CancelClick() {
    if (!main_.exitQuestion(true)) return;
    if (running_) {
        // The extraction stops before its next entry; the folder goes once it has stopped.
        stop_ = true;
        return;
    }
    abandonInstall(main_.FormInstDirectory->Edit1->text().toStdString(),
                   main_.FormInstDirectory->DirExists);
    main_.quit();
}

// Runs the whole install on the window's own thread, so install() returns only when it has ended.
// The user's choices are gathered from the other pages first; the hooks then let install() report
// to this page and ask whether to stop.
void TFormProgress::TimerUnpack() {
    InstallRequest request;
    request.folder = main_.FormInstDirectory->Edit1->text().toStdString();
    request.archive = main_.ZIPPath;
    request.configuration = main_.configuration();
    request.tasks = main_.FormOptions->tasks();
    request.resources = main_.resources();
    InstallHooks hooks;
    // The percentage is cut to a whole number, so 99.9 shows as 99. processEvents() repaints the
    // bar and delivers clicks; without it a Cancel would not reach stop_ until the install was
    // over.
    hooks.progress = [this](double percent, const std::string& path) {
        ProgressBar1->setValue(static_cast<int>(percent));
        PathLabel->setText(qs(path));
        QCoreApplication::processEvents();
    };
    hooks.stopRequested = [this] { return stop_; };
    // The hook returns nothing, so a notice only informs the user; install() gets control back
    // once the box is answered.
    hooks.notice = [](Notice notice) {
        if (notice == Notice::WrongDesktopShortcut)
            plainBox("Wrong information for desktop shortcut!", "Setup");
        else
            ShowMessageAtCursor(
                "The software registration failed. You do not have sufficient "
                "rights." +
                    kBreak + "However the program files are successfully installed.",
                "Setup", mtInformation, mbOK, 0);
    };
    // True exactly while install() is on the stack, which is what CancelClick() needs to know
    // before it touches the folder.
    running_ = true;
    std::string failure;
    const InstallResult result = install(request, hooks, &failure);
    running_ = false;
    // An accepted Cancel counts before the result, even before Installed, since the user has
    // agreed that the program will not be installed. Folder and archive are removed only now that
    // install() no longer works on them.
    if (stop_) {
        abandonInstall(request.folder.string(), main_.FormInstDirectory->DirExists);
        main_.quit();
        return;
    }
    switch (result) {
        case InstallResult::FolderNotCreated:
            ShowMessageAtCursor(
                "Could not create destination folder. You might not have "
                "sufficient rights." +
                    kBreak + "Please contact your administrator. Setup will cancel now.",
                "Setup", mtInformation, mbOK, 0);
            main_.quit();
            return;
        case InstallResult::LinkInFolder:
            // The search is run again to get the link's path for the message.
            main_.linkMessage(linkOnTheWay(request.archive, request.folder.string()));
            return;
        case InstallResult::ArchiveError:
        // Comes here only with stop_ unset, as a Cancel by the user has already returned above; it
        // is then handled as a failure.
        case InstallResult::Stopped:
            // The reason as the system gave it ("No space left on device"); then the user goes
            // back to choose another folder, or ends Setup.
            plainBox(archiveErrorText(failure), "Setup");
            // The page stays open with Back and Cancel. running_ is false by now, so Cancel clears
            // up and quits by itself.
            BackBtn->show();
            return;
        case InstallResult::Installed:
            // Fills the bar, as the last whole percentage reported may lie below 100. The full bar
            // then stays in view for 750 ms before the finish page replaces it.
            ProgressBar1->setValue(ProgressBar1->maximum());
            PathLabel->clear();
            QTimer::singleShot(750, this, [this] { go(main_.FormFinish); });
            return;
    }
}

TFormFinish::TFormFinish(TFormMain& main) : Page(main, "FormFinish") {
    // Lets close() pass without the exit question, which FinishClick() relies on.
    askOnClose_ = false;
    sidePicture();
    heading("Completing the SOFTWARE Setup Wizard.");
    // Its lines as they are written: a wrap of its own would put "your" on a line alone. The
    // blank that ends the first line counts as the label measures it.
    QLabel* done = text(
        "Setup has finished installing SOFTWARE on your \nComputer.\n\nClick Finish to exit "
        "Setup.");
    done->setWordWrap(false);
    // The lines are measured in the font the label will show with, so the style has to be applied
    // first.
    done->ensurePolished();
    int widest = 0;
    for (const QString& line : done->text().split('\n'))
        widest = std::max(widest, done->fontMetrics().horizontalAdvance(line));
    // The margin counts on both sides: a widest line of 260 with a margin of 2 needs 264.
    done->setMinimumWidth(widest + 2 * done->margin());
    CBLaunch = new QCheckBox(product("Launch SOFTWARE"));
    CBLaunch->setObjectName("CBLaunch");
    CBLaunch->setChecked(true);
    body_->addWidget(CBLaunch);
    connect(addButton("FinishBtn", "Finish"), &QPushButton::clicked, this,
            &TFormFinish::FinishClick);
}

// The program lies directly in the install folder and is named by dateiName: the folder /opt/Tessa
// with "Tessa" gives /opt/Tessa/Tessa. When the start fails the user sees the reason, and Setup
// ends all the same.
void TFormFinish::FinishClick() {
    if (CBLaunch->isChecked()) {
        const fs::path program = fs::path(main_.FormInstDirectory->Edit1->text().toStdString()) /
                                 main_.configuration().dateiName;
        std::string error;
        if (!platform::shell::open(program.string(), {}, program.parent_path(), &error))
            ShowMessageAtCursor(qs(error), "Setup", mtError, mbOK, 0);
    }
    close();
    main_.quit();
}

// ---- TFormMain ----

TFormMain::TFormMain(Configuration configuration, std::span<const resources::Resource> table)
    : configuration_(normalized(std::move(configuration))), resources_(table) {
    // From here on the member configuration_ is used: the parameter has been moved from, and the
    // member holds the normalized values.
    setObjectName("FormMain");
    setWindowTitle(qs(configuration_.softwareName) + " - Setup");
    setFixedSize(499, 155);
    userName = GetWindowsUserName();
    CancelSetup = "Setup is not complete. If you exit now, the program will not be installed." +
                  kBreak + kBreak +
                  "You may run Setup again at another time to complete the installation" + kBreak +
                  kBreak + "Exit Setup?";
    FolderExists = "Destination folder already exists. An existing Installation can be destroyed." +
                   kBreak + kBreak + "Are you sure using this folder?";
    auto* layout = new QVBoxLayout(this);
    language_ = new QComboBox;
    language_->addItem("English");
    language_->setCurrentIndex(0);
    layout->addWidget(language_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton("OK");
    ok->setObjectName("OKBtn");
    auto* abort = new QPushButton("Abbort");
    abort->setObjectName("AbbortBtn");
    row->addWidget(ok);
    row->addWidget(abort);
    layout->addLayout(row);
    // Replaces the size set above with one measured from the layout, now that its widgets exist.
    setFixedSize(SizeForTexts(this, QSize(499, 155)));
    connect(ok, &QPushButton::clicked, this, &TFormMain::OKBtnClick);
    connect(abort, &QPushButton::clicked, this, [this] {
        if (exitQuestion()) quit();
    });

    // The agreement is stored in code page 1252, while qs() expects UTF-8, where a letter such as
    // "ä" takes two bytes instead of one. Without the conversion such letters would be garbled. If
    // the resource is not found, the license page shows an empty text.
    const resources::Resource* license = resources::findResource(resources_, "Lizenz");
    QString agreement;
    if (license) {
        auto bytes = license->bytes();
        agreement = qs(platform::cp1252ToUtf8(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
    // Built last, because the constructors of the pages read configuration(). The pages have no
    // parent and are windows of their own, so the destructor has to delete them.
    FormWelcome = new TFormWelcome(*this);
    FormLicense = new TFormLicense(*this, agreement);
    FormInstDirectory = new TFormInstDirectory(*this);
    FormOptions = new TFormOptions(*this);
    FormOverview = new TFormOverview(*this);
    FormProgress = new TFormProgress(*this);
    FormFinish = new TFormFinish(*this);
}

// Pages are deleted here and not in quit(), which is often called from a page's own handler. The
// archive may be gone already; removeArchive() ignores that.
TFormMain::~TFormMain() {
    removeArchive();
    for (QWidget* page :
         std::initializer_list<QWidget*>{FormWelcome, FormLicense, FormInstDirectory, FormOptions,
                                         FormOverview, FormProgress, FormFinish})
        delete page;
}

// The parameter changes only the kind of box; text and buttons stay the same. An answer other than
// "Yes" gives false, and the callers then leave everything as it is.
bool TFormMain::exitQuestion(bool confirmation) {
    return ShowMessageAtCursor(CancelSetup, "Exit Setup",
                               confirmation ? mtConfirmation : mtInformation, mbYes | mbNo,
                               0) == mrYes;
}

// Asks the event loop to end but returns to its caller, which must not go on with its work
// afterwards. The pages are hidden, not closed, so none of them asks the exit question again.
void TFormMain::quit() {
    removeArchive();
    for (QWidget* page :
         std::initializer_list<QWidget*>{FormWelcome, FormLicense, FormInstDirectory, FormOptions,
                                         FormOverview, FormProgress, FormFinish})
        page->hide();
    hide();
    QCoreApplication::quit();
}

// ZIPPath is empty until OKBtnClick() sets it, so leaving before that removes nothing.
void TFormMain::removeArchive() {
    // The carried suite, written out for the install, is of no use once the program ends.
    if (!ZIPPath.empty()) ::unlink(ZIPPath.c_str());
}

void TFormMain::runningMessage() {
    ShowMessageAtCursor(
        "A components of a prior installation is currently running. Please "
        "close all components before continue!",
        "Pondkex", mtError, mbOK, 0);
}

void TFormMain::linkMessage(const std::string& link) {
    ShowMessageAtCursor("The destination folder holds a link: " + qs(link) + kBreak +
                            "Setup does not install through links. Please choose another folder!",
                        "Setup", mtWarning, mbOK, 0);
}

// Ignored first, so that "No" keeps the window; on "Yes" quit() hides it.
void TFormMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (exitQuestion()) quit();
}

// Prepares what the pages rely on: a temp folder, the archive at ZIPPath and no running program in
// the known install folders. A refused user name or temp folder ends Setup. A failed unpacking or
// a running program keeps the window open, so OK can be pressed again.
void TFormMain::OKBtnClick() {
    if (hasSpecialCharacters(userName)) {
        ShowMessageAtCursor(
            "The current user name contains special character such as \"äöüß()\" "
            "or blanks. Please contact the author." +
                kBreak + kBreak + "Setup will now terminate.",
            "Setup Fatal Error", mtError, mbOK, 0);
        quit();
        return;
    }
    const fs::path temp = platform::tempFolder();
    if (temp.empty() || !fs::is_directory(temp)) {
        plainBox("Could not retrieve system temp directory!", "Pondkex");
        quit();
        return;
    }
    // Set before the unpacking, so that removeArchive() also deletes a file left half written.
    ZIPPath = temp / "tmp.zip";
    std::string error;
    const resources::Resource* archive = resources::findResource(resources_, "ZIPArchive");
    if (!archive || !resources::unpack(*archive, temp, "tmp.zip", &error)) {
        plainBox(archiveErrorText(archive ? error : std::string()), "Setup");
        return;
    }
    // The destination is not chosen yet: the programs of the install folders known so far.
    if (!runningPrograms(ZIPPath, knownInstallFolders(configuration_)).empty()) {
        runningMessage();
        return;
    }
    // The first window stays visible behind the pages but takes no input, so OK cannot be pressed
    // again during the install.
    setEnabled(false);
    showPage(FormWelcome);
}

namespace {
// The place that centres a form of the given client size on an area.
QPoint centredPlace(const QRect& area, const QSize& size) {
    const tooldialog::FormPosition at = tooldialog::centredOn(
        {area.x(), area.y(), area.width(), area.height()}, size.width(), size.height());
    return {at.left, at.top};
}
}  // namespace

// Gives all pages one size, so that the window does not change as the user moves between them. The
// common width is settled first, and only then are the heights asked for, since wrapped texts
// depend on it: if one page needs a width of 530 and the others less, all heights are taken at 530
// and the tallest counts. The result is never below 499 by 360.
void TFormMain::fitPagesAlike() {
    const std::initializer_list<Page*> pages = {FormWelcome, FormLicense,  FormInstDirectory,
                                                FormOptions, FormOverview, FormProgress,
                                                FormFinish};
    int width = kPageSize.width();
    for (Page* page : pages)
        width = std::max(width, page->sizeForTexts().width());
    int height = kPageSize.height();
    for (Page* page : pages)
        height = std::max(height, page->heightAt(width));
    // A page that has the size already is left alone, which spares it a new layout when its
    // showEvent() fits the pages again.
    for (Page* page : pages)
        if (page->size() != QSize(width, height)) page->setFixedSize(width, height);
}

// The size is settled before the place, since centring depends on it, and both before show(), so
// that the page does not jump once visible.
void TFormMain::showPage(QWidget* page) {
    fitPagesAlike();
    // The page is the window that the messages bring to the front, not the first window that
    // waits disabled behind the pages.
    SetMainForm(page);
    // geometry() is that of the first window, so a page is centred on it, wherever the user has
    // moved it.
    PlaceForm(page, centredPlace(geometry(), page->size()));
    page->show();
}

void TFormMain::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // availableGeometry() leaves out panels and docks, so the window is centred on the free part
    // of the screen. Without a screen it is not placed at all.
    if (screen) PlaceForm(this, centredPlace(screen->availableGeometry(), size()));
}

}  // namespace tessasetup
