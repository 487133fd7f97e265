/*
 * Shows a modal, fixed-size window with a list of text lines and an Exit button. setLines only
 * stores the lines; each show event then rebuilds the list from that stored copy, so a caller has
 * to set the lines before it opens the window. The same step sizes the window again and places it
 * over the main form.
 */
#include "form_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "document_list.h"
#include "form_controls.h"
#include "myfunctions/colors.h"
#include "myfunctions/form_place.h"
#include "platform/window_class.h"

namespace paperella {

TFormList::TFormList(QWidget* mainForm) : QDialog(mainForm), mainForm_(mainForm) {
    setObjectName("FormList");
    setWindowTitle("Number List");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::desktop::setFormClassName(this, "TFormList");
    setModal(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setMinimumSize(289, 168);
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/tooldialog/logo.png")));
    logo->adjustSize();
    ExitBtn = new QPushButton("Exit", this);
    ExitBtn->setObjectName("ExitBtn");
    ExitBtn->setAutoDefault(false);
    ExitBtn->setMinimumWidth(75);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(logo, 0, Qt::AlignBottom);
    buttons->addStretch();
    buttons->addWidget(ExitBtn, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    setFixedSize(MyFunctions::SizeForTexts(this, QSize(305, 219)));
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
    // One window object serves several openings, so the entries of the previous one have to go
    // first.
    ListBox1->clear();
    for (const std::string& line : numberListDisplay(lines_))
        ListBox1->addItem(QString::fromStdString(line));
    // As designed, or wider where the combinations need it in the desktop's fonts.
    widenListToEntries(ListBox1, 289, 2);
    setFixedSize(MyFunctions::SizeForTexts(this, QSize(305, 219)));
    if (mainForm_) {
        const QRect main = mainForm_->geometry();
        // Centres the window over the main form; lround rounds halves up here. With a main form at
        // left 100 and 667 wide, and this window 305 wide, the result is 100 + 334 - 153 = 281.
        const int left =
            main.left() + int(std::lround(main.width() / 2.0)) - int(std::lround(width() / 2.0));
        move(left, main.top() + 15);
    }
}

}  // namespace paperella
