/*
 * Builds a fixed 480 x 270 window once in the constructor, then shows it from a loop that blocks
 * its caller until the window is closed. Closing only hides it, so the object can be shown again.
 */
#include "form_intro.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "bar_pictures.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/window_class.h"

namespace tessa_app {

TFormIntro::TFormIntro(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FormIntro");
    setWindowTitle("Tessa");
    setFixedSize(480, 270);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* picture = new QLabel(this);
    picture->setGeometry(rect());
    picture->setPixmap(QPixmap::fromImage(IntroPicture(480, 270)));

    // Created after the picture label, so it stacks above it; the other order would hide the text.
    VersionLabel = new TOutlookBtn(this);
    VersionLabel->setObjectName("VersionLabel");
    VersionLabel->setStyle(TOutlookBtn::bsNone);
    VersionLabel->setGeometry(424, 240, 40, 20);
    QPalette label = VersionLabel->palette();
    label.setColor(QPalette::WindowText, Qt::white);
    label.setColor(QPalette::ButtonText, Qt::white);
    VersionLabel->setPalette(label);
    VersionLabel->setCaption(TessaVersion);
    VersionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    platform::desktop::setFormClassName(this, "TFormIntro");
}

void TFormIntro::showForRounds(int rounds) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 x 1080 screen at the origin, centre (959, 539) gives (719, 404).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    // The default 200 rounds last at least 2.4 seconds; closing the window during event processing
    // ends them early.
    for (int i = 0; i < rounds && isVisible(); ++i) {
        QThread::msleep(12);
        QApplication::processEvents();
    }
    close();
}

}  // namespace tessa_app
