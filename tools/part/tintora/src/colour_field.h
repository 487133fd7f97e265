#pragma once
// A colour field of the picker: a small panel in a colour, with a caption in its font colour and
// a tool tip that may be switched off. The fields have a fixed size: a caption too long for its
// field is cut short with an ellipsis, and the field's tool tip then shows it whole (above the
// hint, if any).

#include <QLabel>
#include <functional>

#include "colour_text.h"
#include "palette_file.h"

namespace tintora {

// The desktop's system colours (index 0 to 30) from the application's palette.
Colour systemColour(int index);
// colourToRgb and ContrastFontColor with the desktop's system colours.
QColor drawnColour(Colour colour);
// The system's colour dialog, preset with `initial`; an invalid colour when it is cancelled.
QColor chooseColour(const QColor& initial, QWidget* owner, const QString& title = {});
Colour contrastFontColour(Colour colour);

class ColorField : public QLabel {
public:
    ColorField(const QString& name, QWidget* parent);

    Colour colour() const { return colour_; }
    Colour fontColour() const { return fontColour_; }
    QString hint() const { return hint_; }
    bool hintShown() const { return hintShown_; }

    void setColour(Colour colour);
    void setFontColour(Colour colour);
    void setHint(const QString& hint, bool shown);
    // As a palette line fills it: colour, caption, hint (shown when not empty), contrast font.
    void showField(const CustomField& field);
    CustomField field() const;
    // White, without caption or tool tip.
    void reset();
    // Whether the caption is wider than the field shows.
    bool captionCut() const;

    std::function<void()> onClick;        // left button released over the field
    std::function<void()> onPress;        // any button pressed on it
    std::function<void()> onDoubleClick;  // left double click

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintColours();

    Colour colour_ = kWhite;
    Colour fontColour_ = kBlack;
    QString hint_;
    bool hintShown_ = false;
    bool afterDoubleClick_ = false;
};

}  // namespace tintora
