#pragma once
// Small helpers for the controls of Paperella's forms.

#include <QAbstractItemView>
#include <QColor>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace paperella {

// A label at its place, as wide as its text.
inline QLabel* placedLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The colour of a label's, a button's or a box's text while it is enabled: a disabled control
// keeps the look that says it does nothing.
inline void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(palette);
}

// Gives a list the width that shows its widest entry whole, at least `least`, at most the given
// share of the screen's width (a longer entry scrolls sideways).
inline void widenListToEntries(QAbstractItemView* list, int least, int screenShare) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() / screenShare : 800;
    const int entries = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                        list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(std::max(least, std::min(entries, most)));
}

}  // namespace paperella
