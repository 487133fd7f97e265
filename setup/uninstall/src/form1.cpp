/*
 * Shows the uninstall window and drives the removal from it. The log must be loaded through
 * FormShow first, since that sets the log path the Uninstall button relies on. The button then
 * reads the log again, stops if components are running, and hands over to removeInstallation,
 * whose hooks move the progress bar. Afterwards KillSelf changes the second button from closing
 * the window to deleting the program.
 */
#include "form1.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "myfunctions/messages.h"

namespace uninstaller {

namespace fs = std::filesystem;
using namespace MyFunctions;

TForm1::TForm1(fs::path program, std::function<void()> selfDelete)
    : program_(std::move(program)), selfDelete_(std::move(selfDelete)) {
    setObjectName("Form1");
    setWindowTitle("Uninstall");
    // Widgets created below without a parent get one when their layout is attached to the form,
    // which then owns and frees them.
    auto* layout = new QVBoxLayout(this);
    auto* band = new QWidget;
    // Without this the white palette colour set below would not be painted.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);
    auto* bandLayout = new QVBoxLayout(band);
    headTitle_ = new QLabel("Uninstallation");
    QFont bold = headTitle_->font();
    bold.setBold(true);
    headTitle_->setFont(bold);
    headText_ = new QLabel("This will remove SOFTWARE from your computer.");
    headText_->setObjectName("HeadText");
    bandLayout->addWidget(headTitle_);
    bandLayout->addWidget(headText_);
    layout->addWidget(band);
    statusText_ = new QLabel("To continue, click Uninstall.");
    statusText_->setObjectName("StatusText");
    layout->addWidget(statusText_);
    progressBar_ = new QProgressBar;
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setValue(0);
    layout->addWidget(progressBar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    UninstallBtn = new QPushButton("Uninstall >");
    UninstallBtn->setObjectName("UninstallBtn");
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");
    buttons->addWidget(UninstallBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(750);
    connect(UninstallBtn, &QPushButton::clicked, this, &TForm1::UninstallBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TForm1::CancelBtnClick);
    resize(420, 200);
}

QString TForm1::headText() const {
    return headText_->text();
}

QString TForm1::statusText() const {
    return statusText_->text();
}

bool TForm1::FormShow() {
    KillSelf = false;
    InfoFile = logBeside(program_);
    auto log = fs::exists(InfoFile) ? readLog(InfoFile) : std::nullopt;
    if (!log) return false;
    log_ = std::move(*log);
    headText_->setText(QString("This will remove SOFTWARE from your computer.")
                           .replace("SOFTWARE", QString::fromStdString(log_.softwareName)));
    return true;
}

void TForm1::UninstallBtnClick() {
    if (!fs::exists(InfoFile)) {
        ShowMessageAtCursor("Automatic uninstallation not possible. Info file does not exists!",
                            "Uninstall", mtInformation, mbOK, 0);
        close();
        return;
    }
    // The log is read afresh because it may have changed while the window was open; if that fails,
    // the copy from FormShow is used.
    auto log = readLog(InfoFile);
    if (log) log_ = std::move(*log);
    // This runs before anything is removed. The window stays open, so the user can close the
    // programs and click again.
    if (!runningComponents(log_, program_).empty()) {
        ShowMessageAtCursor("Please close all components of the Software before you continue!",
                            "Uninstall", mtInformation, mbOK, 0);
        return;
    }
    // The removal runs event loops of its own, so the button is disabled first to rule out a
    // second start.
    UninstallBtn->setEnabled(false);
    headText_->clear();
    Hooks hooks;
    hooks.start = [this](int maximum) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so a log without items gets
        // a maximum of 1.
        progressBar_->setMaximum(std::max(maximum, 1));
        progressBar_->setValue(0);
    };
    hooks.step = [this](int done, const std::string& name) {
        progressBar_->setValue(done);
        // A short pause per item, so that the user sees what goes.
        QEventLoop pause;
        QTimer::singleShot(25, &pause, &QEventLoop::quit);
        // The local loop keeps the window repainting for 25 ms per item, so 200 items add about 5
        // seconds. Holding back user input keeps Cancel from closing the window halfway through.
        pause.exec(QEventLoop::ExcludeUserInputEvents);
        statusText_->setText("remove " + QString::fromStdString(name));
    };
    const bool complete = removeInstallation(log_, program_.parent_path(), program_, hooks);
    statusText_->clear();
    CancelBtn->setText("Close");
    // Set after an incomplete removal as well, so Close deletes the program in either case.
    KillSelf = true;
    const QString name = QString::fromStdString(log_.softwareName);
    const QString last = complete ? "Setup successfully removed " + name
                                  : "Some items of " + name + " could not be removed.";
    // The text is captured by value because the timer fires 750 ms later, when this function's
    // locals are gone.
    connect(Timer1, &QTimer::timeout, this, [this, last] { headText_->setText(last); });
    Timer1->start();
}

void TForm1::CancelBtnClick() {
    if (KillSelf)
        selfDelete_();
    else
        close();
}

}  // namespace uninstaller
