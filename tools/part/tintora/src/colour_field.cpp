#include "colour_field.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolTip>
#include <array>
#include <utility>

#include "myfunctions/colors.h"

namespace tintora {
namespace {

struct SystemRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop's system colours by their index, as this desktop's palette names them.
constexpr std::array<SystemRole, 31> kSystemRoles{{
    {QPalette::Active, QPalette::Button},           // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop background
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Mid},            // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Inactive, QPalette::Window},         // 11 inactive border
    {QPalette::Active, QPalette::Mid},              // 12 application work space
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Inactive, QPalette::WindowText},     // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 info background
    {QPalette::Active, QPalette::Window},           // 25 (no name)
    {QPalette::Active, QPalette::Link},             // 26 hot light
    {QPalette::Active, QPalette::Highlight},        // 27 gradient of the active caption
    {QPalette::Inactive, QPalette::Mid},            // 28 gradient of the inactive caption
    {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    {QPalette::Active, QPalette::Window},           // 30 menu bar
}};

}  // namespace

Colour systemColour(int index) {
    if (index < 0 || size_t(index) >= kSystemRoles.size()) return kBlack;
    const SystemRole& r = kSystemRoles[size_t(index)];
    return MyFunctions::WindowsColorNumber(QGuiApplication::palette().color(r.group, r.role));
}

QColor drawnColour(Colour colour) {
    return MyFunctions::WindowsColor(colourToRgb(colour, systemColour));
}

QColor chooseColour(const QColor& initial, QWidget* owner, const QString& title) {
    QColorDialog dialog(initial, owner);
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    // The window check reads this: its spectrum and swatches show every colour, magenta too.
    dialog.setProperty("showsAnyColour", true);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
}

Colour contrastFontColour(Colour colour) {
    return ContrastFontColor(colour, systemColour);
}

ColorField::ColorField(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    // The window check reads these: the caption is cut on purpose, and shown whole as a tool
    // tip; the field shows the palette's colours, magenta among them.
    setProperty("elidesToToolTip", true);
    setProperty("showsAnyColour", true);
    paintColours();
}

bool ColorField::captionCut() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

bool ColorField::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && captionCut()) {
        const QString tip = hintShown_ && !hint_.isEmpty() ? text() + '\n' + hint_ : text();
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    return QLabel::event(event);
}

void ColorField::paintEvent(QPaintEvent* event) {
    if (!captionCut()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);  // the frame; the colour is the filled background
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
}

void ColorField::paintColours() {
    QPalette p = palette();
    p.setColor(QPalette::Window, drawnColour(colour_));
    p.setColor(QPalette::WindowText, drawnColour(fontColour_));
    setPalette(p);
}

void ColorField::setColour(Colour colour) {
    colour_ = colour;
    paintColours();
}

void ColorField::setFontColour(Colour colour) {
    fontColour_ = colour;
    paintColours();
}

void ColorField::setHint(const QString& hint, bool shown) {
    hint_ = hint;
    hintShown_ = shown;
    setToolTip(shown ? hint : QString());
}

void ColorField::showField(const CustomField& field) {
    colour_ = field.colour;
    fontColour_ = contrastFontColour(field.colour);
    paintColours();
    setText(QString::fromStdString(field.caption));
    const QString hint = QString::fromStdString(field.hint);
    setHint(hint, !hint.isEmpty());
}

CustomField ColorField::field() const {
    return {colour_, text().toStdString(), hint_.toStdString()};
}

void ColorField::reset() {
    showField(CustomField{});
}

void ColorField::mousePressEvent(QMouseEvent* event) {
    // The release that ends a double click may go to the dialog that the double click opened.
    afterDoubleClick_ = false;
    if (onPress) onPress();
    QLabel::mousePressEvent(event);
}

void ColorField::mouseReleaseEvent(QMouseEvent* event) {
    // A double click is one click and the double click, as the first release already clicked.
    const bool afterDoubleClick = std::exchange(afterDoubleClick_, false);
    if (event->button() == Qt::LeftButton && !afterDoubleClick &&
        rect().contains(event->position().toPoint()) && onClick)
        onClick();
    QLabel::mouseReleaseEvent(event);
}

void ColorField::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        afterDoubleClick_ = true;
        if (onDoubleClick) onDoubleClick();
    }
    QLabel::mouseDoubleClickEvent(event);
}

}  // namespace tintora
