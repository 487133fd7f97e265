#pragma once
// TFormEMailSettings: the sender's identity and SMTP account, the company logo of the report, a
// test of the account. The exchange window loads the values into it and stores them at close.

#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <string>

#include "core/mail_account.h"
#include "ui/ui_common.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace exchange_ui {

class TFormEMailSettings : public QDialog {
    Q_OBJECT
public:
    TFormEMailSettings(const Hooks& hooks, QWidget* exchangeWindow, std::string toolKey);

    void setAccount(const exchange::MailAccount& account);  // SSL without its click
    exchange::MailAccount account() const;
    // The boxes that a failed check or connection marks light red.
    void markBoxes(unsigned settingsBoxes);
    void setLogo(const QImage& logo);
    const QImage& logo() const { return logo_; }
    // Where passwords are typed while there is no keyring.
    void setKeyringNote(const QString& note);

    // The exchange window's own-address box follows the address box.
    std::function<void(const QString&)> addressChanged;

    QLineEdit* Edit1;  // company
    QLineEdit* Edit2;  // name
    QLineEdit* Edit7;  // sender address
    QLineEdit* Edit3;  // SMTP server
    QLineEdit* EPort;
    QCheckBox* CBSsl;
    QLineEdit* Edit4;  // user name
    QLineEdit* Edit5;  // password
    QLabel* Image1;
    QPushButton* LoadLogoBtn;
    QPushButton* TryBtn;
    QPushButton* ApplyBtn;
    QPushButton* CancelBtn;
    QLabel* KeyringNote;

    void ApplyBtnClick();
    void CancelBtnClick();
    void CBSslClick();
    void LoadLogoBtnClick();
    void TryBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLineEdit*, 7> keptBoxes() const;

    Hooks hooks_;
    QWidget* exchangeWindow_;
    std::string toolKey_;
    QImage logo_;
    std::array<QString, 7> kept_;  // the texts as they were when the window was shown
};

}  // namespace exchange_ui
