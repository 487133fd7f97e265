#pragma once
// The group-name dialog of "Add..." and "Rename": refuses names that exist, hold forbidden
// characters or are blank.

#include <QDialog>

#include "launcher/button_groups.h"
#include "launcher_ui/ui_support.h"

class QLineEdit;
class QPushButton;

namespace launcher_ui {

class TFormGroupName : public QDialog {
    Q_OBJECT
public:
    TFormGroupName(const launcher::ButtonGroups& groups, FormHooks hooks,
                   QWidget* parent = nullptr);

    // 1 while the dialog was cancelled (or is still open), 0 when a name was accepted.
    int Abbruch = 1;

    QLineEdit* Edit1 = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void ApplyBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const launcher::ButtonGroups& groups_;
    FormHooks hooks_;
};

}  // namespace launcher_ui
