#include "myfunctions/form_place.h"

#include <QLayout>
#include <QRect>
#include <QWidget>

namespace MyFunctions {

QPoint FormPlace(const QWidget* form) {
    return form->geometry().topLeft();
}

void PlaceForm(QWidget* form, const QPoint& place) {
    // QWidget::move places the frame once the form has a native window and the client area
    // before: setGeometry places the client area always.
    form->setGeometry(QRect(place, form->size()));
}

QSize SizeForTexts(const QWidget* form, const QSize& designed) {
    // The layout's least size holds every label, box and button at the width of its text; taken
    // afresh, as controls may have been shown or hidden since it was last laid out.
    if (form->layout()) form->layout()->invalidate();
    return designed.expandedTo(form->minimumSizeHint());
}

}  // namespace MyFunctions
