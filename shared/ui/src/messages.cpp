#include "myfunctions/messages.h"
#include "myfunctions/controls.h"
#include "platform/screens.h"
#include "platform/window_class.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <cmath>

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

// Makes the box as wide as its title needs, though no wider than its monitor, `monitorWidth`,
// less 15 pixels each side. The box sizes itself by its layout when it shows: a strut as wide as
// the title needs makes it that wide. The box makes its layout anew when its parts change, and the
// strut goes with the old one.
void widenForTitle(QMessageBox& box, int monitorWidth) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    static const char* const kWidened = "tessaWidenedLayout";
    if (!grid || box.property(kWidened).value<quintptr>() == quintptr(grid)) return;
    box.setProperty(kWidened, QVariant::fromValue(quintptr(grid)));
    const QMargins margins = grid->contentsMargins();
    const int least = std::min(MessageWidthForTitle(box.windowTitle(), box.devicePixelRatioF()),
                               monitorWidth - 30) -
                      margins.left() - margins.right();
    grid->addItem(new QSpacerItem(std::max(0, least), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
}

// The standard message box, placed at the cursor once it has its final size: the box lays its
// texts out when it shows, and is then as wide as its title needs as well.
class MessageAtCursor : public QMessageBox {
public:
    MessageAtCursor(Icon icon, const QString& title, const QString& text)
        : QMessageBox(icon, title, text) {}

protected:
    void showEvent(QShowEvent* event) override {
        cursor_ = QCursor::pos();
        widenForTitle(*this, desktop::formMonitorAt({cursor_.x(), cursor_.y()}).width);
        QMessageBox::showEvent(event);
        placed_ = true;
        place();
        // In front of the suite's other windows, the launcher's stay-on-top bar included, and
        // the window that takes the keys: a window manager may otherwise map a new window
        // below the active one.
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
            if (QWindow* window = windowHandle())
                desktop::activate(static_cast<desktop::WindowHandle>(window->winId()));
        });
    }

    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        // The box lays itself out again on the monitor it comes to, which may give it another
        // size: it is placed by the size it has.
        if (placed_) place();
    }

    void place() {
        // The whole window, frame included, as the window manager frames it.
        const QMargins frame = desktop::expectedFrame(this);
        const desktop::Rect monitor = desktop::formMonitorAt({cursor_.x(), cursor_.y()});
        const auto at =
            MessagePosition({cursor_.x(), cursor_.y()}, width() + frame.left() + frame.right(),
                            height() + frame.top() + frame.bottom(), monitor);
        // The client area, inside the frame that will be put around it.
        const QPoint corner(at.x + frame.left(), at.y + frame.top());
        if (geometry().topLeft() != corner) setGeometry(QRect(corner, size()));
    }

private:
    QPoint cursor_;
    bool placed_ = false;
};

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

desktop::Point MessagePosition(desktop::Point cursor, int width, int height,
                               const desktop::Rect& monitor) {
    int left = cursor.x - halfRoundedToEven(width);
    if (left < monitor.left + 15) left = monitor.left + 15;
    if (left > monitor.right() - width - 15) left = monitor.right() - width - 15;
    int top = cursor.y - height;
    if (top < monitor.top + 15) top = monitor.top + 15;
    if (top + height + 40 > monitor.bottom()) top = monitor.bottom() - height - 40;
    return {left, top};
}

int MessageWidthForTitle(const QString& title, double scale) {
    // Window managers draw titles in a small bold face (8 points is the usual size) and put the
    // window's icon and three buttons beside it: room for those and the bar's margins.
    QFont font(QStringLiteral("Sans"));
    font.setPointSizeF(8);
    font.setBold(true);
    constexpr int kIconButtonsAndMargins = 110;
    const int screenPixels = QFontMetrics(font).horizontalAdvance(title) + kIconButtonsAndMargins;
    return int(std::ceil(screenPixels / (scale > 0 ? scale : 1.0)));
}

int ShowMessageOnOwner(QWidget* owner, const QString& text, const QString& title, int icon,
                       int buttons) {
    QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::StandardButtons(buttons),
                    owner);
    platform::desktop::setFormClassName(&box, kMessageFormClass);
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    widenForTitle(box, screen ? screen->geometry().width() : 0);
    return box.exec();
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

    MessageAtCursor box(iconOf(dlgType), caption, msg);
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
