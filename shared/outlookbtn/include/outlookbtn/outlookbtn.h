#pragma once
// A flat button without a frame of its own window: a picture with one transparent colour, an
// optional caption under it and, by style, a one-pixel 3D frame that reacts to the mouse.
// The parent shows through every pixel that the button does not paint.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class TOutlookBtn : public QWidget {
    Q_OBJECT
public:
    enum BStyle { bsNone, bsNormal, bsMSOffice, bsOutlook };
    Q_ENUM(BStyle)

    static constexpr int MaxCaptionLength = 40;

    explicit TOutlookBtn(QWidget* parent = nullptr);

    // Copies the picture. Its transparent colour is the colour of its bottom-left pixel.
    void setBitmap(const QImage& bitmap);
    const QImage& bitmap() const { return fBitmap_; }
    QColor transparentColor() const;

    bool checked() const { return fChecked_; }
    void setChecked(bool checked);

    BStyle style() const { return fStyle_; }
    void setStyle(BStyle style);

    QString caption() const { return fCaption_; }
    // Captions longer than MaxCaptionLength characters are cut to that length.
    void setCaption(const QString& caption);

    bool pushed() const { return pushed_; }
    bool mouseOver() const { return fMouseOver_; }
    // Where the last paint put the picture.
    QRect bitmapRect() const { return bRect_; }

    // Draws image at x, y on painter, leaving every pixel of the colour transparentColour
    // unpainted.
    static void DrawTransparentBitmap(QPainter& painter, const QImage& image, int x, int y,
                                      QColor transparentColour);
    // The picture as a button shows it, for places that take an icon: every pixel of its
    // transparent colour (the bottom-left pixel's) made transparent.
    static QImage TransparentBitmap(const QImage& bitmap);

signals:
    void clicked();
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseMoved(QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hoverStyle() const { return fStyle_ == bsMSOffice || fStyle_ == bsOutlook; }

    QImage fBitmap_;
    bool fMouseOver_ = false;
    bool pushed_ = false;
    BStyle fStyle_ = bsNormal;
    QRect bRect_;
    bool fChecked_ = false;
    QString fCaption_;
};
