#pragma once
// The settings dialog: deployment of the current group, the external settings file, and the
// toolbar-server status client with its settings in Client.ini.

#include <QDialog>
#include <filesystem>

#include "launcher/button_groups.h"
#include "launcher/status_client.h"
#include "launcher_ui/ui_support.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace launcher_ui {

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    TFormSettings(launcher::ButtonGroups& groups, std::filesystem::path clientIni, FormHooks hooks,
                  QWidget* parent = nullptr);

    QPushButton* DeployGrpBtn = nullptr;
    QPushButton* UnDeployGrpBtn = nullptr;
    QLineEdit* EditSettingsPath = nullptr;
    QPushButton* OpenInIFileBtn = nullptr;
    QCheckBox* CBServer = nullptr;
    QLabel* CurrentIP = nullptr;
    QLabel* PID = nullptr;
    QLineEdit* EditPort = nullptr;
    QLineEdit* EditHost = nullptr;
    QLabel* Serverantwort = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* CloseBtn = nullptr;  // "Apply"

    // "Apply": writes Client.ini and closes. False (with the message shown) when writing failed.
    bool CloseBtnClick();
    // "Cancel": reads Client.ini back into the edits and the box and closes. The launcher's
    // start reads its server settings this way.
    void CancelBtnClick();
    void OpenInIFileBtnClick();
    void DeployGrpBtnClick();
    void UnDeployGrpBtnClick();

    // Sends one status while "Log on to Toolbar server" is ticked; the reply arrives later and
    // shows in Serverantwort.
    void ConnectToServer(const QString& clientStatus);

    // How long the client waits for the server at most.
    std::chrono::milliseconds serverTimeout{std::chrono::seconds(3)};

signals:
    // The lock state of the current group changed (deployed or checked out).
    void groupLockChanged();
    // A reply or failure of the status client arrived.
    void serverAnswered(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CBServerClick(bool ticked);
    void showReply(const launcher::StatusReply& reply);
    void deploymentFinished(launcher::DeployResult result, const std::string& error);

    launcher::ButtonGroups& groups_;
    std::filesystem::path clientIni_;
    FormHooks hooks_;
};

}  // namespace launcher_ui
