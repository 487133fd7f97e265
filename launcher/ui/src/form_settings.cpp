#include "launcher_ui/form_settings.h"

#include <unistd.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "launcher/ini_file.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/process.h"

namespace launcher_ui {

namespace {

// The check box reports a mouse click that leaves it ticked (not a change made by the program).
class ServerCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    std::function<void()> onMouseUpTicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QCheckBox::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && isChecked() && onMouseUpTicked) onMouseUpTicked();
    }
};

QLabel* dashLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel("-", parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

TFormSettings::TFormSettings(launcher::ButtonGroups& groups, std::filesystem::path clientIni,
                             FormHooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      groups_(groups),
      clientIni_(std::move(clientIni)),
      hooks_(std::move(hooks)) {
    setObjectName("FormSettings");
    setWindowTitle("Settings");
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FormColour);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* deployment = new QGroupBox(" Installation/Deployment ", this);
    DeployGrpBtn = new QPushButton("Deploy current group", deployment);
    DeployGrpBtn->setObjectName("DeployGrpBtn");
    UnDeployGrpBtn = new QPushButton("Check Out current group", deployment);
    UnDeployGrpBtn->setObjectName("UnDeployGrpBtn");
    auto* deploymentLayout = new QVBoxLayout(deployment);
    deploymentLayout->addWidget(DeployGrpBtn);
    deploymentLayout->addWidget(UnDeployGrpBtn);
    deploymentLayout->addStretch();

    auto* external = new QGroupBox(" External Settings ", this);
    auto* pathLabel = new QLabel("Path to external customer settings file", external);
    pathLabel->setStyleSheet("color: grey");
    EditSettingsPath = new QLineEdit("-", external);
    EditSettingsPath->setObjectName("EditSettingsPath");
    EditSettingsPath->setReadOnly(true);
    OpenInIFileBtn = new QPushButton("Open InI-File", external);
    OpenInIFileBtn->setObjectName("OpenInIFileBtn");
    auto* externalLayout = new QVBoxLayout(external);
    externalLayout->addWidget(pathLabel);
    externalLayout->addWidget(EditSettingsPath);
    externalLayout->addWidget(OpenInIFileBtn, 0, Qt::AlignLeft);
    externalLayout->addStretch();

    auto* network = new QGroupBox(" Network ", this);
    auto* box = new ServerCheckBox("Log on to Toolbar server", network);
    CBServer = box;
    CBServer->setObjectName("CBServer");
    CurrentIP = dashLabel("CurrentIP", network);
    PID = dashLabel("PID", network);
    EditPort = new QLineEdit("5000", network);
    EditPort->setObjectName("EditPort");
    EditPort->setEnabled(false);
    // A port is a number: nothing else goes into its line of Client.ini.
    MyFunctions::SetKeyRule(EditPort, MyFunctions::TakesDigitsOnly());
    EditHost = new QLineEdit("Localhost", network);
    EditHost->setObjectName("EditHost");
    EditHost->setEnabled(false);
    Serverantwort = dashLabel("Serverantwort", network);
    // One line with room for the failure, the longest text the client shows of its own; a
    // server's answer does not widen the dialog.
    Serverantwort->setMinimumWidth(
        Serverantwort->fontMetrics().horizontalAdvance(launcher::ConnectionFailureMessage) + 2);
    Serverantwort->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* grid = new QGridLayout(network);
    grid->addWidget(CBServer, 0, 0, 1, 2);
    grid->addWidget(new QLabel("CurrentIP:", network), 1, 0);
    grid->addWidget(CurrentIP, 1, 1);
    grid->addWidget(new QLabel("Process ID:", network), 2, 0);
    grid->addWidget(PID, 2, 1);
    grid->addWidget(new QLabel("Port:", network), 3, 0);
    grid->addWidget(EditPort, 3, 1);
    grid->addWidget(new QLabel("Server IP:", network), 4, 0);
    grid->addWidget(EditHost, 4, 1);
    // The answer on a line of its own below its caption, where the failure fits the frame.
    grid->addWidget(new QLabel("Last server answer:", network), 5, 0, 1, 2);
    grid->addWidget(Serverantwort, 6, 0, 1, 2);

    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CloseBtn = new QPushButton("Apply", this);
    CloseBtn->setObjectName("CloseBtn");
    CancelBtn->setAutoDefault(false);
    CloseBtn->setAutoDefault(false);

    auto* frames = new QHBoxLayout;
    frames->addWidget(deployment, 2);
    frames->addWidget(external, 3);
    frames->addWidget(network, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    // The size of the form, or more where the texts need it in this desktop's fonts.
    setFixedSize(QSize(722, 229).expandedTo(minimumSizeHint()));

    connect(CBServer, &QCheckBox::toggled, this, &TFormSettings::CBServerClick);
    box->onMouseUpTicked = [this] { ConnectToServer(launcher::StatusToolbarStarted); };
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &TFormSettings::CancelBtnClick);
    connect(OpenInIFileBtn, &QPushButton::clicked, this, &TFormSettings::OpenInIFileBtnClick);
    connect(DeployGrpBtn, &QPushButton::clicked, this, &TFormSettings::DeployGrpBtnClick);
    connect(UnDeployGrpBtn, &QPushButton::clicked, this, &TFormSettings::UnDeployGrpBtnClick);
}

void TFormSettings::showEvent(QShowEvent* event) {
    PlaceBelowBar(this, hooks_);
    const bool loaded = !groups_.loadedGroupFile().empty();
    DeployGrpBtn->setEnabled(loaded && groups_.userBtnList());
    UnDeployGrpBtn->setEnabled(loaded && !groups_.userBtnList());
    QDialog::showEvent(event);
}

bool TFormSettings::CloseBtnClick() {
    if (EditHost->text().isEmpty()) EditHost->setText("Localhost");
    launcher::ClientSettings settings;
    settings.Port = EditPort->text().toStdString();
    settings.Host = EditHost->text().toStdString();
    settings.TalkToServer = CBServer->isChecked();
    std::string error;
    if (!launcher::WriteClientIni(clientIni_, settings, &error)) {
        ShowMessage(hooks_, launcher::MessageKind::Error, launcher::MessageTitle,
                    QString::fromStdString(error));
        return false;
    }
    accept();
    return true;
}

void TFormSettings::CancelBtnClick() {
    const launcher::ClientSettings settings = launcher::ReadClientIni(clientIni_);
    EditPort->setText(QString::fromStdString(settings.Port));
    EditHost->setText(QString::fromStdString(settings.Host));
    CBServer->setChecked(settings.TalkToServer);  // sends nothing: no mouse involved
    CBServerClick(settings.TalkToServer);
    reject();
}

void TFormSettings::CBServerClick(bool ticked) {
    EditPort->setEnabled(ticked);
    EditHost->setEnabled(ticked);
    if (!ticked) {
        Serverantwort->setText("-");
        Serverantwort->setStyleSheet({});
        CurrentIP->setText("-");
        PID->setText("-");
    }
}

void TFormSettings::OpenInIFileBtnClick() {
    const QString path = EditSettingsPath->text();
    if (QFileInfo(path).isFile()) {
        if (hooks_.openWithShell) hooks_.openWithShell(path);
        return;
    }
    ShowMessage(hooks_, launcher::MessageKind::Information, launcher::MessageTitle,
                "Could not open external settings file!!");
}

void TFormSettings::ConnectToServer(const QString& clientStatus) {
    if (!CBServer->isChecked()) return;
    const std::string address = launcher::LocalIPv4Address();
    CurrentIP->setText(QString::fromStdString(address));
    PID->setText(QString::number(::getpid()));
    const std::string line = launcher::StatusLine(address, MyFunctions::GetWindowsUserName(),
                                                  ::getpid(), clientStatus.toStdString());
    // The exchange runs beside the user-interface thread: a slow or silent server never
    // freezes the bar. The watcher belongs to this form, so a late reply of a closed launcher
    // goes nowhere.
    auto* watcher = new QFutureWatcher<launcher::StatusReply>(this);
    connect(watcher, &QFutureWatcher<launcher::StatusReply>::finished, this, [this, watcher] {
        showReply(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(launcher::SendStatus, EditHost->text().toStdString(),
                                         EditPort->text().toStdString(), line, serverTimeout));
}

void TFormSettings::showReply(const launcher::StatusReply& reply) {
    // Plain text: whatever the server answers is never taken as markup.
    Serverantwort->setText(QString::fromStdString(reply.text));
    Serverantwort->setStyleSheet(reply.ok ? "color: rgb(0, 128, 0)" : "color: rgb(255, 0, 0)");
    emit serverAnswered(reply.ok);
}

void TFormSettings::deploymentFinished(launcher::DeployResult result, const std::string& error) {
    switch (result) {
        case launcher::DeployResult::NoWriteAccess:
            ShowMessage(hooks_, launcher::MessageKind::Information, "Write Access",
                        launcher::NoWriteAccessMessage);
            return;
        case launcher::DeployResult::NotApplicable:
            return;
        case launcher::DeployResult::MoveFailed:
            // The group keeps its state; the message says why.
            ShowMessage(hooks_, launcher::MessageKind::Error, launcher::MessageTitle,
                        QString(launcher::MoveFailedMessage) +
                            (error.empty() ? QString() : "\n" + QString::fromStdString(error)));
            break;
        case launcher::DeployResult::Done:
            emit groupLockChanged();
            break;
    }
    reject();
}

void TFormSettings::DeployGrpBtnClick() {
    std::string error;
    const launcher::DeployResult result = groups_.DeployGroup(&error);
    deploymentFinished(result, error);
}

void TFormSettings::UnDeployGrpBtnClick() {
    std::string error;
    const launcher::DeployResult result = groups_.CheckOutGroup(&error);
    deploymentFinished(result, error);
}

}  // namespace launcher_ui
