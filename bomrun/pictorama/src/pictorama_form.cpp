/*
 * The form reads a picture file into the view, which draws it at a scale and an offset kept within
 * the picture. The hidden slider holds the zoom position: wheel and zoom drag both set its value,
 * and its change signal leads through TrackBar1Change to the view's setScale. Pan drags skip the
 * slider and move the view's offset directly. The view only passes its mouse events on as signals;
 * the form tells zoom from pan by the button pressed.
 */
#include "pictorama_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "myfunctions/colors.h"
#include "platform/image.h"
#include "platform/window_class.h"

// The logo lives in the form's static library, which registers it only when asked.
static void initPictoramaResources() {
    // The macro declares a function in the enclosing scope, so this call must stay outside every
    // namespace or the program does not link.
    Q_INIT_RESOURCE(pictorama);
}

namespace pictorama {
namespace {

// Both keep a pixel as 0xAARRGGBB.
QImage toQImage(const platform::image::Image& image, QImage::Format format) {
    QImage result(image.width, image.height, format);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[size_t(y) * image.width], image.width,
                    reinterpret_cast<uint32_t*>(result.scanLine(y)));
    return result;
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void PictureView::setPicture(const QImage& picture) {
    picture_ = picture;
    keepOffsetInside();
    update();
}

void PictureView::setScale(double scale) {
    // The picture's point in the middle of the view stays there.
    const QPointF middle(width() / 2.0, height() / 2.0);
    // Must run while scale_ still holds the old scale. In a view 400 wide with offset 100, going
    // from 1 to 2 finds point 300 and sets the offset to 400.
    const QPointF atMiddle = (offset_ + middle) / scale_;
    scale_ = scale;
    offset_ = atMiddle * scale_ - middle;
    keepOffsetInside();
    update();
}

void PictureView::scrollBy(QPointF delta) {
    offset_ += delta;
    keepOffsetInside();
    repaint();
}

QSizeF PictureView::scaledSize() const {
    return QSizeF(picture_.size()) * scale_;
}

void PictureView::keepOffsetInside() {
    const QSizeF size = scaledSize();
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow,
    // and gives a smaller picture offset 0. A scaled width of 1600 in a view of 1000 allows 0 to
    // 600.
    offset_.setX(std::clamp(offset_.x(), 0.0, std::max(0.0, size.width() - width())));
    offset_.setY(std::clamp(offset_.y(), 0.0, std::max(0.0, size.height() - height())));
}

void PictureView::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSizeF size = scaledSize();
    // Centred while smaller than the view, else scrolled.
    const double left = size.width() < width() ? (width() - size.width()) / 2 : -offset_.x();
    const double top = size.height() < height() ? (height() - size.height()) / 2 : -offset_.y();
    painter.drawImage(QRectF(QPointF(left, top), size), picture_);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A grown view lowers the largest allowed offset; keeping the old one could bare a strip
    // beside the picture.
    keepOffsetInside();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    // The event lives only until it has been handled, so slots must be connected directly, not
    // queued.
    emit pressed(event);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event);
}

TForm1::TForm1(const QStringList& arguments) {
    setWindowTitle("Pictorama");
    platform::desktop::setFormClassName(this, "TForm1");
    Bild = arguments.value(0);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, MyFunctions::WindowsColor(0xDBDBDB));
    setPalette(grey);
    setAutoFillBackground(true);

    ImgView1 = new PictureView(this);
    ImgView1->setObjectName("ImgView1");
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(kMinPosition, kMaxPosition);
    // Set before valueChanged is connected, so the view is not called; position 50 means scale
    // 1.0, which is what the view starts with.
    TrackBar1->setValue(kStartPosition);
    TrackBar1->setEnabled(false);
    TrackBar1->hide();
    Button1 = new QPushButton("Copy to Clipboard", this);
    Button1->setObjectName("Button1");
    CloseBtn = new QPushButton("Close", this);
    CloseBtn->setObjectName("CloseBtn");
    auto* logo = new QLabel(this);
    logo->setObjectName("Logo");
    initPictoramaResources();
    logo->setPixmap(QPixmap(":/pictorama/logo.png"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(logo, 0, Qt::AlignBottom | Qt::AlignLeft);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ImgView1, 1);
    layout->addLayout(bottom);

    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(ImgView1, &PictureView::pressed, this, [this](QMouseEvent* e) { viewPressed(e); });
    connect(ImgView1, &PictureView::moved, this, [this](QMouseEvent* e) { viewMoved(e); });
    connect(ImgView1, &PictureView::released, this, [this](QMouseEvent* e) { viewReleased(e); });
    Timer1.setInterval(5);
    connect(&Timer1, &QTimer::timeout, this, [this] { zoomTick(); });

    resize(1008, 564);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

bool TForm1::pictureFound(const QString& file) {
    return !file.isEmpty() && QFileInfo(file).isFile();
}

void TForm1::showPictureNotFound() {
    QMessageBox box(QMessageBox::Warning, "Pictorama", "Image wurde nicht gefunden!",
                    QMessageBox::Ok);
    platform::desktop::setFormClassName(&box, "TMessageForm");
    box.exec();
}

bool TForm1::FormShow() {
    // Any format the picture readers know; Strukton's pictures are JPEG files.
    platform::image::Image image;
    std::string error;
    if (!platform::image::readAny(Bild.toStdString(), image, &error)) {
        // A cut or empty picture would leave nothing but a white window: the reader says why.
        showError(error);
        return false;
    }
    ImgView1->setPicture(toQImage(image, QImage::Format_ARGB32));
    return true;
}

void TForm1::showError(const std::string& error) {
    // FormShow runs before the window is shown, so its error box gets no parent; from Button2Click
    // the box belongs to the window.
    QMessageBox box(QMessageBox::Critical, "Pictorama", QString::fromStdString(error),
                    QMessageBox::Ok, isVisible() ? this : nullptr);
    platform::desktop::setFormClassName(&box, "TMessageForm");
    box.exec();
}

int TForm1::position() const {
    return TrackBar1->value();
}

void TForm1::TrackBar1Change() {
    ImgView1->setScale(scaleFor(TrackBar1->value()));
}

void TForm1::wheelEvent(QWheelEvent* event) {
    // The view does not handle wheel events, so they reach the form from there too. At a limit the
    // value stays the same and the slider emits nothing.
    TrackBar1->setValue(afterWheel(TrackBar1->value(), event->angleDelta().y()));
    event->accept();
}

void TForm1::viewPressed(QMouseEvent* event) {
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        QApplication::setOverrideCursor(Qt::SizeVerCursor);
        ImgView1->setCursor(Qt::SizeVerCursor);
        // Screen coordinates, because zoomTick compares them with QCursor::pos(); the pan branch
        // below stores view coordinates for viewMoved.
        MausPos = event->globalPosition().toPoint();
        TrackBarPos = TrackBar1->value();
        Timer1.start();
    } else if (event->button() == Qt::LeftButton) {
        QApplication::setOverrideCursor(Qt::CrossCursor);
        ImgView1->setCursor(Qt::SizeAllCursor);
        MausPos = event->position().toPoint();
        MouseDragging = true;
    }
}

void TForm1::viewMoved(QMouseEvent* event) {
    if (!MouseDragging) return;
    const QPoint at = event->position().toPoint();
    // Old minus new: a drag from x 500 to 440 adds 60 to the offset, so the picture follows the
    // mouse.
    ImgView1->scrollBy(QPointF(MausPos - at));
    MausPos = at;
}

void TForm1::viewReleased(QMouseEvent* event) {
    Timer1.stop();
    // Each press handled above pushes an override cursor, so two buttons held together leave two
    // to take off.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ImgView1->unsetCursor();
    if (event->button() == Qt::LeftButton) MouseDragging = false;
}

void TForm1::zoomTick() {
    // Counts from the drag's start, so rounding does not add up over the ticks: from position 50,
    // moving the cursor from y 500 to 401 gives -49.5, rounded to -50, hence 100.
    TrackBar1->setValue(duringZoomDrag(TrackBarPos, MausPos.y(), QCursor::pos().y()));
}

void TForm1::Button2Click() {
    platform::image::Image image;
    std::string error;
    // Reads the file again instead of using the view's picture, so a picture that readAny accepts
    // but readJpeg refuses shows an error here and leaves the clipboard as it was.
    if (!platform::image::readJpeg(Bild.toStdString(), image, &error)) {
        showError(error);
        return;
    }
    QApplication::clipboard()->setImage(toQImage(image, QImage::Format_RGB32));
}

}  // namespace pictorama
