#include "launcher_ui/form_help.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "platform/codepage.h"

namespace launcher_ui {

namespace {

QPixmap logoPicture() {
    QPixmap pixmap(48, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(QColor(0x00, 0x5A, 0x9C));
    p.drawText(pixmap.rect(), Qt::AlignCenter, "Tessa");
    return pixmap;
}

}  // namespace

TFormHelp::TFormHelp(FormHooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint), hooks_(std::move(hooks)) {
    setObjectName("FormHelp");
    setWindowTitle("Help");
    setModal(false);
    setMinimumSize(450, 250);
    resize(450, 250);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FormColour);
    setPalette(pal);
    setAutoFillBackground(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setReadOnly(true);
    Logo = new DoubleClickLabel(this);
    Logo->setObjectName("Logo");
    Logo->setPixmap(logoPicture());
    SaveBtn = new QPushButton("Save", this);
    SaveBtn->setObjectName("SaveBtn");
    SaveBtn->hide();
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Logo);
    buttons->addStretch();
    buttons->addWidget(SaveBtn);
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(Logo, &DoubleClickLabel::doubleClicked, this, &TFormHelp::LogoDblClick);
}

void TFormHelp::showEvent(QShowEvent* event) {
    Memo1->setReadOnly(true);
    SaveBtn->hide();
    PlaceBelowBar(this, hooks_);
    QFile file(Path);
    if (file.open(QIODevice::ReadOnly)) {
        Memo1->setPlainText(DecodeText(file.readAll(), &loadedAsUtf8_).replace("\r\n", "\n"));
    } else {
        Memo1->clear();
        ShowMessage(hooks_, launcher::MessageKind::Error, launcher::MessageTitle,
                    "Cannot read " + Path + ": " + file.errorString());
    }
    QDialog::showEvent(event);
}

void TFormHelp::leaveEvent(QEvent* event) {
    if (hooks_.forceForeground) hooks_.forceForeground();
    QDialog::leaveEvent(event);
}

void TFormHelp::LogoDblClick() {
    SaveBtn->show();
    Memo1->setReadOnly(false);
}

bool TFormHelp::SaveBtnClick() {
    // Written in the encoding it was read in, so that the shipped texts stay readable elsewhere.
    const std::string text = Memo1->toPlainText().replace('\n', "\r\n").toStdString();
    const std::string bytes = loadedAsUtf8_ ? text : platform::utf8ToCp1252(text);
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        ShowMessage(hooks_, launcher::MessageKind::Error, launcher::MessageTitle,
                    "Cannot save " + Path + ": " + file.errorString());
        return false;
    }
    return true;
}

}  // namespace launcher_ui
