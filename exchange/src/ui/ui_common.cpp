#include "ui/ui_common.h"

#include <QEvent>
#include <QFileDialog>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "myfunctions/colors.h"
#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"

namespace exchange_ui {
namespace {

class LinesKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            QLayout* layout = window->layout();
            // A size below the layout's least width is none the window was laid out at (a
            // window not yet shown may report its first, made-up size).
            if (layout && layout->hasHeightForWidth() &&
                window->width() >= layout->totalMinimumSize().width()) {
                const int needed = std::max(layout->totalMinimumSize().height(),
                                            layout->totalHeightForWidth(window->width()));
                if (window->minimumHeight() != needed) window->setMinimumHeight(needed);
            }
        }
        return false;
    }
};

}  // namespace

Hooks withDefaults(Hooks custom) {
    if (!custom.message)
        custom.message = [](const QString& text, const QString& title, exchange::MessageKind kind) {
            const MyFunctions::TMsgDlgType type =
                kind == exchange::MessageKind::Error     ? MyFunctions::mtError
                : kind == exchange::MessageKind::Warning ? MyFunctions::mtWarning
                                                         : MyFunctions::mtInformation;
            MyFunctions::ShowMessageAtCursor(text, title, type, MyFunctions::mbOK);
        };
    if (!custom.openFile)
        custom.openFile = [](QWidget* parent, const QString& filter) {
            return QFileDialog::getOpenFileName(parent, {}, {}, filter);
        };
    if (!custom.execModal) custom.execModal = [](QDialog* dialog) { dialog->exec(); };
    return custom;
}

QLineEdit* editBox(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    paintBox(edit, kNormalBox);
    return edit;
}

void placeBelowTop(QWidget* window, const QWidget* exchangeWindow) {
    if (!exchangeWindow) return;
    // By the client areas, as the suite places its forms: a frame that the window manager adds
    // only once the window shows does not move it, at its first showing or any later one.
    const QPoint owner = MyFunctions::FormPlace(exchangeWindow);
    MyFunctions::PlaceForm(
        window,
        QPoint(owner.x() + (exchangeWindow->width() - window->width()) / 2, owner.y() + 40));
}

void paintBox(QWidget* box, uint32_t windowsColor) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, MyFunctions::WindowsColor(windowsColor));
    box->setPalette(palette);
}

uint32_t boxColor(const QWidget* box) {
    return MyFunctions::WindowsColorNumber(box->palette().color(QPalette::Base));
}

void keepLinesWhole(QWidget* window) {
    window->installEventFilter(new LinesKeeper(window));
}

void paintLabel(QWidget* label, uint32_t windowsColor) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, MyFunctions::WindowsColor(windowsColor));
    label->setPalette(palette);
}

}  // namespace exchange_ui
