/*
 * Checks on a live widget tree that a translation run rewrites the window's title and its
 * children's texts, with upper-casing as a translation that is easy to recognise.
 */
#include "meshview/app/translate_window_texts.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace meshview;

QApplication& App();

namespace {
struct Upper : ITranslator {
    std::wstring Translate(const std::wstring& text) override {
        return QString::fromStdWString(text).toUpper().toStdWString();
    }
};
}  // namespace

TEST(TranslateWindowTexts, TranslatesTheWindowAndAllItsChildren) {
    // Qt needs the application object before the first widget.
    App();
    QWidget window;
    window.setWindowTitle("Settings");
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("Language");
    auto* button = new QPushButton("Cancel");
    // The layout makes the label a child of the window, which then also deletes it.
    layout->addWidget(label);
    layout->addWidget(button);
    // Without a service the texts stay as they were.
    TranslateWindowTexts(nullptr, &window);
    EXPECT_EQ(label->text(), "Language");
    Upper upper;
    stTranslationService service{true, &upper};
    TranslateWindowTexts(&service, &window);
    EXPECT_EQ(window.windowTitle(), "SETTINGS");
    EXPECT_EQ(label->text(), "LANGUAGE");
    EXPECT_EQ(button->text(), "CANCEL");
}
