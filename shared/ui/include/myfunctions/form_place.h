#pragma once
// Where a form sits on the screen, the same for every program: the top left corner of its client
// area. A window manager puts a frame around the form whose size is known only once the form
// shows, and differs from desktop to desktop; a place taken and given back this way brings the
// form back exactly where it was, with a frame or without.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace MyFunctions {

// The form's place: what a program stores at close.
QPoint FormPlace(const QWidget* form);

// Puts the form's client area at place, its size kept; before or after the form shows.
void PlaceForm(QWidget* form, const QPoint& place);
// PlaceForm, and once more when the window manager has framed the form, where the manager put it
// elsewhere in the meantime (a form that first showed out of sight is pulled onto the screen by
// some managers as they frame it, after the program placed it).
void PlaceFormAndHold(QWidget* form, const QPoint& place);

// The size a form was designed with, or more where its layout needs more room for its texts in the
// desktop's fonts: the designed size is the least a form gets, never a size that cuts a caption.
// Every entry field of the form is given the width of the text it shows now (at most half the
// screen, or what the screen leaves beside the form's other controls where that is more), so that
// a value the form read shows whole, not only its end.
QSize SizeForTexts(QWidget* form, const QSize& designed);

// A control placed by hand (no layout) at the rectangle it was designed with.
struct DesignedPlace {
    QWidget* control;
    QRect rect;
};

// Puts each control at its designed rectangle, widened where its text needs more room in the
// desktop's fonts (never wider than its maximum width). The controls that overlap in height, one
// with the next, form a band; in a band, what stands right of a widened control moves right by as
// much, so that columns stay aligned. Returns the right edge of the rightmost control.
int PlaceForTexts(const std::vector<DesignedPlace>& places);

}  // namespace MyFunctions
