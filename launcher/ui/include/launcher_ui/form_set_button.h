#pragma once
// The button editor: sets a button's target, picture, help document and tool tip, proposes them
// where it can, and stores them into the current group.

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "launcher/button_groups.h"
#include "launcher_ui/ui_support.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace launcher_ui {

struct SetButtonHooks {
    // A file that must exist (empty when cancelled): start folder, filter in Qt's form, proposal.
    std::function<QString(const QString& folder, const QString& filter, const QString& proposal)>
        chooseFile;
    std::function<QString()> chooseFolder;  // empty when cancelled
    // The program path of the running CATIA, empty when it does not run.
    std::function<std::string()> catiaProgramPath;
};

class TFormSetButton : public QDialog {
    Q_OBJECT
public:
    TFormSetButton(launcher::ButtonGroups& groups, std::filesystem::path programFolder,
                   FormHooks hooks, SetButtonHooks chooser, QWidget* parent = nullptr);

    // "Add/Modify Tool...": the edits receive the button's record (paths expanded).
    void editButton(int button);
    int currentButton() const { return currentBtn_; }

    // The first folder of the macro dialog, shared with the bar.
    QString LastUsedDir;

    QLineEdit* EToolPath = nullptr;
    QPushButton* CatiaBtn = nullptr;
    QPushButton* FolderBtn = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* EIconPath = nullptr;
    QPushButton* IconBtn = nullptr;
    QLineEdit* EHelpPath = nullptr;
    QPushButton* HelpBtn = nullptr;
    QLineEdit* EHint = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QTimer IconHint;

    const QImage& preview() const { return preview_; }

    void DoIcon();
    void IconHintTimer();
    void CatiaBtnClick();
    void FolderBtnClick();
    void IconBtnClick();
    void HelpBtnClick();
    // Stores the edits into the record and saves the group; false while a message was shown.
    bool ApplyBtnClick();

signals:
    // The record of the button changed: the bar shows it with this picture.
    void buttonApplied(int button, const QImage& picture);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setPreview(const QImage& picture);

    launcher::ButtonGroups& groups_;
    std::filesystem::path programFolder_;
    FormHooks hooks_;
    SetButtonHooks chooser_;
    int currentBtn_ = 1;
    QImage preview_;
};

}  // namespace launcher_ui
