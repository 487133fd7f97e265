/*
 * Builds the dialog for the sender's identity, the SMTP account and the report logo, and tries the
 * account out with a real mail. The input boxes are the store of the account values: setAccount
 * fills them, account() reads them back, also while the dialog is closed. Each showing takes a
 * copy of the texts, and the Cancel button restores from it. The logo is held beside them in
 * logo_, with a clipped copy on the label. Failed checks paint boxes, and editing the text paints
 * them normal again.
 */
#include "ui/form_email_settings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "myfunctions/key_rule_field.h"
#include "myfunctions/settings.h"
#include "platform/mail.h"
#include "platform/window_class.h"

namespace exchange_ui {

using exchange::MessageKind;

// Builds the controls first and connects the signals last, so texts set during the building run
// none of the handlers. Each control has the dialog or one of its group boxes as parent, and Qt
// deletes them with it.
TFormEMailSettings::TFormEMailSettings(const Hooks& hooks, QWidget* exchangeWindow,
                                       std::string toolKey)
    : QDialog(exchangeWindow),
      hooks_(withDefaults(hooks)),
      exchangeWindow_(exchangeWindow),
      toolKey_(std::move(toolKey)) {
    setWindowTitle("eMail Settings (eMail Content)");
    setObjectName("TFormEMailSettings");
    platform::desktop::setFormClassName(this, "TFormEMailSettings");

    auto* sender = new QGroupBox(" Sender Name ", this);
    auto* senderForm = new QFormLayout(sender);
    Edit1 = editBox(sender, "Edit1");
    Edit2 = editBox(sender, "Edit2");
    senderForm->addRow("Company", Edit1);
    senderForm->addRow("Name", Edit2);

    auto* smtp = new QGroupBox(" SMTP Account ", this);
    auto* smtpForm = new QFormLayout(smtp);
    Edit7 = editBox(smtp, "Edit7");
    Edit3 = editBox(smtp, "Edit3");
    EPort = editBox(smtp, "EPort");
    // Port 25 goes with the unticked SSL box, the same pair that CBSslClick keeps; setAccount
    // replaces it with the stored port.
    EPort->setText("25");
    MyFunctions::SetKeyRule(EPort, MyFunctions::TakesDigitsOnly());
    CBSsl = new QCheckBox("Use SSL", smtp);
    CBSsl->setObjectName("CBSsl");
    Edit4 = editBox(smtp, "Edit4");
    Edit5 = editBox(smtp, "Edit5");
    // The characters can be read while they are typed and are masked once the box loses the focus.
    Edit5->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    KeyringNote = new QLabel(smtp);
    KeyringNote->setObjectName("KeyringNote");
    KeyringNote->setWordWrap(true);
    // Takes no room in the form until setKeyringNote gets a text that is not empty.
    KeyringNote->hide();
    smtpForm->addRow("EMail Address   (replay address)", Edit7);
    smtpForm->addRow("SMTP Server (e.g. smtp.example.com)", Edit3);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(EPort);
    portRow->addWidget(CBSsl);
    smtpForm->addRow("Port", portRow);
    smtpForm->addRow("User Name", Edit4);
    smtpForm->addRow("Password", Edit5);
    smtpForm->addRow(KeyringNote);
    TryBtn = new QPushButton(" Try to connect server", smtp);
    TryBtn->setObjectName("TryBtn");
    smtpForm->addRow(TryBtn);

    auto* logoGroup = new QGroupBox(" Company logo (BMP - 200x40)", this);
    auto* logoRow = new QHBoxLayout(logoGroup);
    Image1 = new QLabel(logoGroup);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(200, 40);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LoadLogoBtn = new QPushButton("...", logoGroup);
    LoadLogoBtn->setObjectName("LoadLogoBtn");
    logoRow->addWidget(Image1);
    logoRow->addWidget(LoadLogoBtn);
    logoRow->addStretch();

    ApplyBtn = new QPushButton("Apply", this);
    ApplyBtn->setObjectName("ApplyBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sender);
    layout->addWidget(smtp);
    layout->addWidget(logoGroup);
    layout->addLayout(buttons);
    keepLinesWhole(this);  // the note on the keyring

    connect(ApplyBtn, &QPushButton::clicked, this, &TFormEMailSettings::ApplyBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormEMailSettings::CancelBtnClick);
    // Has to be clicked, not toggled: setChecked does not emit it. An account loaded with SSL and
    // port 465 keeps 465, where toggled would turn it into 587.
    connect(CBSsl, &QCheckBox::clicked, this, &TFormEMailSettings::CBSslClick);
    connect(LoadLogoBtn, &QPushButton::clicked, this, &TFormEMailSettings::LoadLogoBtnClick);
    connect(TryBtn, &QPushButton::clicked, this, &TFormEMailSettings::TryBtnClick);
    // Edit2Change, Edit3Change and Edit7Change: a changed box is normal again.
    connect(Edit2, &QLineEdit::textChanged, this, [this] { paintBox(Edit2, kNormalBox); });
    // These four are judged together by the connection test, so a change in one of them clears the
    // marks of all four.
    for (QLineEdit* edit : {Edit3, Edit4, Edit5, EPort})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            for (QLineEdit* e : {Edit3, Edit4, Edit5, EPort})
                paintBox(e, kNormalBox);
        });
    // textChanged also comes from setText, so loading an account and cancelling pass the address
    // on as well. An empty addressChanged must not be called, as std::function would throw.
    connect(Edit7, &QLineEdit::textChanged, this, [this](const QString& text) {
        paintBox(Edit7, kNormalBox);
        if (addressChanged) addressChanged(text);
    });
}

// The order ties each box to its place in kept_. showEvent and CancelBtnClick both go by this
// index, so a new box needs a larger array in both places.
std::array<QLineEdit*, 7> TFormEMailSettings::keptBoxes() const {
    return {Edit1, Edit2, Edit3, Edit4, Edit5, EPort, Edit7};
}

// Each text that differs from the one in its box emits textChanged, which clears marks and hands
// the address to the exchange window. The logo is not taken from the account here; it comes
// through setLogo.
void TFormEMailSettings::setAccount(const exchange::MailAccount& account) {
    Edit1->setText(QString::fromStdString(account.senderCompany));
    Edit2->setText(QString::fromStdString(account.senderName));
    Edit3->setText(QString::fromStdString(account.smtpServer));
    Edit4->setText(QString::fromStdString(account.smtpUserName));
    Edit5->setText(QString::fromStdString(account.smtpPassword));
    EPort->setText(QString::fromStdString(account.smtpPort));
    CBSsl->setChecked(account.ssl);  // the stored port stays (the box is not clicked)
    Edit7->setText(QString::fromStdString(account.senderAddress));
}

// Reads the boxes as they are now, unchecked. The logo path is not filled in; LoadLogoBtnClick
// stores it by itself.
exchange::MailAccount TFormEMailSettings::account() const {
    exchange::MailAccount account;
    account.senderCompany = Edit1->text().toStdString();
    account.senderName = Edit2->text().toStdString();
    account.smtpServer = Edit3->text().toStdString();
    account.smtpUserName = Edit4->text().toStdString();
    account.smtpPassword = Edit5->text().toStdString();
    account.smtpPort = EPort->text().toStdString();
    account.ssl = CBSsl->isChecked();
    account.senderAddress = Edit7->text().toStdString();
    return account;
}

// Takes a set of bits: kBoxServer | kBoxPort paints Edit3 and EPort, 0 paints nothing. Marks are
// only added here, earlier ones stay until a text changes.
void TFormEMailSettings::markBoxes(unsigned boxes) {
    const std::pair<unsigned, QLineEdit*> marks[] = {
        {exchange::kBoxAddress, Edit7}, {exchange::kBoxCompany, Edit1}, {exchange::kBoxName, Edit2},
        {exchange::kBoxPort, EPort},    {exchange::kBoxServer, Edit3},  {exchange::kBoxUser, Edit4},
        {exchange::kBoxPassword, Edit5}};
    for (const auto& [flag, edit] : marks)
        if (boxes & flag) paintBox(edit, kAttentionBox);
}

// Keeps the whole image for the report and shows its top left part. The size is limited to the
// image's own, because QImage::copy would fill the area beyond it with blank pixels: 300 x 30 is
// shown as 200 x 30.
void TFormEMailSettings::setLogo(const QImage& logo) {
    logo_ = logo;
    Image1->setPixmap(QPixmap::fromImage(
        logo.copy(0, 0, std::min(logo.width(), 200), std::min(logo.height(), 40))));
}

void TFormEMailSettings::setKeyringNote(const QString& note) {
    KeyringNote->setText(note);
    KeyringNote->setVisible(!note.isEmpty());
}

// Runs at each opening, so the Cancel button goes back to the texts of this opening and not to
// those loaded at the start.
void TFormEMailSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeBelowTop(this, exchangeWindow_);
    const auto boxes = keptBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        kept_[i] = boxes[i]->text();
}

void TFormEMailSettings::ApplyBtnClick() {
    accept();  // the values stay in the boxes
}

void TFormEMailSettings::CancelBtnClick() {
    // The texts as they were; the SSL box and a newly loaded logo are not taken back.
    const auto boxes = keptBoxes();
    // Boxes whose text really changes emit textChanged, so the exchange window's address box goes
    // back too.
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(kept_[i]);
    reject();
}

// Overwrites whatever port was typed: 2525 becomes 587 on ticking and 25 on unticking.
void TFormEMailSettings::CBSslClick() {
    EPort->setText(CBSsl->isChecked() ? "587" : "25");
}

// An empty path means that no file was chosen, and a file Qt cannot read leaves the old logo in
// place. The path is stored at once, without waiting for Apply.
void TFormEMailSettings::LoadLogoBtnClick() {
    const QString path = hooks_.openFile(this, "Bitmap (*.bmp)");
    if (path.isEmpty()) return;
    QImage image(path);
    if (image.isNull()) {
        hooks_.message("\"" + path + "\" is no bitmap.", "Parcelwing", MessageKind::Error);
        return;
    }
    setLogo(image);
    MyFunctions::WriteRegString(toolKey_, "LogoPath", path.toStdString());
}

// Checks the address and the server name before anything goes over the network, then connects and
// sends. Each failure ends the test with the dialog still open and the boxes in question marked.
void TFormEMailSettings::TryBtnClick() {
    const exchange::MailAccount values = account();
    if (!exchange::isValidSenderAddress(values.senderAddress)) {
        hooks_.message("Sender email address is not valid.", "Parcelwing", MessageKind::Error);
        paintBox(Edit7, kAttentionBox);
        return;
    }
    if (values.smtpServer.empty()) {
        hooks_.message("SMTP address is missing!.", "SMTP Server Test", MessageKind::Error);
        paintBox(Edit3, kAttentionBox);
        return;
    }
    // Tells the two steps apart: with connected false the failure text is from connecting, with
    // connected true and sent false it is from sending.
    struct Result {
        bool connected = false, sent = false;
        std::string failure;
    };
    // No input is taken until the test is back, so a second test cannot start and the boxes still
    // hold the tested values when the messages quote them.
    setEnabled(false);
    // The lambda works on its own copy of the values and touches no widget; everything it learns
    // comes back in Result.
    const Result result = runBeside([values] {
        Result r;
        platform::net::SmtpSession session({values.smtpServer,
                                            exchange::portNumber(values.smtpPort),
                                            values.smtpUserName, values.smtpPassword, values.ssl});
        r.connected = session.connect(&r.failure);
        if (!r.connected) return r;
        platform::net::MailMessage test;
        // The mail goes from the sender's address to the same address, so the test reaches no one
        // else.
        test.from = test.replyTo = values.senderAddress;
        test.to = {values.senderAddress};
        test.subject = "Quillmast - SMTP Server Test";
        r.sent = session.send(test, {}, &r.failure);
        return r;
    });
    setEnabled(true);
    const QString failure = QString::fromStdString(result.failure);
    if (!result.connected) {
        hooks_.message(failure, "SMTP Server Test", MessageKind::Error);
        paintBox(Edit3, kAttentionBox);
        paintBox(EPort, kAttentionBox);
        return;
    }
    hooks_.message("Successfully connected to server \"" + Edit3->text() + "\".",
                   "SMTP Server Test", MessageKind::Information);
    // A refused mail after a good connection gives two messages, the success of connecting and
    // then the failure. The login boxes are marked here, as server and port have just worked.
    if (!result.sent) {
        hooks_.message(failure, "SMTP Server Test", MessageKind::Error);
        paintBox(Edit4, kAttentionBox);
        paintBox(Edit5, kAttentionBox);
        return;
    }
    hooks_.message("Successfully send email to \"" + Edit7->text() + "\".", "SMTP Server Test",
                   MessageKind::Information);
}

}  // namespace exchange_ui
