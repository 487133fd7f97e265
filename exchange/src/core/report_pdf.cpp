#include "core/report_pdf.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <string>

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

// The document's metadata, the author also here.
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

// A text string of PDF: UTF-16 big-endian with its mark, in hexadecimal (no character needs an
// escape then).
std::string pdfTextString(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex = "<FEFF";
    for (char16_t unit : QString::fromStdString(text).toStdU16String())
        for (int shift = 12; shift >= 0; shift -= 4)
            hex += digits[(unit >> shift) & 0xF];
    return hex + ">";
}

// The number after `key` in a dictionary's text ("/Size 12" -> "12"; "/Root 3 0 R" -> "3 0 R"
// with `reference`); empty when the key is not there.
std::string entryOf(const std::string& dictionary, const std::string& key, bool reference) {
    size_t at = dictionary.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    const size_t start = dictionary.find_first_not_of(" \r\n", at);
    if (start == std::string::npos) return {};
    size_t end = dictionary.find_first_not_of("0123456789", start);
    if (reference) {
        end = dictionary.find('R', start);
        if (end == std::string::npos) return {};
        ++end;
    }
    return dictionary.substr(start, end - start);
}

// Qt's writer has no author field: the document information gets it by an incremental update,
// a new version of the information object appended after the file as it was written, as the PDF
// format provides. The file Qt wrote stays byte for byte in front of it.
bool addAuthor(const std::filesystem::path& file, const std::string& author, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = "Cannot write \"" + file.string() + "\": " + reason;
        return false;
    };
    QFile pdf(QString::fromStdString(file.string()));
    if (!pdf.open(QIODevice::ReadWrite)) return fail(pdf.errorString().toStdString());
    const std::string bytes = pdf.readAll().toStdString();
    const size_t trailerAt = bytes.rfind("trailer");
    const size_t startAt = bytes.rfind("startxref");
    if (trailerAt == std::string::npos || startAt == std::string::npos || startAt < trailerAt)
        return fail("the document has no trailer");
    const std::string trailer = bytes.substr(trailerAt, startAt - trailerAt);
    const std::string info = entryOf(trailer, "/Info", true);
    const std::string root = entryOf(trailer, "/Root", true);
    const std::string size = entryOf(trailer, "/Size", false);
    const std::string previous = entryOf(bytes.substr(startAt), "startxref", false);
    const size_t space = info.find(' ');
    if (info.empty() || root.empty() || size.empty() || previous.empty() ||
        space == std::string::npos)
        return fail("the document's trailer names no information");
    const std::string object = info.substr(0, info.size() - 2);  // "7 0 R" -> "7 0"
    const size_t objectAt = bytes.rfind("\n" + object + " obj");
    const size_t endAt = objectAt == std::string::npos ? objectAt : bytes.find("endobj", objectAt);
    const size_t closeAt = endAt == std::string::npos ? endAt : bytes.rfind(">>", endAt);
    if (closeAt == std::string::npos || closeAt < objectAt)
        return fail("the document information cannot be found");
    const std::string dictionary = bytes.substr(objectAt + 1, closeAt - objectAt - 1);

    std::string update = "\n";
    const size_t offset = bytes.size() + update.size();
    update += dictionary + "/Author " + pdfTextString(author) + "\n>>\nendobj\n";
    const size_t xref = bytes.size() + update.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu %05d n\r\n", offset,
                  std::stoi(object.substr(space + 1)));
    update += "xref\n" + object.substr(0, space) + " 1\n" + entry;
    update += "trailer\n<<\n/Size " + size + "\n/Root " + root + "\n/Info " + info + "\n/Prev " +
              previous;
    const size_t idAt = trailer.find("/ID");
    const size_t idEnd = idAt == std::string::npos ? idAt : trailer.find(']', idAt);
    if (idEnd != std::string::npos) update += "\n" + trailer.substr(idAt, idEnd - idAt + 1);
    update += "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    if (!pdf.seek(qint64(bytes.size())) ||
        pdf.write(update.data(), qint64(update.size())) != qint64(update.size()) || !pdf.flush())
        return fail(pdf.errorString().toStdString());
    return true;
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
    return addAuthor(file, author, error);
}

}  // namespace exchange
