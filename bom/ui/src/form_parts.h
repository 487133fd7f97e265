#pragma once
// Small pieces the forms of Strukton share.

#include <QColor>
#include <QString>
#include <string>
#include <string_view>

#include "colorbutton/colorbutton.h"

namespace strukton {

inline QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A header text as its file holds it, without its line ends.
inline std::string withoutLineEnds(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// A button of the small windows: at least 90 x 26, wider where its caption needs it in this
// desktop's fonts; a layout never squeezes it below that (a fixed minimum size would let it).
class FormButton : public TColorButton {
public:
    using TColorButton::TColorButton;
    QSize sizeHint() const override { return TColorButton::sizeHint().expandedTo(QSize(90, 26)); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A button of the small windows: light grey face, sized for its caption.
inline TColorButton* colorButton(const QString& caption, QWidget* parent) {
    auto* button = new FormButton(parent);
    button->setText(caption);
    button->setColor(QColor(240, 240, 240));
    button->resize(button->sizeHint());
    return button;
}

}  // namespace strukton
