#include "myfunctions/form_place.h"

#include <QLayout>
#include <QRect>
#include <QWidget>
#include <algorithm>

namespace MyFunctions {

QPoint FormPlace(const QWidget* form) {
    return form->geometry().topLeft();
}

void PlaceForm(QWidget* form, const QPoint& place) {
    // QWidget::move places the frame once the form has a native window and the client area
    // before: setGeometry places the client area always.
    form->setGeometry(QRect(place, form->size()));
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

QSize SizeForTexts(const QWidget* form, const QSize& designed) {
    // The layout's least size holds every label, box and button at the width of its text; taken
    // afresh, as controls may have been shown or hidden since it was last laid out.
    if (form->layout()) form->layout()->invalidate();
    return designed.expandedTo(form->minimumSizeHint());
}

}  // namespace MyFunctions
