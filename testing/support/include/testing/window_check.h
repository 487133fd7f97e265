#pragma once
// A window as a person sees it on the screen: the texts it cuts short in the fonts of this
// desktop (in width or in height, in labels, buttons, boxes, group titles, entry fields, tabs and
// the headers and last columns of lists and tables), the pictures that show as one flat colour or
// with the magenta of a transparent colour left in them, its title bar off the free part of the
// screen, and a PNG of it in the artefact folder, so that all windows can be looked at in one
// place. Header-only, for GUI test programs (which link Qt Widgets and the desktop layer).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QStyleOptionTab>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/desktop.h"
#include "platform/screens.h"
#include "testing/artefacts.h"
#include "testing/forms.h"
#include "testing/wait.h"

namespace testing_support {

namespace window_check_detail {

inline int textWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : QString(text).remove('&').split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The height the lines of a text take.
inline int textHeight(const QFontMetrics& metrics, const QString& text) {
    const int lines = int(text.count('\n')) + 1;
    return metrics.height() + (lines - 1) * metrics.lineSpacing();
}

// The widget named by its class and object name, or by its parent's where it has none (the
// entry field of a combo or spin box, the header of a table).
inline std::string name(const QWidget* widget) {
    std::string named = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) return named + " " + widget->objectName().toStdString();
    if (const QWidget* parent = widget->parentWidget()) {
        if (!parent->objectName().isEmpty())
            return named + " of " + parent->metaObject()->className() + " " +
                   parent->objectName().toStdString();
        if (parent->parentWidget() && !parent->parentWidget()->objectName().isEmpty())
            return named + " in " + parent->parentWidget()->metaObject()->className() + " " +
                   parent->parentWidget()->objectName().toStdString();
    }
    return named;
}

inline std::string describe(const QWidget* widget, const QString& text, int needed, int room,
                            const char* what = "") {
    return name(widget) + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) +
           " px" + what + ", has " + std::to_string(room);
}

// A text that shows whole in width and in height in a room of that size.
inline void checkText(std::vector<std::string>& clipped, const QWidget* widget,
                      const QFontMetrics& metrics, const QString& text, int neededWidth,
                      const QSize& room) {
    if (neededWidth > room.width())
        clipped.push_back(describe(widget, text, neededWidth, room.width()));
    const int neededHeight = textHeight(metrics, text);
    if (neededHeight > room.height())
        clipped.push_back(describe(widget, text, neededHeight, room.height(), " in height"));
}

// The room a line edit gives its text, as QLineEdit::paintEvent lays it out: the style's contents
// rectangle less the text margins, the widgets at its sides (clear buttons, action icons) and the
// two pixels of margin the field keeps at either side.
inline int lineEditRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly()) option.state |= QStyle::State_ReadOnly;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    room = room.marginsRemoved(edit->textMargins());
    for (const QWidget* side : edit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!side->isVisible()) continue;
        if (side->geometry().center().x() < edit->width() / 2)
            room.setLeft(std::max(room.left(), side->geometry().right() + 1));
        else
            room.setRight(std::min(room.right(), side->geometry().left() - 1));
    }
    return room.width() - 2 * 2;
}

// Whether the user can scroll the view sideways to what its right edge cuts.
inline bool scrollsSideways(const QAbstractScrollArea* view) {
    return view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
           view->horizontalScrollBar() && view->horizontalScrollBar()->maximum() > 0;
}

// The entries of a combo box that its drop-down list cuts: a list that the style does not widen
// to its entries is as wide as the box, or as its least width, or as it shows now; an entry has
// that width less the list's frame, its scroll bar and the margins an item view keeps.
inline void checkDropDown(std::vector<std::string>& clipped, const QComboBox* combo) {
    const QAbstractItemView* view = combo->view();
    if (!view || combo->count() == 0) return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    QStyle* style = combo->style();
    if (style->styleHint(QStyle::SH_ComboBox_Popup, &option, combo)) return;  // as wide as needed
    int width = std::max(
        combo->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, combo),
        view->minimumWidth());
    if (view->isVisible()) width = std::max(width, view->width());
    int room = width - 2 * view->frameWidth() -
               2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    if (combo->count() > combo->maxVisibleItems())
        room -= view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const QFontMetrics metrics(view->font());
    for (int i = 0; i < combo->count(); ++i) {
        int needed = textWidth(metrics, combo->itemText(i));
        if (!combo->itemIcon(i).isNull()) needed += combo->iconSize().width() + 4;
        if (needed > room) {
            clipped.push_back(describe(combo, combo->itemText(i), needed, room) +
                              " in the drop-down list");
            return;
        }
    }
}

// The header sections of a list or table whose texts are cut: a section narrower than its text,
// and the last section where the view's right edge cuts it and there is nothing to scroll to.
inline void checkHeader(std::vector<std::string>& clipped, const QHeaderView* header) {
    const QAbstractItemModel* model = header->model();
    if (!model) return;
    const bool horizontal = header->orientation() == Qt::Horizontal;
    const auto* view = qobject_cast<const QAbstractScrollArea*>(header->parentWidget());
    int last = -1;
    for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            last = header->logicalIndex(visual);
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical)) continue;
        const QString text =
            model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        QFont font = header->font();
        const QVariant fontRole = model->headerData(logical, header->orientation(), Qt::FontRole);
        if (fontRole.canConvert<QFont>()) font = fontRole.value<QFont>();
        const QFontMetrics metrics(font);
        // The section as the view shows it: the last one cut by the view's right edge when there
        // is nothing to scroll to.
        int size = horizontal ? header->sectionSize(logical) : header->width();
        const bool lastColumn = horizontal && logical == last;
        if (lastColumn && !(view && scrollsSideways(view)))
            size = std::min(size,
                            header->viewport()->width() - header->sectionViewportPosition(logical));
        // The text's room in it, as QHeaderView::paintSection elides the text to: the style's
        // label rectangle (margins, padding of a style sheet, the sort arrow).
        QStyleOptionHeader option;
        option.initFrom(header);
        option.state |= horizontal ? QStyle::State_Horizontal : QStyle::State_None;
        option.orientation = header->orientation();
        option.section = logical;
        option.text = text;
        option.fontMetrics = metrics;
        option.rect = horizontal ? QRect(0, 0, size, header->height())
                                 : QRect(0, 0, size, header->sectionSize(logical));
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder
                                       ? QStyleOptionHeader::SortDown
                                       : QStyleOptionHeader::SortUp;
        const QRect label =
            header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        int needed = textWidth(metrics, text);
        const QVariant icon = model->headerData(logical, header->orientation(), Qt::DecorationRole);
        if (icon.isValid() && !icon.isNull())
            needed += header->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header) + 2;
        if (needed > label.width())
            clipped.push_back(describe(header, text, needed, label.width()) +
                              (lastColumn ? " (last column)" : ""));
    }
}

// The entries of a list (QListWidget, a combo box's drop-down list) that are wider than the list
// where it cannot scroll sideways; not those the program shortened itself or shows whole in a
// tool tip.
inline void checkListEntries(std::vector<std::string>& clipped, const QListView* list) {
    const QAbstractItemModel* model = list->model();
    if (!model || list->viewMode() != QListView::ListMode || list->isWrapping()) return;
    if (scrollsSideways(list)) return;
    const int room = list->viewport()->width();
    const QFontMetrics metrics(list->font());
    const int margins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        if (list->isRowHidden(row)) continue;
        const QModelIndex index = model->index(row, list->modelColumn(), list->rootIndex());
        const QString text = model->data(index, Qt::DisplayRole).toString();
        // Shortened by the program, or shown whole in its tool tip.
        if (text.endsWith("...") || text.endsWith(QChar(0x2026)) ||
            (!text.isEmpty() && model->data(index, Qt::ToolTipRole).toString().contains(text)))
            continue;
        int needed = textWidth(metrics, text) + margins;
        const QVariant icon = model->data(index, Qt::DecorationRole);
        if (icon.isValid() && !icon.isNull()) needed += list->iconSize().width() + 4;
        if (needed > room) {
            clipped.push_back(describe(list, text, needed, room));
            return;
        }
    }
}

// Reads the protected option builders of a view and of Qt's item delegate, to lay out a cell as
// the view paints it.
struct ViewOptionReader : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};
struct DelegateOptionReader : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// The size a cell's picture takes on the screen, in the view's pixels; empty for an icon, which
// the view scales to its icon size.
inline QSize pictureSize(const QVariant& decoration) {
    if (decoration.canConvert<QImage>() && decoration.typeId() == QMetaType::QImage) {
        const QImage image = decoration.value<QImage>();
        return image.deviceIndependentSize().toSize();
    }
    if (decoration.typeId() == QMetaType::QPixmap) {
        const QPixmap pixmap = decoration.value<QPixmap>();
        return pixmap.deviceIndependentSize().toSize();
    }
    return {};
}

// The cells of a table or tree view that cut their text or picture, in the rows the view shows
// and in every column: a text wider or higher than the room Qt's item delegate gives it (where it
// elides it: "05.03.2024 ..."), a picture larger than its cell, a cell that the view's right edge
// cuts where it cannot scroll sideways. Cells whose text the program shortened itself (ending in
// "..." or "…") or shows whole in a tool tip are left out, and so are the texts of cells that a
// delegate of the program's own paints (it may draw them as it likes); columns of no width are
// hidden on purpose. One line per column at most.
inline void checkCells(std::vector<std::string>& clipped, const QAbstractItemView* view,
                       const QHeaderView* header) {
    const QAbstractItemModel* model = view->model();
    if (!model || !header) return;
    const QWidget* viewport = view->viewport();
    const bool sideways = scrollsSideways(view);
    // A point in a column that shows, to find the rows by.
    int probe = -1;
    for (int visual = 0; visual < header->count() && probe < 0; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) continue;
        const int at = header->sectionViewportPosition(logical);
        if (at + header->sectionSize(logical) > 0 && at < viewport->width()) probe = logical;
    }
    if (probe < 0) return;
    const int probeX = std::max(0, header->sectionViewportPosition(probe));
    std::vector<QModelIndex> rows;
    for (int y = 0; y < viewport->height() && rows.size() < 200;) {
        const QModelIndex index = view->indexAt(QPoint(probeX, y));
        if (!index.isValid()) break;
        rows.push_back(index);
        const QRect rect = view->visualRect(index);
        y = std::max(y + 1, rect.bottom() + 1);
    }
    const int textMargin =
        view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) continue;
        for (const QModelIndex& row : rows) {
            const QModelIndex cell = row.sibling(row.row(), logical);
            if (!cell.isValid()) continue;
            // Without the grid lines of a table.
            QRect rect = view->visualRect(cell);
            if (rect.isEmpty()) continue;
            const bool cutByEdge = !sideways && rect.right() >= viewport->width();
            if (cutByEdge) rect.setRight(viewport->width() - 1);
            const QAbstractItemDelegate* delegate = view->itemDelegateForIndex(cell);
            const QSize picture = pictureSize(model->data(cell, Qt::DecorationRole));
            if (!picture.isEmpty() &&
                (picture.width() > rect.width() || picture.height() > rect.height())) {
                clipped.push_back(name(view) + " row " + std::to_string(cell.row()) + " column " +
                                  std::to_string(logical) + ": its picture needs " +
                                  std::to_string(picture.width()) + " x " +
                                  std::to_string(picture.height()) + " px, has " +
                                  std::to_string(std::max(0, rect.width())) + " x " +
                                  std::to_string(rect.height()));
                break;
            }
            // Qt's own delegate, not one of the program's (which need not declare a class of
            // its own to Qt's meta objects).
            if (!delegate || typeid(*delegate) != typeid(QStyledItemDelegate)) continue;
            QStyleOptionViewItem option;
            (view->*(&ViewOptionReader::initViewItemOption))(&option);
            option.rect = rect;
            (static_cast<const QStyledItemDelegate*>(delegate)
                 ->*(&DelegateOptionReader::initStyleOption))(&option, cell);
            const QString text = option.text;
            if (text.isEmpty() || text.endsWith("...") || text.endsWith(QChar(0x2026))) continue;
            if (model->data(cell, Qt::ToolTipRole).toString().contains(text)) continue;
            const QRect textRect =
                view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
            const QFontMetrics metrics(option.font);
            const int room = rect.width() > 0 ? textRect.width() - 2 * textMargin : 0;
            int needed = textWidth(metrics, text);
            int neededHeight = textHeight(metrics, text);
            if (option.features & QStyleOptionViewItem::WrapText && room > 0) {
                // Wrapped at its spaces: only a word wider than the cell, or more lines than
                // the cell is high, cut it.
                const QRect wrapped =
                    metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, text);
                needed = wrapped.width();
                neededHeight = wrapped.height();
            }
            const std::string where = " row " + std::to_string(cell.row()) + " column " +
                                      std::to_string(logical) +
                                      (cutByEdge ? " (cut by the list's edge)" : "");
            if (needed > room) {
                clipped.push_back(describe(view, text, needed, std::max(0, room)) + where);
                break;
            }
            if (neededHeight > textRect.height()) {
                clipped.push_back(
                    describe(view, text, neededHeight, textRect.height(), " in height") + where);
                break;
            }
        }
    }
}

// Whether a widget is seen in that window: shown, not in another (secondary) window it owns.
inline bool seen(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && widget->isVisible() && widget->width() > 0 &&
           widget->height() > 0;
}

}  // namespace window_check_detail

// The texts of the window that do not show whole in the room they have, one line each
// ("QCheckBox CBIgnore "..." needs 290 px, has 250"; "... needs 17 px in height, has 13"): labels,
// buttons, check boxes and radio buttons cut in width or height, combo box entries wider than the
// drop-down list, group box titles wider than their box, entry fields (also read-only ones that
// show a value) whose text is wider than the field, tab texts, and the header sections and last
// columns of lists and tables narrower than their header text, and the cells of tables and trees
// that cut their texts or pictures (in the rows shown, every column). Empty when every text shows
// whole.
// Word-wrapped and rich-text labels are left out: they break their lines themselves; so are
// labels with the property "elidesToToolTip" set, which show a cut text whole in a tool tip.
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
            // A label of a fixed size that cuts its text short on purpose shows it whole in its
            // tool tip; the test of that label checks the tool tip.
            if (label->property("elidesToToolTip").toBool()) continue;
            const QSize room =
                label->contentsRect().size() - QSize(2 * label->margin(), 2 * label->margin());
            checkText(clipped, label, metrics, label->text(), textWidth(metrics, label->text()),
                      room);
        } else if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
            if (check->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            const QRect contents =
                check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
            checkText(clipped, check, metrics, check->text(), textWidth(metrics, check->text()),
                      contents.size());
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) {
            if (radio->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            const QRect contents =
                radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            checkText(clipped, radio, metrics, radio->text(), textWidth(metrics, radio->text()),
                      contents.size());
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            if (button->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            int needed = textWidth(metrics, button->text());
            if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
            // The text is drawn across the contents' margin up to the button's outline.
            checkText(clipped, button, metrics, button->text(), needed,
                      QSize(contents.width(), button->height() - 2));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            checkDropDown(clipped, combo);
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            if (box->title().isEmpty()) continue;
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.lineWidth = 1;
            option.midLineWidth = 0;
            option.textAlignment = box->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
            if (box->isFlat()) option.features |= QStyleOptionFrame::Flat;
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, box);
            const int left = std::max(0, title.left());
            checkText(clipped, box, metrics, box->title(), textWidth(metrics, box->title()),
                      QSize(box->width() - left, std::max(title.height(), 0)));
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            const QString text = edit->displayText();
            if (text.isEmpty()) continue;
            const int needed = metrics.horizontalAdvance(text) + 1;
            const int room = lineEditRoom(edit);
            if (needed > room) clipped.push_back(describe(edit, text, needed, room));
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i) || tabs->tabText(i).isEmpty()) continue;
                QStyleOptionTab option;
                option.initFrom(tabs);
                option.rect = tabs->tabRect(i);
                option.text = tabs->tabText(i);
                option.shape = tabs->shape();
                option.icon = tabs->tabIcon(i);
                option.iconSize = tabs->iconSize();
                option.documentMode = tabs->documentMode();
                if (const QWidget* left = tabs->tabButton(i, QTabBar::LeftSide))
                    option.leftButtonSize = left->size();
                if (const QWidget* right = tabs->tabButton(i, QTabBar::RightSide))
                    option.rightButtonSize = right->size();
                const QRect text =
                    tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
                const bool vertical = option.shape == QTabBar::RoundedWest ||
                                      option.shape == QTabBar::RoundedEast ||
                                      option.shape == QTabBar::TriangularWest ||
                                      option.shape == QTabBar::TriangularEast;
                const QRect shown = text.intersected(tabs->rect());
                const QSize room = vertical ? shown.size().transposed() : shown.size();
                checkText(clipped, tabs, metrics, tabs->tabText(i),
                          textWidth(metrics, tabs->tabText(i)), room);
            }
        } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            checkHeader(clipped, header);
        } else if (const auto* list = qobject_cast<const QListView*>(widget)) {
            checkListEntries(clipped, list);
        } else if (const auto* table = qobject_cast<const QTableView*>(widget)) {
            checkCells(clipped, table, table->horizontalHeader());
        } else if (const auto* tree = qobject_cast<const QTreeView*>(widget)) {
            checkCells(clipped, tree, tree->header());
        }
    }
    return clipped;
}

namespace window_check_detail {

// A control named for a person who looks for it in the window: its name, and its text where it
// has no name of its own.
inline std::string control(const QWidget* widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) text = box->title();
    if (!widget->objectName().isEmpty() || text.isEmpty()) return name(widget);
    return name(widget) + " \"" + text.toStdString() + "\"";
}

// A widget the user sees as a thing of its own (a label, a picture, a button, a box, a field, a
// list, a widget of the program's own), not a plain container or a part of a Qt control.
inline bool isControl(const QWidget* widget) {
    static const QSet<QString> containers = {"QWidget",     "QFrame",          "QStackedWidget",
                                             "QScrollBar",  "QFocusFrame",     "QSizeGrip",
                                             "QRubberBand", "QSplitterHandle", "QMenu",
                                             "QStatusBar",  "QToolBar",        "QDockWidget"};
    return !widget->isWindow() && !containers.contains(widget->metaObject()->className());
}

// Whether a widget lays out children of its own, which then may lie over each other as Qt draws
// them (the headers and viewport of a list, the tab bar over the pages' frame, the field of a
// combo or spin box).
inline bool isQtCompound(const QWidget* widget) {
    return qobject_cast<const QAbstractScrollArea*>(widget) || widget->inherits("QTabWidget") ||
           qobject_cast<const QComboBox*>(widget) || widget->inherits("QAbstractSpinBox") ||
           qobject_cast<const QAbstractButton*>(widget) || widget->inherits("QToolBar") ||
           widget->inherits("QMainWindow") || widget->inherits("QDockWidget") ||
           widget->inherits("QStatusBar");
}

}  // namespace window_check_detail

// The controls of the window that lie over one another: two visible controls with the same
// parent whose rectangles overlap by more than a shared border line (pictures included), one line
// each ("QRadioButton RBXY overlaps QLabel ImageXY by 13 x 6 px"); empty when nothing overlaps.
inline std::vector<std::string> overlappingControls(const QWidget* window) {
    using namespace window_check_detail;
    std::vector<std::string> overlaps;
    std::vector<const QWidget*> parents = {window};
    for (const QWidget* widget : window->findChildren<QWidget*>())
        if (seen(widget, window) && !isQtCompound(widget)) parents.push_back(widget);
    for (const QWidget* parent : parents) {
        std::vector<const QWidget*> controls;
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (seen(child, window) && isControl(child)) controls.push_back(child);
        for (size_t a = 0; a < controls.size(); ++a)
            for (size_t b = a + 1; b < controls.size(); ++b) {
                const QRect common = controls[a]->geometry() & controls[b]->geometry();
                // Framed controls that share their border line overlap by that line only.
                if (common.width() <= 1 || common.height() <= 1) continue;
                overlaps.push_back(control(controls[a]) + " overlaps " + control(controls[b]) +
                                   " by " + std::to_string(common.width()) + " x " +
                                   std::to_string(common.height()) + " px");
            }
    }
    return overlaps;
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

namespace window_check_detail {

// A colour a person takes for the magenta that pictures use as their transparent colour: the
// colour itself and the shades next to it that a picture's edge or shadow leaves when it was
// drawn on it.
inline bool nearMagenta(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return r >= 0xC0 && b >= 0xC0 && g <= 0x50 && std::abs(r - b) <= 0x40;
}

// Whether a widget shows colours chosen by the user (a palette, a colour swatch), where magenta
// is a colour like any other.
inline bool showsAnyColour(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property("showsAnyColour").toBool()) return true;
    return false;
}

}  // namespace window_check_detail

// The places of the window where its picture on the screen (`shown`, as onScreen gives it) holds
// a near-magenta pixel, one line each for the controls that show them ("QPushButton CopyBtn shows
// 28 near-magenta pixels, the first at 10,4"); empty when none does. Widgets with the property
// "showsAnyColour" (palettes, colour swatches) are left out.
inline std::vector<std::string> magentaPixels(const QWidget* window, const QImage& shown) {
    using namespace window_check_detail;
    std::map<const QWidget*, std::pair<int, QPoint>> found;
    const double ratio = shown.width() > 0 && window->width() > 0
                             ? double(shown.width()) / double(window->width())
                             : 1.0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (!nearMagenta(shown.pixel(x, y))) continue;
            const QPoint at(int(x / ratio), int(y / ratio));
            const QWidget* under = window->childAt(at);
            if (!under) under = window;
            if (showsAnyColour(under)) continue;
            auto& [count, first] = found[under];
            if (count++ == 0) first = under->mapFrom(window, at);
        }
    std::vector<std::string> lines;
    for (const auto& [widget, where] : found)
        lines.push_back(control(widget) + " shows " + std::to_string(where.first) +
                        " near-magenta pixels, the first at " + std::to_string(where.second.x()) +
                        "," + std::to_string(where.second.y()));
    return lines;
}

// Under a window manager: what is wrong with the place of the window's title bar, as the X
// server has it, in the free part of the monitor it stands on (the work area on the primary
// monitor); empty when nothing is. The title bar lies inside it; a window that fits into it lies
// there whole, frame included; one that is larger has its top left corner inside, and is no
// larger than its controls need where they fit (as its layout arranges them). A window
// without a frame (a bar, a splash picture) is taken as its own title bar. Waits a few seconds
// for the window manager to frame and place the window, as the program may move it once it knows
// its frame.
inline std::string titleBarOffTheScreen(const QWidget* window) {
    namespace desktop = platform::desktop;
    if (!window->windowHandle() || !desktop::windowManagerRunning()) return {};
    const auto handle = desktop::WindowHandle(window->windowHandle()->winId());
    const bool frameless = window->windowFlags().testFlag(Qt::FramelessWindowHint) ||
                           window->windowType() == Qt::Popup ||
                           window->windowType() == Qt::ToolTip ||
                           window->windowType() == Qt::SplashScreen;
    std::string wrong = "the window manager shows no frame";
    const auto describe = [](const desktop::Rect& r) {
        return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
               std::to_string(r.left) + "+" + std::to_string(r.top);
    };
    const auto placed = [&] {
        const auto frame = desktop::frameRect(handle);
        const auto client = desktop::windowRect(handle);
        if (!frame || !client || (!frameless && frame->top >= client->top)) return false;
        const desktop::Point centre{frame->left + frame->width / 2, frame->top + frame->height / 2};
        const desktop::Rect monitor = desktop::monitorAt(centre);
        const desktop::Rect area =
            monitor == desktop::primaryScreen() ? desktop::workArea() : monitor;
        const int titleBottom = frameless ? frame->top + std::min(frame->height, 20) : client->top;
        const bool fitsAcross = frame->width <= area.width;
        const bool fitsDown = frame->height <= area.height;
        const bool inside = frame->left >= area.left && frame->top >= area.top &&
                            titleBottom <= area.bottom() && frame->left < area.right() &&
                            (!fitsAcross || frame->right() <= area.right()) &&
                            (!fitsDown || frame->bottom() <= area.bottom());
        // A window larger than the free part whose controls would fit into it, as its layout
        // arranges them at the least: it hides controls that it could show.
        const QSize needs = window->layout() ? window->layout()->totalMinimumSize() : QSize();
        const qreal ratio = window->devicePixelRatioF();
        const auto couldFit = [&](int need, int frameExtra, int room) {
            return need > 0 && int(std::ceil(need * ratio)) + frameExtra <= room;
        };
        const bool tooLarge =
            (!fitsAcross && couldFit(needs.width(), frame->width - client->width, area.width)) ||
            (!fitsDown && couldFit(needs.height(), frame->height - client->height, area.height));
        wrong = !inside ? "the window " + describe(*frame) + " (client " + describe(*client) +
                              ") stands outside the free part of the screen " + describe(area)
                : tooLarge
                    ? "the window " + describe(*frame) +
                          " is larger than the free part of the screen " + describe(area) +
                          ", though its controls need only " + std::to_string(needs.width()) +
                          " x " + std::to_string(needs.height()) + " of its pixels"
                    : std::string();
        return wrong.empty();
    };
    waitUntil(placed, std::chrono::seconds(5));
    return wrong;
}

// Saves what the screen shows of the window, its frame left out, as "<name>.png" in the artefact
// folder; returns the file. A "/" of a caption becomes "-" in the file name, and a second window
// of the same name in one test program gets "-2", "-3", ... so that neither hides the other.
inline std::filesystem::path saveWindowPicture(const QImage& shown, const std::string& name) {
    std::string fileName = name;
    for (char& c : fileName)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '-';
    static std::map<std::string, int> saved;
    if (const int earlier = saved[fileName]++; earlier > 0)
        fileName += "-" + std::to_string(earlier + 1);
    const std::filesystem::path file = artefactFolder() / (fileName + ".png");
    shown.save(QString::fromStdString(file.string()), "PNG");
    return file;
}
inline std::filesystem::path saveWindowPicture(const QWidget* window, const std::string& name) {
    return saveWindowPicture(onScreen(window), name);
}

// Every text of the window shows whole in this desktop's fonts, no control lies over another, its
// logo (where it has one) is a picture, no picture shows the magenta of a transparent colour, and
// under a window manager its title bar stands in the free part of the screen; a PNG of the window
// is left for a person to look at, named by its caption, or by `name` (a popup has no caption).
inline void expectShownWhole(const QWidget* window, std::string name = {}) {
    if (name.empty()) name = window->windowTitle().toStdString();
    // Drawn and where Qt put it, before the screen is read.
    if (window->windowHandle() && !QTest::qWaitForWindowExposed(window->windowHandle()))
        ADD_FAILURE() << name << ": the window does not show";
    if (const std::string off = titleBarOffTheScreen(window); !off.empty())
        ADD_FAILURE() << name << ": " << off;
    QTest::qWait(100);
    for (const std::string& clipped : clippedTexts(window))
        ADD_FAILURE() << name << ": " << clipped;
    for (const std::string& overlap : overlappingControls(window))
        ADD_FAILURE() << name << ": " << overlap;
    // The window's own logo, not that of a hidden window it owns.
    for (const auto* logo : window->findChildren<QLabel*>("Logo")) {
        if (!window_check_detail::seen(logo, window)) continue;
        EXPECT_FALSE(showsOneColour(logo)) << name << ": the logo shows as a box";
    }
    const QImage shown = onScreen(window);
    for (const std::string& magenta : magentaPixels(window, shown))
        ADD_FAILURE() << name << ": " << magenta;
    saveWindowPicture(shown, "window-" + name);
}

// On the screens of the window walk (tessa_add_window_walk): true, with the rule in force that
// every program of the suite keeps its windows on the screen by (platform/screens.h), as the
// windows are made in the test program.
inline bool startWalk() {
    const char* setup = std::getenv("TESSA_SCREEN_SETUP");
    if (!setup || !*setup) return false;
    // The rule watches the application's windows: the application first, where the test
    // program makes it only with its first form.
    if (!qApp) testApplication();
    platform::desktop::keepWindowsOnScreen();
    lookAtEachMessage() = [](QWidget* box) { expectShownWhole(box); };
    return true;
}

}  // namespace testing_support

// The first line of a test of the window walk: elsewhere it skips itself, as the walk's screens
// run it.
#define TESSA_WALK_ONLY() \
    if (!testing_support::startWalk()) GTEST_SKIP() << "walked on the walk's screens only"
