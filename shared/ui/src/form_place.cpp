#include "myfunctions/form_place.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/desktop.h"
#include "platform/screens.h"

namespace MyFunctions {

QPoint FormPlace(const QWidget* form) {
    // Qt learns where its window is from the X server's notices, which can lag behind: right
    // after the window manager moved a window there, Qt may still hold the place the window left
    // a moment ago (and a form closed at that moment would store it). The X server's own answer
    // is where the window is now, in the screen's pixels.
    if (form->isVisible() && form->testAttribute(Qt::WA_WState_Created)) {
        // The form's own last moves first, so that the answer is not older than they are.
        platform::desktop::syncWithServer();
        const auto shown = platform::desktop::windowRect(
            static_cast<platform::desktop::WindowHandle>(form->winId()));
        if (shown) {
            const QScreen* screen = form->screen();
            const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
            const qreal factor = form->devicePixelRatioF();
            return origin + QPoint(qRound((shown->left - origin.x()) / factor),
                                   qRound((shown->top - origin.y()) / factor));
        }
    }
    return form->geometry().topLeft();
}

void PlaceForm(QWidget* form, const QPoint& place) {
    // QWidget::move places the frame once the form has a native window and the client area
    // before: setGeometry places the client area always.
    form->setGeometry(QRect(place, form->size()));
}

namespace {

// Looks at the form every 50 ms, for 3 s at most, until the window manager has framed it.
void holdOnceFramed(const QPointer<QWidget>& form, const QPoint& place, int tries) {
    if (!form || !form->isVisible() || !form->windowHandle()) return;
    const auto window = static_cast<platform::desktop::WindowHandle>(form->winId());
    if (!platform::desktop::frameExtents(window) && platform::desktop::windowManagerRunning() &&
        tries > 0) {
        QTimer::singleShot(50, form,
                           [form, place, tries] { holdOnceFramed(form, place, tries - 1); });
        return;
    }
    if (FormPlace(form) != place) PlaceForm(form, place);
}

}  // namespace

void PlaceFormAndHold(QWidget* form, const QPoint& place) {
    PlaceForm(form, place);
    holdOnceFramed(form, place, 60);
}

int PlaceForTexts(const std::vector<DesignedPlace>& places) {
    std::vector<size_t> order(places.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return places[a].rect.x() < places[b].rect.x(); });
    // The band of each control: controls overlapping in height, one with the next.
    std::vector<size_t> band(places.size());
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = i;
    const auto bandOf = [&](size_t i) {
        while (band[i] != i)
            i = band[i] = band[band[i]];
        return i;
    };
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const QRect& a = places[i].rect;
            const QRect& b = places[j].rect;
            if (a.top() <= b.bottom() && b.top() <= a.bottom()) band[bandOf(i)] = bandOf(j);
        }
    // How far each control moved right, and how much it grew.
    std::vector<int> shift(places.size(), 0), growth(places.size(), 0);
    int rightEdge = 0;
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t i = order[n];
        const QRect& rect = places[i].rect;
        for (size_t m = 0; m < n; ++m) {
            const size_t j = order[m];
            const QRect& left = places[j].rect;
            if (bandOf(i) == bandOf(j) && left.right() < rect.left())
                shift[i] = std::max(shift[i], shift[j] + growth[j]);
        }
        QWidget* control = places[i].control;
        const int wanted = std::min(control->sizeHint().width(), control->maximumWidth());
        growth[i] = std::max(0, wanted - rect.width());
        const QRect placed(rect.x() + shift[i], rect.y(), rect.width() + growth[i], rect.height());
        control->setGeometry(placed);
        rightEdge = std::max(rightEdge, placed.right() + 1);
    }
    return rightEdge;
}

namespace {

// The least width an entry field was made with, before it was widened for a text.
constexpr const char* kLeastWidth = "tessaLeastWidth";

// Forgets what a layout and the layouts inside it know of their items' sizes.
void invalidateAll(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout()) invalidateAll(inner);
    layout->invalidate();
}

// The width a line edit needs to show its text whole, as QLineEdit::sizeHint measures its room:
// the text, the two pixels the field keeps at either side, its text margins and the style's frame.
int FieldWidthFor(const QLineEdit* edit) {
    const QMargins margins = edit->textMargins();
    const int text = edit->fontMetrics().horizontalAdvance(edit->displayText()) + 1 + 2 * 2 +
                     margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly()) option.state |= QStyle::State_ReadOnly;
    int width =
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, 1), edit).width();
    // The buttons and icons at its sides.
    for (const QWidget* side : edit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!side->isHidden()) width += side->width();
    return width;
}

}  // namespace

QSize SizeForTexts(QWidget* form, const QSize& designed) {
    // Every entry field at least as wide as the text it shows now (a value the form read), at
    // most as wide as half the screen or as the screen leaves beside the form's other controls
    // (a small screen at a large display scale), never narrower than it was made; a combo or
    // spin box sizes its own field. A form shown again with a shorter text narrows again.
    const int screenWidth = QGuiApplication::primaryScreen()
                                ? QGuiApplication::primaryScreen()->availableGeometry().width()
                                : 1600;
    // The frame a window manager puts at either side of the form.
    constexpr int kFrameSides = 16;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // Fields of the form's own windows, and not of a fixed width.
        if (edit->window() != form || edit->minimumWidth() == edit->maximumWidth()) continue;
        if (qobject_cast<QComboBox*>(edit->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            continue;
        if (!edit->property(kLeastWidth).isValid())
            edit->setProperty(kLeastWidth, edit->minimumWidth());
        const int least = edit->property(kLeastWidth).toInt();
        const int needed = edit->displayText().isEmpty() ? 0 : FieldWidthFor(edit);
        int widest = screenWidth / 2;
        if (form->layout()) {
            form->layout()->invalidate();
            const int others = form->layout()->totalMinimumSize().width() - edit->minimumWidth();
            widest = std::max(widest, screenWidth - others - kFrameSides);
        }
        const int width = std::max(least, std::min(needed, widest));
        if (width != edit->minimumWidth() && width <= edit->maximumWidth())
            edit->setMinimumWidth(width);
    }
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        widget->updateGeometry();
        if (widget->layout()) invalidateAll(widget->layout());
    }
    if (form->layout()) invalidateAll(form->layout());
    return designed.expandedTo(form->minimumSizeHint());
}

}  // namespace MyFunctions
