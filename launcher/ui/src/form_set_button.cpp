#include "launcher_ui/form_set_button.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "launcher/button_menu.h"
#include "platform/catia.h"

namespace launcher_ui {

namespace fs = std::filesystem;

namespace {

QImage plainSquare() {
    QImage square(ButtonPictureSize, ButtonPictureSize, QImage::Format_RGB32);
    square.fill(EditColour);
    return square;
}

QString defaultChooseFile(QWidget* parent, const QString& folder, const QString& filter,
                          const QString& proposal) {
    QFileDialog dialog(parent, QString(), proposal.isEmpty() ? folder : proposal, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!proposal.isEmpty()) dialog.selectFile(proposal);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

}  // namespace

TFormSetButton::TFormSetButton(launcher::ButtonGroups& groups, fs::path programFolder,
                               FormHooks hooks, SetButtonHooks chooser, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      groups_(groups),
      programFolder_(std::move(programFolder)),
      hooks_(std::move(hooks)),
      chooser_(std::move(chooser)) {
    setObjectName("FormSetButton");
    setWindowTitle("Set Buttons");
    setModal(true);
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FormColour);
    setPalette(pal);
    setAutoFillBackground(true);
    LastUsedDir = QString::fromStdString((programFolder_ / "Tools").string());
    if (!chooser_.chooseFile)
        chooser_.chooseFile = [this](const QString& folder, const QString& filter,
                                     const QString& proposal) {
            return defaultChooseFile(this, folder, filter, proposal);
        };
    if (!chooser_.chooseFolder)
        chooser_.chooseFolder = [this] { return QFileDialog::getExistingDirectory(this); };

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, EditColour);
        e->setPalette(p);
        return e;
    };
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    EToolPath = edit("EToolPath");
    CatiaBtn = button("...", "CatiaBtn");
    FolderBtn = button("Folder", "FolderBtn");
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(ButtonPictureSize, ButtonPictureSize);
    EIconPath = edit("EIconPath");
    IconBtn = button("...", "IconBtn");
    EHelpPath = edit("EHelpPath");
    HelpBtn = button("...", "HelpBtn");
    EHint = edit("EHint");
    for (QPushButton* chooser : {CatiaBtn, IconBtn, HelpBtn})
        chooser->setFixedWidth(30);
    FolderBtn->setFixedWidth(60);
    CancelBtn = button("Cancel", "CancelBtn");
    ApplyBtn = button("Apply", "ApplyBtn");

    auto* note = new QLabel(
        "or a web address (https://www.example.com) or a CATIA command: c:Plane, c:Line...", this);
    note->setStyleSheet("color: grey; font-size: 9px");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Tool path:", this), 0, 0);
    grid->addWidget(EToolPath, 0, 1, 1, 2);
    grid->addWidget(CatiaBtn, 0, 3);
    grid->addWidget(FolderBtn, 0, 4);
    grid->addWidget(note, 1, 1, 1, 4);
    grid->addWidget(new QLabel("Icon:", this), 2, 0);
    grid->addWidget(Image1, 2, 1);
    grid->addWidget(EIconPath, 2, 2);
    grid->addWidget(IconBtn, 2, 3);
    grid->addWidget(new QLabel("Help document:", this), 3, 0);
    grid->addWidget(EHelpPath, 3, 1, 1, 2);
    grid->addWidget(HelpBtn, 3, 3);
    grid->addWidget(new QLabel("Hint:", this), 4, 0);
    grid->addWidget(EHint, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(ApplyBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(561, 209);

    IconHint.setSingleShot(true);
    IconHint.setInterval(1000);
    connect(&IconHint, &QTimer::timeout, this, &TFormSetButton::IconHintTimer);
    connect(EToolPath, &QLineEdit::textChanged, this, [this] {
        if (isVisible()) IconHint.start();
    });
    connect(CatiaBtn, &QPushButton::clicked, this, &TFormSetButton::CatiaBtnClick);
    connect(FolderBtn, &QPushButton::clicked, this, &TFormSetButton::FolderBtnClick);
    connect(IconBtn, &QPushButton::clicked, this, &TFormSetButton::IconBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TFormSetButton::HelpBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setPreview(plainSquare());
}

void TFormSetButton::editButton(int button) {
    currentBtn_ = std::clamp(button, 1, launcher::ButtonCount);
    const launcher::TBtnRecord& r = groups_.records()[currentBtn_ - 1];
    auto expand = [this](const std::string& p) {
        return QString::fromStdString(launcher::ExpandRelPath(p, programFolder_));
    };
    EToolPath->setText(expand(r.ToolPath));
    EIconPath->setText(expand(r.IconPath));
    EHelpPath->setText(expand(r.HelpPath));
    EHint->setText(QString::fromStdString(r.HintText));
}

void TFormSetButton::showEvent(QShowEvent* event) {
    setPreview(plainSquare());
    PlaceBelowBar(this, hooks_);
    // The editor lives on between uses and would come back with the focus on the button that
    // closed it: it opens ready to type into its first field.
    EToolPath->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
    DoIcon();
}

void TFormSetButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) DoIcon();
    QDialog::changeEvent(event);
}

void TFormSetButton::setPreview(const QImage& picture) {
    preview_ = picture;
    Image1->setPixmap(QPixmap::fromImage(picture));
}

void TFormSetButton::DoIcon() {
    const QString tool = EToolPath->text();
    const QString icon = EIconPath->text();
    if (tool.isEmpty() && icon.isEmpty()) {
        setPreview(plainSquare());
        return;
    }
    if (QFileInfo(icon).isFile()) {
        setPreview(LoadButtonPicture(icon));
        return;
    }
    const QString besideBmp =
        QString::fromStdString(fs::path(tool.toStdString()).replace_extension(".bmp").string());
    if (!tool.isEmpty() && QFileInfo(besideBmp).isFile()) {
        EIconPath->setText(besideBmp);
        setPreview(LoadButtonPicture(besideBmp));
        return;
    }
    const QString lower = tool.toLower();
    if (lower.contains(".catscript") || lower.contains(".catvbs"))
        setPreview(ButtonResource("catia_button"));
    else
        setPreview(ShellIconPicture(tool));
}

void TFormSetButton::IconHintTimer() {
    IconHint.stop();
    const std::string catia = chooser_.catiaProgramPath ? chooser_.catiaProgramPath() : "";
    const launcher::TypedPathProposal proposal = launcher::ProposeForTypedPath(
        EToolPath->text().toStdString(),
        catia.empty()
            ? std::filesystem::path()
            : platform::catia::installationFolderOf(catia).value_or(std::filesystem::path()));
    if (proposal.hint) EHint->setText(QString::fromStdString(*proposal.hint));
    if (proposal.iconPath) {
        EIconPath->setText(QString::fromStdString(*proposal.iconPath));
        DoIcon();
    }
}

void TFormSetButton::CatiaBtnClick() {
    const QString file =
        chooser_.chooseFile(LastUsedDir, "V5 Macros (*.CATScript);;All (*)", QString());
    if (file.isEmpty()) return;
    EToolPath->setText(file);
    EHint->setText(QString::fromStdString(launcher::HintFromMacro(file.toStdString())));
    DoIcon();
    LastUsedDir = QFileInfo(file).absolutePath();
    EHelpPath->setText(QString::fromStdString(launcher::HelpDocumentBeside(file.toStdString())));
}

void TFormSetButton::FolderBtnClick() {
    const QString folder = chooser_.chooseFolder();
    if (!folder.isEmpty()) EToolPath->setText(folder);
}

void TFormSetButton::IconBtnClick() {
    const QString file = chooser_.chooseFile(QString(), "Icons (*.bmp *.jpg)", QString());
    if (file.isEmpty()) return;
    EIconPath->setText(file);
    DoIcon();
}

void TFormSetButton::HelpBtnClick() {
    QString proposal;
    if (QFileInfo(EToolPath->text()).isFile())
        proposal = QString::fromStdString(
            fs::path(EToolPath->text().toStdString()).replace_extension(".txt").string());
    const QString file =
        chooser_.chooseFile(QString(), "Help Documents (*.pdf *.txt);;All (*)", proposal);
    if (!file.isEmpty()) EHelpPath->setText(file);
}

bool TFormSetButton::ApplyBtnClick() {
    const std::string tool = EToolPath->text().toStdString();
    if (auto problem = launcher::CheckButtonEdit(tool, EHelpPath->text().toStdString())) {
        ShowMessage(hooks_, launcher::MessageKind::Error, launcher::MessageTitle,
                    QString::fromStdString(*problem));
        return false;
    }
    launcher::TBtnRecord& r = groups_.records()[currentBtn_ - 1];
    r.HintText = launcher::CutField(EHint->text().toStdString());
    r.ToolPath = launcher::CutField(launcher::CollapseRelPath(tool, programFolder_));
    r.IconPath = launcher::CutField(
        launcher::CollapseRelPath(EIconPath->text().toStdString(), programFolder_));
    r.HelpPath = launcher::CutField(
        launcher::CollapseRelPath(EHelpPath->text().toStdString(), programFolder_));
    emit buttonApplied(currentBtn_, preview_);
    std::string error;
    if (!groups_.SaveBtns(&error)) {
        groups_.setBtnsChanged(true);  // kept pending: the next save tries again
        ShowMessage(hooks_, launcher::MessageKind::Error, launcher::MessageTitle,
                    QString::fromStdString(error));
    }
    accept();
    return true;
}

}  // namespace launcher_ui
