#include "myfunctions/messages.h"
#include "myfunctions/controls.h"
#include "platform/window_class.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace MyFunctions {
namespace desktop = platform::desktop;
namespace {

QPointer<QWidget>& mainFormSlot() {
    static QPointer<QWidget> form;
    return form;
}

std::function<void(const std::string&)>& soundPlayer() {
    static std::function<void(const std::string&)> player;
    return player;
}

// n / 2 rounded to the nearest integer, a half to the even neighbour.
int halfRoundedToEven(int n) {
    int half = n / 2;
    if (n % 2 != 0 && half % 2 != 0) half += n > 0 ? 1 : -1;
    return half;
}

// The screens the way the platform counts monitors: the primary one first.
std::vector<desktop::Rect> screenRects() {
    std::vector<desktop::Rect> rects;
    QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&](QScreen* s) {
        QRect g = s->geometry();
        rects.push_back({g.x(), g.y(), g.width(), g.height()});
    };
    if (primary) add(primary);
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) add(s);
    return rects;
}

QMessageBox::Icon iconOf(TMsgDlgType type) {
    switch (type) {
        case mtWarning:
            return QMessageBox::Warning;
        case mtError:
            return QMessageBox::Critical;
        case mtConfirmation:
            return QMessageBox::Question;
        default:
            return QMessageBox::Information;
    }
}

}  // namespace

void SetMainForm(QWidget* form) {
    mainFormSlot() = form;
}

QWidget* MainForm() {
    if (mainFormSlot()) return mainFormSlot();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->inherits("QMessageBox") && w->windowType() != Qt::Popup &&
            w->windowType() != Qt::ToolTip)
            return w;
    return nullptr;
}

void ForceForeground() {
    QWidget* form = MainForm();
    if (!form || !form->isVisible()) return;
    form->raise();
    form->activateWindow();
    if (QWindow* window = form->windowHandle())
        desktop::activate(static_cast<desktop::WindowHandle>(window->winId()));
}

void FocusWindow(desktop::WindowHandle window) {
    desktop::activate(window);
}

desktop::Point MessagePosition(desktop::Point cursor, int width, int height, int totalWidth,
                               int monitorHeight) {
    int left = cursor.x - halfRoundedToEven(width);
    if (left < 15) left = 15;
    if (left > totalWidth - width - 15) left = totalWidth - width - 15;
    int top = cursor.y - height;
    if (top < 15) top = 15;
    if (top + height + 40 > monitorHeight) top = monitorHeight - height - 40;
    return {left, top};
}

int TotalScreenWidth(const std::vector<desktop::Rect>& monitors) {
    if (monitors.empty()) return 0;
    if (monitors.size() == 1) return monitors[0].width;
    return monitors[0].width + monitors[1].width;
}

QString EnglishButtonCaption(const QString& caption) {
    QString text = caption;
    if (text.contains(QStringLiteral("Ja"))) text = QStringLiteral("Yes");
    if (text.contains(QStringLiteral("Nein"))) text = QStringLiteral("No");
    if (text.contains(QStringLiteral("Abbrechen"))) text = QStringLiteral("Cancel");
    return text;
}

void PlaySystemSound(const std::string& name) {
    if (soundPlayer()) {
        soundPlayer()(name);
        return;
    }
    QApplication::beep();  // the display's bell: asynchronous, never waits
}

void SetSystemSoundPlayer(std::function<void(const std::string&)> player) {
    soundPlayer() = std::move(player);
}

void ShowMessageAtCursorLater(QObject* context, const QString& msg, const QString& caption,
                              TMsgDlgType dlgType) {
    QTimer::singleShot(
        0, context, [msg, caption, dlgType] { ShowMessageAtCursor(msg, caption, dlgType, mbOK); });
}

ModalResult ShowMessageAtCursor(const QString& msg, const QString& caption, TMsgDlgType dlgType,
                                TMsgDlgButtons buttons, int /*unused*/,
                                TMsgDlgButtons defaultButton) {
    // Without a widget application there is nothing to show a dialog with; said on purpose by
    // mrNone, as no button was pressed.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return mrNone;
    ForceForeground();
    const auto screens = screenRects();
    const int totalWidth = TotalScreenWidth(screens);

    QMessageBox box(iconOf(dlgType), caption, msg);
    struct Choice {
        int flag;
        QMessageBox::StandardButton button;
        const char* text;
        ModalResult result;
    };
    const Choice choices[] = {{mbYes, QMessageBox::Yes, "Yes", mrYes},
                              {mbNo, QMessageBox::No, "No", mrNo},
                              {mbOK, QMessageBox::Ok, "OK", mrOk},
                              {mbCancel, QMessageBox::Cancel, "Cancel", mrCancel}};
    for (const auto& c : choices) {
        if (!(buttons & c.flag)) continue;
        QAbstractButton* button = box.addButton(c.button);
        button->setText(EnglishButtonCaption(button->text()));
        // Whatever language the platform's captions are in, the suite's read English.
        if (button->text().remove('&') != QLatin1String(c.text))
            button->setText(QLatin1String(c.text));
        if (defaultButton == c.flag) box.setDefaultButton(static_cast<QPushButton*>(button));
    }
    if (buttons == 0) box.addButton(QMessageBox::Ok);

    QPointer<QWidget> mainForm = MainForm();
    const bool mainOnTop = mainForm && mainForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (mainOnTop) SetStayOnTop(mainForm, false);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    platform::desktop::setFormClassName(&box, kMessageFormClass);

    box.adjustSize();
    const QSize size = box.size();
    const QPoint cursor = QCursor::pos();
    const int monitorHeight = screens.empty() ? size.height() + 55 : screens.front().height;
    const auto at = MessagePosition({cursor.x(), cursor.y()}, size.width(), size.height(),
                                    totalWidth, monitorHeight);
    box.move(at.x, at.y);

    if (dlgType == mtWarning) PlaySystemSound("SystemAsterisk");
    if (dlgType == mtError) PlaySystemSound("AppGPFault");

    box.exec();

    box.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (mainOnTop && mainForm) SetStayOnTop(mainForm, true);

    QAbstractButton* clicked = box.clickedButton();
    for (const auto& c : choices)
        if (clicked && box.standardButton(clicked) == c.button) return c.result;
    // Closed without a button (Escape, close box): the platform reports Cancel.
    return mrCancel;
}

}  // namespace MyFunctions
