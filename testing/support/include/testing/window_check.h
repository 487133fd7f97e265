#pragma once
// A window as a person sees it on the screen: the texts it cuts short in the fonts of this
// desktop, the pictures that show as one flat colour, and a PNG of it in the artefact folder, so
// that all windows can be looked at in one place. Header-only, for GUI test programs that link
// Qt Widgets.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/artefacts.h"

namespace testing_support {

namespace window_check_detail {

inline int textWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : QString(text).remove('&').split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline std::string describe(const QWidget* widget, const QString& text, int needed, int room) {
    return widget->metaObject()->className() + std::string(" ") +
           widget->objectName().toStdString() + " \"" + text.toStdString() + "\" needs " +
           std::to_string(needed) + " px, has " + std::to_string(room);
}

// Whether a widget is seen in that window: shown, not in another (secondary) window it owns.
inline bool seen(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && widget->isVisible() && widget->width() > 0 &&
           widget->height() > 0;
}

}  // namespace window_check_detail

// The labels, buttons, check boxes, radio buttons and combo box entries of the window whose
// texts are wider than the room they have, one line each ("QCheckBox CBIgnore "..." needs 290 px,
// has 250"); empty when every text shows whole. Word-wrapped and rich-text labels are left out:
// they break their lines themselves.
inline std::vector<std::string> clippedTexts(const QWidget* window) {
    using namespace window_check_detail;
    std::vector<std::string> clipped;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (!seen(widget, window)) continue;
        const QFontMetrics metrics(widget->font());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->wordWrap() || label->text().isEmpty() ||
                Qt::mightBeRichText(label->text()) || label->textFormat() == Qt::RichText)
                continue;
            const int needed = textWidth(metrics, label->text());
            const int room = label->contentsRect().width() - 2 * label->margin();
            if (needed > room) clipped.push_back(describe(label, label->text(), needed, room));
        } else if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
            if (check->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            const QRect contents =
                check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
            const int needed = textWidth(metrics, check->text());
            if (needed > contents.width())
                clipped.push_back(describe(check, check->text(), needed, contents.width()));
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) {
            if (radio->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            const QRect contents =
                radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            const int needed = textWidth(metrics, radio->text());
            if (needed > contents.width())
                clipped.push_back(describe(radio, radio->text(), needed, contents.width()));
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            if (button->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            int needed = textWidth(metrics, button->text());
            if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
            if (needed > contents.width())
                clipped.push_back(describe(button, button->text(), needed, contents.width()));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            // Every entry as the drop-down list shows it.
            const int room = std::max(combo->width(), combo->view() ? combo->view()->width() : 0) -
                             2 * combo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 8;
            for (int i = 0; i < combo->count(); ++i) {
                const int needed = textWidth(metrics, combo->itemText(i));
                if (needed > room) {
                    clipped.push_back(describe(combo, combo->itemText(i), needed, room));
                    break;
                }
            }
        }
    }
    return clipped;
}

// What the screen shows of a widget: its pixels as the X server has them, not as Qt would paint
// it afresh (a picture behind a native child window shows only on the screen).
inline QImage onScreen(const QWidget* widget) {
    const QRect at(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
}

// True when the widget shows one flat colour on the screen (a picture that is missing, or drawn
// as a box).
inline bool showsOneColour(const QWidget* widget) {
    const QImage shown = onScreen(widget);
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            colours.insert(shown.pixel(x, y));
    return colours.size() <= 1;
}

// Saves what the screen shows of the window, its frame left out, as "<name>.png" in the artefact
// folder; returns the file.
inline std::filesystem::path saveWindowPicture(const QWidget* window, const std::string& name) {
    const std::filesystem::path file = artefactFolder() / (name + ".png");
    onScreen(window).save(QString::fromStdString(file.string()), "PNG");
    return file;
}

// Every text of the window shows whole in this desktop's fonts, and its logo (where it has one) is
// a picture; a PNG of the window is left for a person to look at, named by its caption.
inline void expectShownWhole(const QWidget* window) {
    // Drawn and where Qt put it, before the screen is read.
    if (window->windowHandle()) QTest::qWaitForWindowExposed(window->windowHandle());
    QTest::qWait(100);
    for (const std::string& clipped : clippedTexts(window))
        ADD_FAILURE() << window->windowTitle().toStdString() << ": " << clipped;
    if (const auto* logo = window->findChild<QLabel*>("Logo"))
        EXPECT_FALSE(showsOneColour(logo))
            << window->windowTitle().toStdString() << ": the logo shows as a box";
    saveWindowPicture(window, "window-" + window->windowTitle().toStdString());
}

}  // namespace testing_support
