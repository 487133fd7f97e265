#include "form_list.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <cmath>

#include "document_list.h"
#include "myfunctions/colors.h"
#include "platform/window_class.h"

namespace paperella {

TFormList::TFormList(QWidget* mainForm) : QDialog(mainForm), mainForm_(mainForm) {
    setObjectName("FormList");
    setWindowTitle("Number List");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::desktop::setFormClassName(this, "TFormList");
    setFixedSize(305, 219);
    setModal(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setGeometry(8, 8, 289, 168);
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/tooldialog/logo.png")));
    logo->adjustSize();
    logo->move(8, 219 - 8 - logo->height());
    ExitBtn = new QPushButton("Exit", this);
    ExitBtn->setObjectName("ExitBtn");
    ExitBtn->setAutoDefault(false);
    ExitBtn->setGeometry(222, 186, 75, 25);
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormList::setLines(const std::vector<std::string>& lines) {
    lines_ = lines;
}

void TFormList::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormList::FormShow() {
    if (mainForm_) {
        const QRect main = mainForm_->geometry();
        const int left =
            main.left() + int(std::lround(main.width() / 2.0)) - int(std::lround(width() / 2.0));
        move(left, main.top() + 15);
    }
    ListBox1->clear();
    for (const std::string& line : numberListDisplay(lines_))
        ListBox1->addItem(QString::fromStdString(line));
}

}  // namespace paperella
