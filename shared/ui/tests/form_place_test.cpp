#include "myfunctions/form_place.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "qt_app.h"

using namespace MyFunctions;

// A header placed by hand: a caption that needs more room than designed widens, the column right
// of it moves as a whole, a control of another band stays, and one that fits keeps its size.
TEST(PlaceForTexts, WidensToTheTextAndMovesWhatStandsRightOfIt) {
    testApplication();
    QWidget form;
    auto* picture = new QLabel(&form);  // as high as both rows: they make one band
    auto* title = new QLabel("A caption far wider than designed", &form);
    auto* value = new QLabel("v", &form);
    auto* dateCaption = new QLabel("Date", &form);
    auto* date = new QLabel("d", &form);
    auto* creatorCaption = new QLabel("By", &form);
    auto* creator = new QLabel("c", &form);
    auto* button = new QPushButton("Go", &form);
    auto* capped = new QLabel("A caption far wider than its maximum", &form);
    capped->setMaximumWidth(40);
    const int wide = title->sizeHint().width();
    ASSERT_GT(wide, 50);
    const int right = PlaceForTexts({{picture, QRect(8, 8, 24, 28)},
                                     {title, QRect(40, 6, 50, 22)},
                                     {value, QRect(90, 6, 200, 22)},
                                     {dateCaption, QRect(300, 8, 90, 16)},
                                     {date, QRect(400, 8, 90, 16)},
                                     {creatorCaption, QRect(300, 28, 90, 16)},
                                     {creator, QRect(400, 28, 90, 16)},
                                     {button, QRect(8, 56, 150, 30)},
                                     {capped, QRect(8, 100, 20, 16)}});
    const int growth = wide - 50;
    EXPECT_EQ(title->geometry(), QRect(40, 6, wide, 22));
    EXPECT_EQ(value->geometry(), QRect(90 + growth, 6, 200, 22));
    // Both rows of the column move alike, also the one below the widened caption's row.
    EXPECT_EQ(dateCaption->geometry(), QRect(300 + growth, 8, 90, 16));
    EXPECT_EQ(date->geometry(), QRect(400 + growth, 8, 90, 16));
    EXPECT_EQ(creatorCaption->geometry(), QRect(300 + growth, 28, 90, 16));
    EXPECT_EQ(creator->geometry(), QRect(400 + growth, 28, 90, 16));
    // Another band, and a text that fits its designed room.
    EXPECT_EQ(button->geometry(), QRect(8, 56, 150, 30));
    EXPECT_EQ(capped->geometry(), QRect(8, 100, 40, 16));
    EXPECT_EQ(right, 490 + growth);
}
