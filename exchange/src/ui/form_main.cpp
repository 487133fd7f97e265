/*
 * Runs the main window: it collects recipient, comment, files and attachment, hands them to a Send
 * on a worker thread and stores the settings at close. The start has three stages: the constructor
 * builds the controls out of sight, the first show fills the lists, and the first activation loads
 * the stored values and places the window. While worker_ is set a Send is running; its reports and
 * its end are passed to the window's thread, where the widgets are changed. A close during that
 * time is put off until finishSend. Recipients are edited in records_ and written to the file only
 * at close.
 */
#include "ui/form_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "core/close_plan.h"
#include "core/exchange_files.h"
#include "core/mail_account.h"
#include "myfunctions/fields.h"
#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"
#include "myfunctions/process.h"
#include "myfunctions/settings.h"
#include "platform/catia.h"
#include "platform/desktop.h"
#include "platform/screens.h"
#include "platform/temp_folder.h"
#include "platform/window_class.h"
#include "tooldialog/placement.h"
#include "ui/form_email_settings.h"
#include "ui/form_recipient.h"

namespace exchange_ui {
namespace fs = std::filesystem;

using exchange::MessageKind;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;

namespace {

std::vector<std::string> toStd(const QStringList& list) {
    std::vector<std::string> result;
    for (const QString& s : list)
        result.push_back(s.toStdString());
    return result;
}

tooldialog::ToolParameters parameters() {
    tooldialog::ToolParameters p;
    p.displayTitle = "Parcelwing";
    p.formClass = "TForm1";
    return p;
}

tooldialog::ScreenRect screenOf(const platform::desktop::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

// A missing argument reads as an empty string, so the window can also be started with fewer than
// three.
QString argument(const QStringList& arguments, int index) {
    return index < arguments.size() ? arguments[index] : QString();
}

}  // namespace

// Creates the controls and connections and works out the folders, but reads no stored values into
// the boxes; formShow and firstActivation do that later, in this order.
TForm1::TForm1(const Hooks& hooks, const QStringList& arguments)
    : hooks_(withDefaults(hooks)),
      arguments_(arguments),
      toolSettings_(toStd(arguments), parameters()) {
    setWindowTitle("Parcelwing");
    // The application title is the window's icon name: what task bars and minimised windows show
    // for the program. Qt's application display name would be appended to every caption,
    // message boxes included.
    setWindowIconText("Parcelwing");
    setObjectName("TForm1");
    platform::desktop::setFormClassName(this, "TForm1");
    MyFunctions::SetMainForm(this);

    // FormCreate
    std::string tempError;
    tmpDir = platform::tempFolder(&tempError);
    RegKey = toolSettings_.regKey();
    CATIAHandle = toolSettings_.catiaWindowClass();
    // May hold no folder. Then formShow lists no files and leaves the zip name empty, and the Exit
    // button has no zip to delete.
    exchangeFolder_ = exchange::exchangeFolderAtStart(argument(arguments, 0).toStdString());
    outputFolder_ = argument(arguments, 1).toStdString();

    ComboBoxRecipient = new QComboBox(this);
    ComboBoxRecipient->setObjectName("ComboBoxRecipient");
    paintBox(ComboBoxRecipient, kNormalBox);
    EmpfaengerBtn = new QPushButton("...", this);
    EmpfaengerBtn->setObjectName("EmpfaengerBtn");
    EditEigeneMail = new QLineEdit(this);
    EditEigeneMail->setObjectName("EditEigeneMail");
    paintBox(EditEigeneMail, kNormalBox);
    MailSetupBtn = new QPushButton("...", this);
    MailSetupBtn->setObjectName("MailSetupBtn");
    MemoComment = new QPlainTextEdit(this);
    MemoComment->setObjectName("MemoComment");
    paintBox(MemoComment, kNormalBox);
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName("ListBoxFiles");
    paintBox(ListBoxFiles, kNormalBox);
    Anhang = new QLineEdit(this);
    Anhang->setObjectName("Anhang");
    paintBox(Anhang, kNormalBox);
    AttachmentBtn = new QPushButton("...", this);
    AttachmentBtn->setObjectName("AttachmentBtn");
    SendBtn = new QPushButton("Send", this);
    SendBtn->setObjectName("SendBtn");
    ExitBtn = new QPushButton("Exit", this);
    ExitBtn->setObjectName("ExitBtn");
    AbbortBtn = new QPushButton("Abbort", this);
    AbbortBtn->setObjectName("AbbortBtn");
    // Enabled only when a running Send reports kStatusSmtp, and disabled again in finishSend.
    AbbortBtn->setEnabled(false);
    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameShape(QFrame::StyledPanel);
    ProgressBarText = new QLabel(Panel2);
    ProgressBarText->setObjectName("ProgressBarText");
    ProgressBar1 = new QProgressBar(Panel2);
    ProgressBar1->setObjectName("ProgressBar1");
    auto* panel = new QVBoxLayout(Panel2);
    panel->addWidget(ProgressBarText);
    panel->addWidget(ProgressBar1);
    Panel2->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Recipient:", this), 0, 0);
    grid->addWidget(ComboBoxRecipient, 0, 1);
    grid->addWidget(EmpfaengerBtn, 0, 2);
    grid->addWidget(new QLabel("Your eMai address:", this), 1, 0);
    grid->addWidget(EditEigeneMail, 1, 1);
    grid->addWidget(MailSetupBtn, 1, 2);
    grid->addWidget(new QLabel("Comment:", this), 2, 0, Qt::AlignTop);
    grid->addWidget(MemoComment, 2, 1, 1, 2);
    grid->addWidget(new QLabel("File list:", this), 3, 0, Qt::AlignTop);
    grid->addWidget(ListBoxFiles, 3, 1, 1, 2);
    grid->addWidget(new QLabel("Additional attachment:", this), 4, 0);
    grid->addWidget(Anhang, 4, 1);
    grid->addWidget(AttachmentBtn, 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AbbortBtn);
    buttons->addStretch();
    buttons->addWidget(SendBtn);
    buttons->addWidget(ExitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Panel2);
    layout->addLayout(buttons);
    resize(520, 460);

    // One dialog for the life of the window, owned by it as its parent. It has to exist before the
    // first activation fills it, and SendBtnClick and formClose read the account from it while it
    // is closed.
    settings_ = new TFormEMailSettings(hooks_, this, toolSettings_.toolKey());
    settings_->addressChanged = [this](const QString& text) { EditEigeneMail->setText(text); };

    connect(SendBtn, &QPushButton::clicked, this, &TForm1::SendBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TForm1::CancelBtnClick);
    connect(AbbortBtn, &QPushButton::clicked, this, &TForm1::AbbortBtnClick);
    connect(EmpfaengerBtn, &QPushButton::clicked, this, &TForm1::EmpfaengerBtnClick);
    connect(MailSetupBtn, &QPushButton::clicked, this, &TForm1::MailSetupBtnClick);
    connect(AttachmentBtn, &QPushButton::clicked, this, &TForm1::AttachmentBtnClick);
    // fillRecipientNames blocks this signal, so refilling the list leaves a mark in place;
    // choosing another recipient clears it.
    connect(ComboBoxRecipient, &QComboBox::currentIndexChanged, this,
            [this] { paintBox(ComboBoxRecipient, kNormalBox); });
    // Escape closes the window, whichever control has the focus (and keeps the zip).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Out of sight until the first activation places the window.
    move(-width(), -height());
}

// The worker uses send_ and callbacks that point to this window, so the members may not go before
// the thread has ended.
TForm1::~TForm1() {
    if (worker_) worker_->wait();
}

// Show events come again when the window is hidden and shown, so shown_ lets the filling happen
// once. The timer of 0 ms runs firstActivation from the event loop, after this event has been
// dealt with.
void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    formShow();
    // The first activation, also where the platform reports none (a window out of sight may
    // never get the focus).
    QTimer::singleShot(0, this, [this] { firstActivation(); });
}

void TForm1::formShow() {
    // The address is changed in the settings dialog, which passes each change on through
    // addressChanged.
    EditEigeneMail->setReadOnly(true);
    setWindowIconText(kApplicationTitle);
    if (exchangeFolder_) {
        DEDateiName = exchange::zipName(outputFolder_, argument(arguments_, 2).toStdString());
        for (const std::string& name : exchange::listedFiles(*exchangeFolder_))
            ListBoxFiles->addItem(QString::fromStdString(name));
    }
    listPath_ = exchange::userFolder() / exchange::kRecipientListName;
    listFile_ = exchange::loadRecipients(listPath_);
    // A separate working copy: the passwords loaded next and later edits go into records_, while
    // listFile_ stays as it was read. Its state decides at close whether the file may be written.
    records_ = listFile_.records;
    credentials_.loadFtpPasswords(records_);
    fillRecipientNames();
}

// Refills the names and keeps the selection by position, not by name. With position 4 and three
// records left it becomes 2, with no records -1. Signals are blocked because clearing and
// refilling would otherwise count as a choice and remove a mark. Setting the index is needed even
// for -1, since Qt selects the first item added to an empty box.
void TForm1::fillRecipientNames() {
    const int index = ComboBoxRecipient->currentIndex();
    ComboBoxRecipient->blockSignals(true);
    ComboBoxRecipient->clear();
    for (const std::string& record : records_)
        ComboBoxRecipient->addItem(QString::fromStdString(MyFunctions::GetField(record, 0)));
    ComboBoxRecipient->setCurrentIndex(std::min(index, ComboBoxRecipient->count() - 1));
    ComboBoxRecipient->blockSignals(false);
}

// Loads the stored values and moves the window from its place out of sight to its stored one. It
// does so once; activated_ also tells formClose that the boxes hold loaded values which may be
// written back.
void TForm1::firstActivation() {
    if (activated_) return;
    activated_ = true;
    const std::string key = toolSettings_.toolKey();
    // Without a stored value the default -1 selects nothing. A stored 5 with three recipients is
    // cut to 2, the last one.
    ComboBoxRecipient->setCurrentIndex(
        std::min(ReadRegInteger(key, "LastRecipientAddress", -1), ComboBoxRecipient->count() - 1));
    exchange::MailAccount account = exchange::readMailAccount(key);
    legacySmtpPassword_ = ReadRegString(key, "SMTPPassword", "");
    // The password has to be in the account before setAccount copies it into the boxes, as
    // SendBtnClick and formClose later read it from there.
    account.smtpPassword = credentials_.loadSmtpPassword(account, legacySmtpPassword_);
    settings_->setAccount(account);
    settings_->setKeyringNote(QString::fromStdString(credentials_.note()));
    // With an error code a path that cannot be examined counts as no file instead of throwing, and
    // the window starts without a logo.
    std::error_code ec;
    if (!account.logoPath.empty() && fs::is_regular_file(account.logoPath, ec))
        settings_->setLogo(QImage(QString::fromStdString(account.logoPath)));
    EditEigeneMail->setText(QString::fromStdString(account.senderAddress));

    const tooldialog::ScreenRect primary = screenOf(platform::desktop::formPrimaryScreen());
    const tooldialog::FormPosition at = tooldialog::placeForm(
        toolSettings_.storedTop(), toolSettings_.storedLeft(), width(), height(), primary, primary);
    MyFunctions::PlaceForm(this, QPoint(at.left, at.top));
    // Out of sight when it showed, it is kept on the screen now that it stands there: fitted
    // into the free part of it where the screen is smaller than the window (at a high display
    // scale).
    platform::desktop::fitIntoWorkArea(this);
    activateWindow();
}

void TForm1::AttachmentBtnClick() {
    const QString path = hooks_.openFile(this, {});
    if (!path.isEmpty()) Anhang->setText(path);
}

// The edited records replace records_ only when the dialog reports them as applied. They stay in
// memory until formClose writes the file.
void TForm1::EmpfaengerBtnClick() {
    TFormRecipient form(hooks_, this, records_, ComboBoxRecipient->currentIndex());
    form.setKeyringNote(QString::fromStdString(credentials_.note()));
    hooks_.execModal(&form);
    if (form.applied()) records_ = form.records();
    fillRecipientNames();
}

void TForm1::MailSetupBtnClick() {
    openSettings(0);
}

// Marks first, because execModal comes back only after the dialog has closed. 0 opens it without
// new marks.
void TForm1::openSettings(unsigned markedBoxes) {
    settings_->markBoxes(markedBoxes);
    hooks_.execModal(settings_);
}

// Checks the input, copies all of it out of the widgets and starts the worker, then returns at
// once. The result arrives later in finishSend.
void TForm1::SendBtnClick() {
    // One Send at a time: worker_ is set until the finished handler clears it.
    if (worker_) return;
    Abbruch = false;
    // No selection is index -1 and gives an empty record, which checkSend gets to judge like any
    // other.
    const int index = ComboBoxRecipient->currentIndex();
    const std::string record =
        index >= 0 && index < int(records_.size()) ? records_[size_t(index)] : std::string();
    const exchange::MailAccount account = settings_->account();
    // Runs before the progress panel appears or a thread starts, so a refusal only marks boxes and
    // shows the message. If boxes of the settings are at fault, their dialog opens with them
    // marked.
    const exchange::SendCheck check = exchange::checkSend(record, account);
    if (!check.ok) {
        if (check.markRecipient) paintBox(ComboBoxRecipient, kAttentionBox);
        hooks_.message(QString::fromStdString(check.message.text),
                       QString::fromStdString(check.message.title), check.message.kind);
        if (check.settingsBoxes) openSettings(check.settingsBoxes);
        SendBtn->setEnabled(true);
        ExitBtn->setEnabled(true);
        return;
    }

    // The worker may not read widgets, so it gets a complete copy taken here. Changes made in the
    // window during the Send have no effect on it.
    exchange::SendInput input;
    if (exchangeFolder_) input.exchangeFolder = *exchangeFolder_;
    input.zip = DEDateiName;
    for (int i = 0; i < ListBoxFiles->count(); ++i)
        input.listedFiles.push_back(ListBoxFiles->item(i)->text().toStdString());
    input.attachment = Anhang->text().toStdString();
    input.recipientRecord = record;
    input.comment = MemoComment->toPlainText().toStdString();
    input.account = account;
    input.logo = settings_->logo();
    input.author = MyFunctions::GetWindowsUserName();
    input.tempFolder = tmpDir;

    Panel2->show();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBarText->setText(exchange::kStatusCompressing);
    // The window stays usable while the Send runs beside it: only Abbort, and closing, which
    // waits for the Send to end.
    SendBtn->setEnabled(false);
    ExitBtn->setEnabled(false);

    exchange::SendCallbacks callbacks;
    // The callbacks are called on the worker thread. invokeMethod with the window as its context
    // queues the work into the window's thread, and the values are captured by copy because the
    // call has returned by the time they are used.
    callbacks.status = [this](const std::string& status) {
        QMetaObject::invokeMethod(this, [this, status] {
            ProgressBarText->setText(QString::fromStdString(status));
            if (status == exchange::kStatusSmtp) AbbortBtn->setEnabled(true);
        });
    };
    callbacks.zipProgress = [this](int percent) {
        QMetaObject::invokeMethod(this, [this, percent] { ProgressBar1->setValue(percent); });
    };
    callbacks.transfer = [this](uint64_t position, uint64_t maximum) {
        QMetaObject::invokeMethod(this,
                                  [this, position, maximum] { setTransfer(position, maximum); });
    };
    // Shared by the worker, which writes it, and the finished handler, which reads it. The handler
    // runs after the thread function has returned, so no lock is needed.
    auto outcome = std::make_shared<exchange::SendOutcome>();
    worker_ = QThread::create(
        [this, input, callbacks, outcome] { *outcome = send_.run(input, callbacks); });
    // With the window as context the handler runs in the window's thread. worker_ is cleared
    // before finishSend, because a close made there would otherwise find a Send still running and
    // be put off again.
    connect(worker_, &QThread::finished, this, [this, outcome] {
        worker_->deleteLater();
        worker_ = nullptr;
        finishSend(*outcome);
    });
    worker_->start();
}

// Shows the transfer in the bar and as a percentage in the icon text. Sizes up to 1 GiB,
// 1073741824, fit the bar's int as bytes. Beyond that both values are shifted by 10 bits: 3 GiB
// becomes 3145728. A position past the maximum is cut to it.
void TForm1::setTransfer(uint64_t position, uint64_t maximum) {
    // The bar counts in kilobytes once the sizes outgrow its range.
    const int shift = maximum > uint64_t(1) << 30 ? 10 : 0;
    ProgressBar1->setRange(0, int(maximum >> shift));
    ProgressBar1->setValue(int(std::min(position, maximum) >> shift));
    // A maximum of 0 has no percentage; the bar's range is then 0 to 0, which Qt shows as a busy
    // bar.
    if (maximum > 0)
        setWindowIconText(
            "Transfer at: " + QString::number(exchange::transferPercent(position, maximum)) + "%");
}

// Puts the window back to rest and reports the result, in the window's thread with worker_ already
// cleared.
void TForm1::finishSend(const exchange::SendOutcome& outcome) {
    AbbortBtn->setEnabled(false);
    Panel2->hide();
    setWindowIconText(kApplicationTitle);
    if (outcome.sent) Gesendet = true;
    if (outcome.buttonsEnabled) {
        SendBtn->setEnabled(true);
        ExitBtn->setEnabled(true);
    }
    // When a close is waiting, neither the message nor the settings dialog appears, as either
    // would hold the window open.
    if (!closeWaiting_) {
        if (outcome.message)
            hooks_.message(QString::fromStdString(outcome.message->text),
                           QString::fromStdString(outcome.message->title), outcome.message->kind);
        if (outcome.settingsBoxes) openSettings(outcome.settingsBoxes);
    }
    // Comes after the buttons were enabled above and overrules that: what has been sent is not
    // sent again from this window.
    if (outcome.sent) SendBtn->setEnabled(false);
    emit sendFinished();
    // The close that was put off is made good here, after sendFinished has gone out.
    if (closeWaiting_) close();
}

void TForm1::AbbortBtnClick() {
    Abbruch = true;
    send_.abort();  // stops a running FTP upload; an SMTP transfer goes on
}

// The Exit button alone removes a zip that was not sent; Escape and the window frame go straight
// to close() and keep it. The button is disabled during a Send, so the zip is not deleted while it
// is in use.
void TForm1::CancelBtnClick() {
    if (!Gesendet && !DEDateiName.empty()) {
        std::error_code ec;
        fs::remove(DEDateiName, ec);  // a zip that cannot be deleted is no failure
    }
    close();
}

// While a Send runs, each attempt to close is refused and remembered. closed_ makes formClose run
// once, even if another close event follows.
void TForm1::closeEvent(QCloseEvent* event) {
    if (worker_) {
        // A close waits for the Send to end, then closes.
        closeWaiting_ = true;
        event->ignore();
        return;
    }
    if (!closed_) {
        closed_ = true;
        formClose();
    }
    event->accept();
}

// Stores what the next start reads and clears up. Failures here only show a warning, so the window
// closes in any case.
void TForm1::formClose() {
    using namespace std::chrono_literals;
    platform::catia::wakeUpTriple(CATIAHandle, 75ms);

    const std::string key = toolSettings_.toolKey();
    // Before the first activation the boxes are still empty and the window stands out of sight.
    // Storing then would replace the good values with those.
    if (activated_) {
        const QPoint place = MyFunctions::FormPlace(this);
        toolSettings_.storePosition(place.y(), place.x());
        WriteRegInteger(key, "LastRecipientAddress", ComboBoxRecipient->currentIndex());
        WriteRegString(key, "LastSenderAddress", EditEigeneMail->text().toStdString());
        const exchange::MailAccount account = settings_->account();
        exchange::writeMailAccount(key, account);
        // The password goes into the keyring; without one the stored value stays as it was.
        if (const auto stored = credentials_.storeSmtpPassword(account))
            WriteRegString(key, "SMTPPassword", *stored);
    }
    std::string error;
    // The records in memory do not stand for a file that could not be read, so saving them would
    // overwrite its content. The user is told and the file is left alone.
    if (listFile_.state == exchange::RecipientFile::State::Unreadable) {
        hooks_.message(
            QString::fromStdString("The recipients list is not saved: " + listFile_.error),
            "Parcelwing", MessageKind::Warning);
    } else if (!exchange::saveRecipients(listPath_, listFile_,
                                         credentials_.recordsForFile(records_), &error)) {
        hooks_.message(QString::fromStdString(error), "Parcelwing", MessageKind::Warning);
    }
    // Last step, reached also when the recipients could not be saved.
    exchange::deleteExchangeFolder(exchangeFolder_, tmpDir, outputFolder_);
}

}  // namespace exchange_ui
