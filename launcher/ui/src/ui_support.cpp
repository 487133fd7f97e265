/*
 * Helpers for the launcher's forms: they show messages, place dialogs, make the square button
 * pictures and decode text bytes. A hook that is set comes first: it replaces the message box, or
 * supplies the bar under which a dialog goes. Pictures from a file and from the shell both pass
 * through RecolorAndResize for their background and size, while the built-in ones are drawn at
 * their final size. A null image means that there is no picture.
 */
#include "launcher_ui/ui_support.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "launcher/bar_motion.h"
#include "myfunctions/messages.h"
#include "platform/codepage.h"
#include "platform/image.h"
#include "platform/screens.h"
#include "platform/window_class.h"

namespace launcher_ui {

void ShowMessage(const FormHooks& hooks, launcher::MessageKind kind, const QString& title,
                 const QString& text) {
    // A hook takes the message over entirely; without one, exec() below returns only when the user
    // has closed the box.
    if (hooks.message) {
        hooks.message(kind, title, text);
        return;
    }
    const QMessageBox::Icon icon = kind == launcher::MessageKind::Error ? QMessageBox::Critical
                                   : kind == launcher::MessageKind::Warning
                                       ? QMessageBox::Warning
                                       : QMessageBox::Information;
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    platform::desktop::setFormClassName(&box, MyFunctions::kMessageFormClass);
    box.exec();
}

void PlaceBelowBar(QWidget* dialog, const FormHooks& hooks) {
    // The primary monitor's whole rectangle, in the dialog's own pixels.
    const platform::desktop::Rect screen = platform::desktop::formPrimaryScreen();
    const launcher::Area area{screen.left, screen.top, screen.width, screen.height};
    const QSize size = dialog->frameGeometry().size();
    // Without a bar the dialog is centred: 450 wide on a 1920 wide screen gives (1920 - 450) / 2 =
    // 735, plus the screen's left edge, which need not be 0.
    if (!hooks.barGeometry) {
        dialog->move(screen.left + (screen.width - size.width()) / 2,
                     screen.top + (screen.height - size.height()) / 2);
        return;
    }
    const QRect bar = hooks.barGeometry();
    const launcher::Point place = launcher::PlaceBelowBar(
        {bar.x(), bar.y()}, bar.width(), bar.height(), size.width(), size.height(), area);
    dialog->move(place.x, place.y);
}

// The bottom-left pixel names the background, and each pixel of exactly that colour, inside the
// motif too, takes the new one. This comes before scaling, which would blend the old background
// into the edges, where an exact comparison misses it.
QImage RecolorAndResize(const QImage& picture, int width, int height, QColor colour) {
    if (picture.isNull()) return {};
    QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb key = source.pixel(0, source.height() - 1) & 0x00FFFFFF;
    platform::image::Image image;
    image.width = source.width();
    image.height = source.height();
    // The cast comes first so that the product is computed in size_t and cannot overflow an int.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = source.pixel(x, y) & 0x00FFFFFF;
            image.pixel(x, y) = 0xFF000000u | ((p == key) ? (colour.rgb() & 0x00FFFFFF) : p);
        }
    const platform::image::Image resized = platform::image::resizeLanczos3(image, width, height);
    if (resized.empty()) return {};
    QImage result(resized.width, resized.height, QImage::Format_RGB32);
    for (int y = 0; y < resized.height; ++y)
        for (int x = 0; x < resized.width; ++x)
            result.setPixel(x, y, resized.pixel(x, y));
    return result;
}

// Picks the reader by the suffix in any case: bmp or jpg. Another suffix, jpeg included, gives a
// null image, as does a failed read.
QImage LoadButtonPicture(const QString& file) {
    const QString ext = QFileInfo(file).suffix().toLower();
    platform::image::Image image;
    const std::filesystem::path path = file.toStdString();
    bool ok = false;
    if (ext == "bmp")
        ok = platform::image::readBmp(path, image);
    else if (ext == "jpg")
        ok = platform::image::readJpeg(path, image);
    if (!ok || image.empty()) return {};
    QImage picture(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            picture.setPixel(x, y, image.pixel(x, y));
    return RecolorAndResize(picture, ButtonPictureSize, ButtonPictureSize, ButtonFaceColour);
}

QImage ShellIconPicture(const QString& path) {
    QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(ButtonFaceColour);
    {
        // The block ends the painter, and with it the painting, before the picture is read below.
        QPainter painter(&picture);
        icon.paint(&painter, picture.rect());
    }
    return RecolorAndResize(picture, ButtonPictureSize, ButtonPictureSize, ButtonFaceColour);
}

// An unknown name gives the plain button face.
QImage ButtonResource(const QString& name) {
    QImage picture(ButtonPictureSize, ButtonPictureSize, QImage::Format_RGB32);
    picture.fill(ButtonFaceColour);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(3.5, 3.5, 17, 17);
    if (name == "empty_button") {
        p.setPen(QColor(0xC8, 0xC8, 0xC8));
        p.drawRoundedRect(box, 3, 3);
    } else if (name == "web_button") {
        p.setPen(QPen(QColor(0x1E, 0x6E, 0xC8), 1.5));
        p.drawEllipse(box);
        p.drawEllipse(QRectF(8.5, 3.5, 7, 17));
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
    } else if (name == "catia_button") {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x00, 0x5A, 0x9C));
        p.drawRoundedRect(box, 3, 3);
        p.setPen(QPen(Qt::white, 2));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: 45 to 315
        // degrees leaves the right side open.
        p.drawArc(QRectF(7, 7, 10, 10), 45 * 16, 270 * 16);
    } else if (name == "sad_button") {
        p.setPen(QPen(QColor(0xB4, 0x28, 0x28), 1.5));
        p.drawEllipse(box);
        p.drawPoint(QPointF(9, 10));
        p.drawPoint(QPointF(15, 10));
        p.drawArc(QRectF(8, 14, 8, 5), 20 * 16, 140 * 16);
    }
    return picture;
}

// Bytes that are not valid UTF-8 are taken as code page 1252: a lone FC becomes ü. Plain ASCII
// counts as UTF-8. wasUtf8 may be null.
QString DecodeText(const QByteArray& bytes, bool* wasUtf8) {
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    const bool utf8 = platform::isValidUtf8(view);
    if (wasUtf8) *wasUtf8 = utf8;
    return QString::fromStdString(utf8 ? std::string(view) : platform::cp1252ToUtf8(view));
}

}  // namespace launcher_ui
