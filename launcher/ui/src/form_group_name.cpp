#include "launcher_ui/form_group_name.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace launcher_ui {

TFormGroupName::TFormGroupName(const launcher::ButtonGroups& groups, FormHooks hooks,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      groups_(groups),
      hooks_(std::move(hooks)) {
    setObjectName("FormGroupName");
    setWindowTitle("Icon Group Name");
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FormColour);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* frame = new QGroupBox(" New Name ", this);
    Edit1 = new QLineEdit(frame);
    Edit1->setObjectName("Edit1");
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(Edit1);
    ApplyBtn = new QPushButton("Apply", this);
    ApplyBtn->setObjectName("ApplyBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    ApplyBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(ApplyBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    setFixedSize(320, 130);

    connect(ApplyBtn, &QPushButton::clicked, this, &TFormGroupName::ApplyBtnClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormGroupName::ApplyBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormGroupName::showEvent(QShowEvent* event) {
    Abbruch = 1;
    PlaceBelowBar(this, hooks_);
    QDialog::showEvent(event);
}

void TFormGroupName::ApplyBtnClick() {
    const std::string name = Edit1->text().toStdString();
    const launcher::NameCheck check = groups_.CheckName(name);
    if (check != launcher::NameCheck::Ok) {
        ShowMessage(hooks_, launcher::MessageKind::Information, "Error",
                    QString::fromStdString(launcher::NameCheckMessage(check, name)));
        return;  // the dialog stays open
    }
    Abbruch = 0;
    accept();
}

}  // namespace launcher_ui
