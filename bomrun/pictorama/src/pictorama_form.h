#pragma once
// Pictorama's window: one part picture in a view that zooms smoothly with the wheel and with a
// right- or middle-button drag, pans with a left-button drag, and copies the picture to the
// clipboard.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <string>

#include "zoom.h"

class QPushButton;
class QSlider;

namespace pictorama {

// The picture view: the picture drawn at a scale with linear resampling on white, centred while
// it is smaller than the view, scrolled by an offset otherwise.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void setScale(double scale);
    double scale() const { return scale_; }
    // Moves the picture's visible part by (dx, dy) view pixels, within the picture.
    void scrollBy(QPointF delta);
    QPointF offset() const { return offset_; }

signals:
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void released(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF scaledSize() const;
    void keepOffsetInside();

    QImage picture_;
    double scale_ = 1.0;
    QPointF offset_;
};

class TForm1 : public QWidget {
public:
    // arguments: the command line without the program.
    explicit TForm1(const QStringList& arguments);

    // False when the picture's file does not exist: the program then ends without its window.
    static bool pictureFound(const QString& file);
    // Says that there is no picture to show (before the program ends without its window).
    static void showPictureNotFound();
    // Loads the picture into the view; false after the reader's error was shown (a cut or empty
    // file, or one that is no picture): the program then ends without its window.
    bool FormShow();
    void TrackBar1Change();
    void Button2Click();
    int position() const;

    PictureView* ImgView1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* CloseBtn = nullptr;
    QTimer Timer1;
    QString Bild;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    // The reader's error in a message box (over the window while it shows).
    void showError(const std::string& error);
    void viewPressed(QMouseEvent* event);
    void viewMoved(QMouseEvent* event);
    void viewReleased(QMouseEvent* event);
    void zoomTick();

    QPoint MausPos;
    int TrackBarPos = kStartPosition;
    bool MouseDragging = false;
};

}  // namespace pictorama
