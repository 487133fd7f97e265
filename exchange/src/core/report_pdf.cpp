#include "core/report_pdf.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace exchange {
namespace {

// The layout in points, origin at the top-left corner of the page.
constexpr QSizeF kPage(593, 842);
constexpr QRectF kLogo(24, 22, 200, 40);
constexpr double kRuleLeft = 24, kRuleRight = 24 + 561, kHeaderRule = 64, kFooterRule = 795;
constexpr QRectF kTextBox(40, 80, 529, 705);
constexpr double kLeading = 14;
constexpr QRectF kPageLabel(536, 800, 30, 17);
constexpr QRectF kPageNumber(568, 800, 17, 17);

QString xmlEscaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

// The document's metadata; Qt's writer has no author field of its own.
QByteArray xmpMetadata(const std::string& author, const QDateTime& created) {
    const QString date = created.toOffsetFromUtc(created.offsetFromUtc()).toString(Qt::ISODate);
    return QStringLiteral(
               "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
               " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
               "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
               "<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n"
               "<xmp:CreatorTool>Quillmast</xmp:CreatorTool>\n"
               "<xmp:CreateDate>%2</xmp:CreateDate>\n"
               "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>")
        .arg(xmlEscaped(author), date)
        .toUtf8();
}

void drawFrame(QPainter& painter, const QImage& logo, int page, const QFont& footerFont) {
    if (!logo.isNull()) {
        painter.save();
        painter.setClipRect(kLogo);
        painter.drawImage(kLogo.topLeft(), logo);
        painter.restore();
    }
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawLine(QPointF(kRuleLeft, kHeaderRule), QPointF(kRuleRight, kHeaderRule));
    painter.drawLine(QPointF(kRuleLeft, kFooterRule), QPointF(kRuleRight, kFooterRule));
    painter.setFont(footerFont);
    painter.drawText(kPageLabel, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, "Page");
    painter.drawText(kPageNumber, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     QString::number(page));
}

}  // namespace

bool renderReportPdf(const std::vector<std::string>& lines, size_t count,
                     const std::filesystem::path& file, const QImage& logo,
                     const std::string& author, std::string* error) {
    count = std::min(count, lines.size());
    const QString path = QString::fromStdString(file.string());
    QPdfWriter writer(path);
    writer.setResolution(72);  // one unit is one point
    writer.setPageSize(QPageSize(kPage, QPageSize::Point, {}, QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator("Quillmast");
    writer.setDocumentXmpMetadata(xmpMetadata(author, QDateTime::currentDateTime()));

    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error) *error = "Cannot write \"" + file.string() + "\"";
        return false;
    }
    QFont textFont("DejaVu Sans Mono");
    textFont.setStyleHint(QFont::Monospace);
    textFont.setFixedPitch(true);
    textFont.setPointSizeF(12);
    QFont footerFont("DejaVu Sans");
    footerFont.setStyleHint(QFont::SansSerif);
    footerFont.setPointSizeF(12);
    const double ascent = QFontMetricsF(textFont, &writer).ascent();

    // Pages of up to 50 lines; a report of exactly 50 or 100 lines has no empty last page.
    int page = 1;
    size_t index = 0;
    do {
        if (page > 1) writer.newPage();
        drawFrame(painter, logo, page, footerFont);
        painter.save();
        painter.setClipRect(kTextBox);
        painter.setFont(textFont);
        painter.setPen(Qt::black);
        for (int row = 0; row < kLinesPerPage && index < count; ++row, ++index)
            painter.drawText(QPointF(kTextBox.left(), kTextBox.top() + row * kLeading + ascent),
                             QString::fromStdString(lines[index]));
        painter.restore();
        ++page;
    } while (index < count);
    if (!painter.end()) {
        if (error) *error = "Cannot write \"" + file.string() + "\"";
        return false;
    }
    if (!QFile::exists(path)) {
        if (error) *error = "Cannot write \"" + file.string() + "\"";
        return false;
    }
    return true;
}

}  // namespace exchange
