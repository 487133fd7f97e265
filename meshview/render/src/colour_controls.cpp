/*
 * Paints colour swatches in Qt widgets: a button filled with one colour, and a list whose rows
 * show a swatch beside their text. Each row's colour lives in a record under the item's user role.
 * The setters take a copy of that record, change one field and store it whole again, and painting
 * reads it back through the model index. Colours are numbers with red in the lowest byte.
 */
#include "meshview/render/colour_controls.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace meshview {

namespace {

constexpr int kRecordRole = Qt::UserRole;

// The byte order is the reverse of QRgb: 0x0000FF is pure red here. Bits above the 24 colour bits
// are dropped.
QColor FromColorNumber(uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

uint32_t ToColorNumber(const QColor& colour) {
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

}  // namespace

void CColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    EraseWithColor(painter);
}

void CColorButton::EraseWithColor(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(red, green, blue));
    // An outlined rectangle covers one pixel more than its size to the right and below, so it is
    // shrunk by one to keep the border inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

CListBoxColorPickerST::CListBoxColorPickerST(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new cDelegate(this));
    // With uniform sizes the view can measure one row and use that height for the others.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int CListBoxColorPickerST::AddColorItem(const QString& text, uint32_t colour) {
    // Constructing the item with the list as its parent already inserts it, so no addItem follows.
    auto* entry = new QListWidgetItem(text, this);
    entry->setData(kRecordRole, QVariant::fromValue(stColorItemRecord{0, 0, colour}));
    return row(entry);
}

// Gives a copy, so a change takes effect only once it is stored with setData. Both an index out of
// range and an item without a record give nullopt.
std::optional<stColorItemRecord> CListBoxColorPickerST::ItemRecord(int index) const {
    const QListWidgetItem* entry = item(index);
    if (!entry) return std::nullopt;
    const QVariant data = entry->data(kRecordRole);
    if (!data.canConvert<stColorItemRecord>()) return std::nullopt;
    return data.value<stColorItemRecord>();
}

bool CListBoxColorPickerST::SetItemSettingId(int index, int32_t settingId) {
    std::optional<stColorItemRecord> record = ItemRecord(index);
    if (!record) return false;
    record->settingId = settingId;
    item(index)->setData(kRecordRole, QVariant::fromValue(*record));
    return true;
}

// Returns 0 when the colour was stored, and -1 both for a missing item and for a colour that is
// already set. An item without a record gets a fresh one.
int CListBoxColorPickerST::SetItemColor(int index, uint32_t colour) {
    QListWidgetItem* entry = item(index);
    if (!entry) return -1;
    std::optional<stColorItemRecord> record = ItemRecord(index);
    if (record && record->colour == colour) return -1;
    if (!record) record = stColorItemRecord{};
    record->colour = colour;
    // Stored quietly: the whole list is repainted once below.
    const bool quiet = model()->blockSignals(true);
    entry->setData(kRecordRole, QVariant::fromValue(*record));
    // Puts back the earlier state instead of false, so a block set by the caller stays in force.
    model()->blockSignals(quiet);
    viewport()->update();
    return 0;
}

void CListBoxColorPickerST::DrawColorItem(QPainter& painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const QRect r = option.rect;
    const int h = r.height();
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    QColor background = palette.color(QPalette::Active, QPalette::Base);
    if (selected) {
        // Inverts the three channels, so black text turns white on the highlight; the mask clears
        // the unused top byte.
        text = FromColorNumber(~ToColorNumber(text) & 0xFFFFFF);
        background = palette.color(QPalette::Active, QPalette::Highlight);
    }
    painter.save();
    painter.fillRect(r, background);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // The qualified call copies just the shared base fields, such as rectangle, state and
        // palette, into the other option type.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = background;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    if (index.isValid()) {
        // The swatch column is a third wider than the row is high: a row 18 high at left 0 puts
        // the column's edge at 24 and the text at 26.
        const int swatchRight = 4 * h / 3;
        const QPoint textOrigin(r.left() + swatchRight + 2, r.top() + 2);
        // The item shrunk by 2 on every side, its right edge (exclusive) at 4h/3.
        const QRect swatch(QPoint(r.left() + 2, r.top() + 2),
                           QPoint(swatchRight - 1, r.bottom() - 2));
        // Items without a record show white.
        QColor swatchColour = FromColorNumber(0xFFFFFFFF);
        const QVariant data = index.data(kRecordRole);
        if (data.canConvert<stColorItemRecord>())
            swatchColour = FromColorNumber(data.value<stColorItemRecord>().colour);
        // A disabled row shows text and swatch in the same grey of the palette, which also
        // replaces the inverted colour of a selected row.
        if (!(index.flags() & Qt::ItemIsEnabled)) {
            text = palette.color(QPalette::Disabled, QPalette::WindowText);
            swatchColour = text;
        }
        painter.setPen(text);
        painter.setFont(option.font);
        painter.drawText(QRect(textOrigin, r.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                         index.data(Qt::DisplayRole).toString());
        painter.fillRect(swatch, swatchColour);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

}  // namespace meshview
