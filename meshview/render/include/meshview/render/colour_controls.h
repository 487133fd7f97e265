#pragma once
// The colour controls of the settings dialog: a list of colour settings, each with a swatch, and
// a large button that shows the chosen colour. Colours are Windows colour numbers (COLORREF: red
// in the low byte).

#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <cstdint>
#include <optional>

namespace meshview {

// A button whose whole face is its colour, framed by a one-pixel black line. The owner sets
// red, green and blue and repaints it.
class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr) : QPushButton(parent) {}

    int red = 0, green = 0, blue = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void EraseWithColor(QPainter& painter);
};

// What each list item carries: the colour setting it stands for and the colour it shows.
struct stColorItemRecord {
    int32_t settingId = 0;
    int32_t reserved = 0;
    uint32_t colour = 0;
};

class CListBoxColorPickerST : public QListWidget {
    Q_OBJECT
public:
    explicit CListBoxColorPickerST(QWidget* parent = nullptr);

    // The new item's index.
    int AddColorItem(const QString& text, uint32_t colour);
    // -1 for an index without an item and for the colour the item shows already (nothing is
    // repainted then); otherwise the colour is stored, the list repainted, and 0 returned.
    int SetItemColor(int index, uint32_t colour);
    std::optional<stColorItemRecord> ItemRecord(int index) const;
    // False for an index without a record.
    bool SetItemSettingId(int index, int32_t settingId);

    // Paints one item: background, focus frame, swatch and text.
    void DrawColorItem(QPainter& painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;

private:
    class cDelegate : public QStyledItemDelegate {
    public:
        explicit cDelegate(CListBoxColorPickerST* list) : QStyledItemDelegate(list), list_(list) {}
        void paint(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override {
            list_->DrawColorItem(*painter, option, index);
        }
        // The text starts 2 pixels down and needs the font's whole line below that, descenders
        // included; the swatch keeps 2 pixels free at the bottom as at the top.
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
            return {option.rect.width(), option.fontMetrics.height() + 4};
        }

    private:
        CListBoxColorPickerST* list_;
    };
};

}  // namespace meshview

Q_DECLARE_METATYPE(meshview::stColorItemRecord)
