#include "myfunctions/form_place.h"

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

}  // namespace MyFunctions
