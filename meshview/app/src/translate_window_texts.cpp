/*
 * Translates the texts of a window and its child widgets in place: each text is read, passed
 * through the service's translator and written back. TextOf and SetTextOf must test the widget
 * kinds alike, or a text would return to another property.
 */
#include "meshview/app/translate_window_texts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace meshview {

namespace {

std::wstring TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdWString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdWString();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title().toStdWString();
    return w->windowTitle().toStdWString();
}

void SetTextOf(QWidget* w, const std::wstring& text) {
    QString value = QString::fromStdWString(text);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(value);
    else
        w->setWindowTitle(value);
}

// Cuts the text to 1023 characters even when translation is off, so a label of 2000 characters is
// shortened either way.
void TranslateOne(stTranslationService& service, QWidget* w) {
    std::wstring text = TextOf(w).substr(0, 1023);
    if (service.enabled && service.translator) text = service.translator->Translate(text);
    SetTextOf(w, text);
}

}  // namespace

// The search covers nested children too, so widgets created later need another call.
void TranslateWindowTexts(stTranslationService* service, QWidget* window) {
    if (!service || !window) return;
    TranslateOne(*service, window);
    for (QWidget* child : window->findChildren<QWidget*>())
        TranslateOne(*service, child);
}

}  // namespace meshview
