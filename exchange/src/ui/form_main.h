#pragma once
// TForm1, the exchange window: the recipient, a comment, the file list and one more attachment;
// Send zips, reports and sends beside the window; closing stores the settings and the
// recipients, wakes the waiting macro and removes the exchange folder.

#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/credentials.h"
#include "core/exchange_send.h"
#include "core/recipients.h"
#include "platform/secrets.h"
#include "tooldialog/tool_settings.h"
#include "ui/ui_common.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace exchange_ui {

class TFormEMailSettings;

inline constexpr const char* kApplicationTitle = "Tessa Data Exchange";

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // arguments: exchange folder (also the settings key), zip output folder, zip base name.
    TForm1(const Hooks& hooks, const QStringList& arguments);
    ~TForm1() override;

    TFormEMailSettings* settingsForm() const { return settings_; }
    const std::vector<std::string>& recipients() const { return records_; }
    bool sending() const { return worker_ != nullptr; }
    bool firstActivationDone() const { return activated_; }

    QComboBox* ComboBoxRecipient;
    QPushButton* EmpfaengerBtn;
    QLineEdit* EditEigeneMail;
    QPushButton* MailSetupBtn;
    QPlainTextEdit* MemoComment;
    QListWidget* ListBoxFiles;
    QLineEdit* Anhang;
    QPushButton* AttachmentBtn;
    QPushButton* SendBtn;
    QPushButton* ExitBtn;
    QPushButton* AbbortBtn;
    QFrame* Panel2;
    QLabel* ProgressBarText;
    QProgressBar* ProgressBar1;

    std::string RegKey;
    std::filesystem::path DEDateiName;  // the zip; empty without an exchange folder
    std::filesystem::path tmpDir;
    std::string CATIAHandle;
    bool Gesendet = false;
    bool Abbruch = false;

    void SendBtnClick();
    void AbbortBtnClick();
    void CancelBtnClick();  // "Exit"
    void EmpfaengerBtnClick();
    void MailSetupBtnClick();
    void AttachmentBtnClick();

signals:
    void sendFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void formShow();
    void firstActivation();
    void formClose();
    void finishSend(const exchange::SendOutcome& outcome);
    void fillRecipientNames();
    void openSettings(unsigned markedBoxes);
    void setTransfer(uint64_t position, uint64_t maximum);

    Hooks hooks_;
    QStringList arguments_;
    tooldialog::ToolSettings toolSettings_;
    std::optional<std::filesystem::path> exchangeFolder_;
    std::filesystem::path outputFolder_;
    std::vector<std::string> records_;  // the recipients list (ListBox1)
    exchange::RecipientFile listFile_;
    std::filesystem::path listPath_;
    platform::secrets::Keyring keyring_;
    exchange::Credentials credentials_{keyring_};
    std::string legacySmtpPassword_;
    TFormEMailSettings* settings_ = nullptr;
    exchange::ExchangeSend send_;
    QThread* worker_ = nullptr;
    bool shown_ = false;
    bool activated_ = false;
    bool closeWaiting_ = false;
    bool closed_ = false;
};

}  // namespace exchange_ui
