#include "logo.h"

#include <QImage>
#include <QImageReader>
#include <future>

// The suite's pictures live in the library; a static library registers them only when asked.
static void initToolDialogResources() {
    Q_INIT_RESOURCE(tooldialog);
}

namespace tooldialog {
namespace {

// The logo is a PNG, which Qt reads itself. Named as such, so that the reader does not load every
// image format plugin to ask whether it knows the file better.
QImage readLogo() {
    QImageReader reader(QStringLiteral(":/tooldialog/logo.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Only the program's main thread starts, takes and finishes the reading ahead.
std::future<QImage>& logoAhead() {
    static std::future<QImage> ahead;
    return ahead;
}

}  // namespace

void startReadingLogo() {
    initToolDialogResources();
    if (!logoAhead().valid()) logoAhead() = std::async(std::launch::async, readLogo);
}

void finishReadingLogo() {
    if (logoAhead().valid()) logoAhead().wait();
}

QPixmap logoPicture() {
    initToolDialogResources();
    return QPixmap::fromImage(logoAhead().valid() ? logoAhead().get() : readLogo());
}

}  // namespace tooldialog
