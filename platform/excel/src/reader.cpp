// Reads .xlsx files: the zip container through minizip, the XML parts through Qt's stream reader.
// Only what the model holds is taken; everything else in the file is skipped.

#include <minizip/unzip.h>

#include <QBuffer>
#include <QString>
#include <QXmlStreamReader>
#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "picture_info.h"
#include "platform/excel.h"
#include "platform/regular_file.h"

namespace platform::excel {

namespace {

// Turns an .xlsx package into worksheets, either whole or not at all. readXlsx opens the zip,
// reads the shared strings and styles first because cells refer to both by position, then the list
// of sheets, and then each sheet with its drawing. Every XML part is unpacked into memory and
// walked once, forwards, by a loop that reacts to start and end elements. One Budget runs through
// the whole read, and whatever breaks a limit or a needed reference throws, which readXlsx turns
// into an error text. Parts that a workbook can do without, such as styles or a picture file, are
// passed over when absent.
constexpr double kEmuPerPoint = 12700;

// The messages are fragments such as "the part xl/workbook.xml is missing"; readXlsx puts the file
// name in front, so a new message should read well after a colon.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the read has taken so far, against its limits.
class Budget {
public:
    // Keeps a reference, so the ReadLimits must outlive the Budget.
    explicit Budget(const ReadLimits& limits) : limits(limits) {}
    const ReadLimits& limits;

    // One more cell, row, column or picture in the model.
    void addEntry() {
        // Counts before comparing, so with a limit of 100 the 100th entry passes and the 101st
        // throws. Callers count before they touch the sheet, so the model does not grow past the
        // limit.
        if (++entries_ > limits.entries)
            throw ReadError("it holds more than " + std::to_string(limits.entries) +
                            " cells, rows, columns and pictures");
    }
    // Adds up over the whole read, unlike partBytes, which bounds a single part. Nothing is given
    // back when a part is dropped, and a part unpacked twice counts twice.
    void addUnpacked(uint64_t bytes, const std::string& part) {
        unpacked_ += bytes;
        if (unpacked_ > limits.unpackedBytes)
            throw ReadError("its parts unpack to more than " +
                            platform::byteCountText(limits.unpackedBytes) + " (reading " + part +
                            ")");
    }
    // The length is that of a QString, so it counts UTF-16 units: a character outside the basic
    // plane counts as two.
    void checkText(qsizetype length, const std::string& part) const {
        if (length > limits.textLength)
            throw ReadError("a text of more than " + std::to_string(limits.textLength) +
                            " characters in " + part);
    }

private:
    uint64_t entries_ = 0;
    uint64_t unpacked_ = 0;
};

// An XML part as the stream reader takes it: decoded a piece at a time, not whole.
class XmlPart {
    // The order of the members matters. buffer_ only points into data_, device_ reads from buffer_
    // and xml reads from device_, so each is built after the one it depends on and destroyed
    // before it.
    std::string data_;
    QByteArray buffer_;
    QBuffer device_;

public:
    // fromRawData does not copy the bytes, so data_ must not change once buffer_ has been made
    // from it.
    explicit XmlPart(std::string data)
        : data_(std::move(data)),
          buffer_(QByteArray::fromRawData(data_.data(), qsizetype(data_.size()))) {
        device_.setBuffer(&buffer_);
        device_.open(QIODevice::ReadOnly);
        xml.setDevice(&device_);
    }
    // A copy would hold a buffer and a reader that still point into the first object's members.
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;
    QXmlStreamReader xml;
};

// Owns the zip handle. minizip has one current entry per handle, so a part is read to its end and
// closed before another is opened, and callers get the bytes as a string of their own.
class Package {
public:
    Package(const std::filesystem::path& file, Budget& budget)
        : zip_(unzOpen64(file.c_str())), budget_(budget) {
        if (!zip_) throw ReadError("not an .xlsx file (no zip container)");
    }
    ~Package() {
        if (zip_) unzClose(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Gives nullopt when the name is not in the zip, which lets callers treat a part as optional;
    // an entry that is there but damaged or too large throws instead. Nothing is cached, so each
    // call unpacks again and counts against the budget again.
    std::optional<std::string> part(const std::string& name) {
        // The 1 asks for a case-sensitive match, so names must be spelled as in the zip, without a
        // leading slash, which is the form resolve gives.
        if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) return std::nullopt;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw ReadError("broken zip entry " + name);
        const uint64_t limit = budget_.limits.partBytes;
        const std::string tooLarge =
            "the part " + name + " unpacks to more than " + platform::byteCountText(limit);
        // Turns away a part whose stated size is already too large before any of it is unpacked.
        if (info.uncompressed_size > limit) throw ReadError(tooLarge);
        if (unzOpenCurrentFile(zip_) != UNZ_OK) throw ReadError("cannot open part " + name);
        std::string data;
        char buffer[65536];
        for (;;) {
            // Returns the bytes read, 0 at the end of the entry and a negative number on an error.
            // Since data grows by one buffer at a time, it passes the limit by at most 65536 bytes
            // before the check below stops it.
            const int got = unzReadCurrentFile(zip_, buffer, sizeof buffer);
            if (got < 0) {
                unzCloseCurrentFile(zip_);
                throw ReadError("broken part " + name);
            }
            if (got == 0) break;
            data.append(buffer, static_cast<size_t>(got));
            // The sizes a file states are not trusted: what it unpacks to counts.
            if (data.size() > limit) {
                unzCloseCurrentFile(zip_);
                throw ReadError(tooLarge);
            }
            // addUnpacked throws without knowing about the zip, so the open entry is closed here
            // before the error travels on.
            try {
                budget_.addUnpacked(uint64_t(got), name);
            } catch (...) {
                unzCloseCurrentFile(zip_);
                throw;
            }
        }
        // minizip compares the checksum when a fully read entry is closed, so damage that still
        // unpacks shows up only in this result.
        if (unzCloseCurrentFile(zip_) != UNZ_OK) throw ReadError("broken part " + name);
        return data;
    }

    // For parts without which the read cannot go on: the workbook, its sheets and a drawing that a
    // sheet names.
    std::string required(const std::string& name) {
        auto data = part(name);
        if (!data) throw ReadError("the part " + name + " is missing");
        return *data;
    }

private:
    unzFile zip_;
    Budget& budget_;
};

// Compares the local name only, so "id" finds r:id whatever prefix the file gives that namespace.
// An absent attribute gives a null string, which callers treat the same as an empty one.
QString attribute(const QXmlStreamReader& xml, const char* localName) {
    for (const auto& a : xml.attributes())
        if (a.name() == QLatin1String(localName)) return a.value().toString();
    return {};
}

bool isStart(const QXmlStreamReader& xml, const char* localName) {
    return xml.isStartElement() && xml.name() == QLatin1String(localName);
}

bool isEnd(const QXmlStreamReader& xml, const char* localName) {
    return xml.isEndElement() && xml.name() == QLatin1String(localName);
}

// atEnd is also true after an error, so a loop over a cut-off part ends just like one over a whole
// part. Calling this after the loop is what tells the two apart.
void check(const QXmlStreamReader& xml, const std::string& part) {
    if (xml.hasError())
        throw ReadError("broken XML in " + part + ": " + xml.errorString().toStdString());
}

// The fallback stands in for empty text, for text that is not a number and for a number that does
// not fit an int. Callers pass -1 where 0 would be a valid index.
int toInt(const QString& text, int fallback = 0) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

double toDouble(const QString& text, double fallback = 0) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// "xl/worksheets/sheet1.xml" relative to the folder of `from`, with ".." resolved.
std::string resolve(const std::string& from, const std::string& target) {
    std::vector<std::string> parts;
    auto push = [&parts](const std::string& path) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            const std::string piece = path.substr(start, end - start);
            if (piece == "..") {
                // A ".." above the root is dropped, so the result cannot climb out of the package.
                if (!parts.empty()) parts.pop_back();
            } else if (!piece.empty() && piece != ".") {
                parts.push_back(piece);
            }
            start = end + 1;
        }
    };
    if (target.empty() || target[0] != '/') {
        const size_t slash = from.rfind('/');
        if (slash != std::string::npos) push(from.substr(0, slash));
    }
    push(target);
    std::string result;
    for (const auto& p : parts)
        result += (result.empty() ? "" : "/") + p;
    return result;
}

// The package format keeps the relationships of a part in a _rels folder beside it:
// "xl/workbook.xml" has them in "xl/_rels/workbook.xml.rels".
std::string relationshipsOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + name + ".rels";
}

// Maps each relationship id to a full part name that Package can look up. A part with no
// relationships gives an empty map, and if an id occurs twice the later one wins.
std::map<std::string, std::string> readRelationships(Package& package, const std::string& part) {
    std::map<std::string, std::string> targets;
    const std::string relsName = relationshipsOf(part);
    auto data = package.part(relsName);
    if (!data) return targets;
    XmlPart rels(std::move(*data));
    QXmlStreamReader& xml = rels.xml;
    while (!xml.atEnd()) {
        xml.readNext();
        // An external target is an address outside the package and not the name of a part, so
        // resolving it would give a name that means nothing here.
        if (isStart(xml, "Relationship") && attribute(xml, "TargetMode") != "External")
            targets[attribute(xml, "Id").toStdString()] =
                resolve(part, attribute(xml, "Target").toStdString());
    }
    check(xml, relsName);
    return targets;
}

// The texts the cells share: each held once, however many cells show it.
std::vector<SharedString> readSharedStrings(Package& package, const std::string& name,
                                            Budget& budget) {
    std::vector<SharedString> strings;
    auto data = package.part(name);
    if (!data) return strings;
    XmlPart part(std::move(*data));
    QXmlStreamReader& xml = part.xml;
    QString current;
    // A phonetic run (rPh) gives the reading of East Asian text in t elements of its own. Without
    // this flag that reading would be added to the text the cell shows.
    bool inPhonetic = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (isStart(xml, "si")) current.clear();
        if (isStart(xml, "rPh")) inPhonetic = true;
        if (isEnd(xml, "rPh")) inPhonetic = false;
        // Rich text splits one entry into several runs, each with its own t, so the pieces are
        // joined: "Net " and "total" become "Net total". The length is checked on the joined text.
        if (isStart(xml, "t") && !inPhonetic) {
            current += xml.readElementText();
            budget.checkText(current.size(), name);
        }
        if (isEnd(xml, "si")) {
            // Each si adds an entry, even an empty one, because cells refer to these texts by
            // position; skipping one would shift all that follow.
            if (strings.size() >= budget.limits.sharedStrings)
                throw ReadError(name + " holds more than " +
                                std::to_string(budget.limits.sharedStrings) + " texts");
            strings.emplace_back(current.toStdString());
        }
    }
    check(xml, name);
    return strings;
}

// Formats a file may use by number without declaring them. An id that is neither here nor declared
// by the file leaves the Style with its default number format.
const std::map<int, std::string>& builtInFormats() {
    // The backslash in the text for 12's neighbour, 13, keeps two question marks and a slash from
    // standing together, which older C++ standards read as a trigraph for a backslash.
    static const std::map<int, std::string> formats = {
        {0, "General"},    {1, "0"},         {2, "0.00"},         {3, "#,##0"},
        {4, "#,##0.00"},   {9, "0%"},        {10, "0.00%"},       {11, "0.00E+00"},
        {12, "# ?/?"},     {13, "# ?\?/??"}, {14, "mm-dd-yy"},    {15, "d-mmm-yy"},
        {16, "d-mmm"},     {17, "mmm-yy"},   {18, "h:mm AM/PM"},  {19, "h:mm:ss AM/PM"},
        {20, "h:mm"},      {21, "h:mm:ss"},  {22, "m/d/yy h:mm"}, {45, "mm:ss"},
        {46, "[h]:mm:ss"}, {47, "mmss.0"},   {48, "##0.0E+0"},    {49, "@"},
    };
    return formats;
}

// The palette index of a colour element; automatic when it names none of the palette.
int colourIndex(const QXmlStreamReader& xml) {
    // rgb is tried first, and a readable value settles the result even when the palette lacks it.
    // Only an absent or unreadable rgb lets indexed decide; a theme colour has neither and comes
    // out as automatic.
    const QString rgb = attribute(xml, "rgb");
    if (!rgb.isEmpty()) {
        bool ok = false;
        const uint32_t value = rgb.toUInt(&ok, 16);
        if (ok) return paletteIndex(value).value_or(xlColorIndexAutomatic);
    }
    const QString indexed = attribute(xml, "indexed");
    if (!indexed.isEmpty()) {
        const int index = toInt(indexed, -1);
        // Indexes 8 to 63 become 1 to 56. Index 10 gives 3, and so does index 2 through the next
        // line, since both stand for the same colour.
        if (index >= 8 && index < 64) return index - 7;  // 0-7 repeat 8-15; 64 is automatic
        if (index >= 0 && index < 8) return index + 1;
    }
    return xlColorIndexAutomatic;
}

// A style with no case of its own, such as "thin" or "dashDot", becomes a continuous line with
// Border's default weight. An empty style or "none" returns the default Border.
Border borderFromStyle(const QString& style) {
    Border b;
    if (style.isEmpty() || style == "none") return b;
    b.lineStyle = xlContinuous;
    if (style == "hair") b.weight = xlHairline;
    if (style == "medium") b.weight = xlMedium;
    if (style == "thick") b.weight = xlThick;
    if (style == "dashed") b.lineStyle = xlDash;
    if (style == "mediumDashed") b.lineStyle = xlDash, b.weight = xlMedium;
    if (style == "dotted") b.lineStyle = xlDot;
    if (style == "double") b.lineStyle = xlDouble, b.weight = xlThick;
    return b;
}

// Returns one Style per xf in cellXfs, in file order, because a cell's s attribute is a position
// in that list. Fonts, fills and borders are collected into tables first; the format places them
// before cellXfs, so each xf can look up its ids as soon as it is read.
std::vector<Style> readStyles(Package& package, const std::string& name) {
    std::vector<Style> styles;
    auto data = package.part(name);
    if (!data) return styles;
    std::map<int, std::string> numberFormats = builtInFormats();
    struct Font {
        bool bold = false, italic = false;
        double size = 11;
        int colour = xlColorIndexAutomatic;
    };
    std::vector<Font> fonts;
    std::vector<int> fills;
    std::vector<std::array<Border, 4>> borders;  // left, top, bottom, right
    XmlPart part(std::move(*data));
    QXmlStreamReader& xml = part.xml;
    // Font, fill, border and xf elements also occur elsewhere in the part, for example in the
    // formats for conditional formatting. Taking them only inside their own section keeps the
    // positions in the tables right.
    enum class Section { None, Fonts, Fills, Borders, CellXfs } section = Section::None;
    // The side whose element is open, as an index into the array of four, or -1 outside them. It
    // keeps the colour of a diagonal from being given to the side read before it.
    int borderSide = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (isEnd(xml, "fonts") || isEnd(xml, "fills") || isEnd(xml, "borders") ||
                isEnd(xml, "cellXfs"))
                section = Section::None;
            if (section == Section::Borders && (isEnd(xml, "left") || isEnd(xml, "top") ||
                                                isEnd(xml, "bottom") || isEnd(xml, "right")))
                borderSide = -1;
            continue;
        }
        if (!xml.isStartElement()) continue;
        if (isStart(xml, "numFmt")) {
            // These go into a copy of the built-in table, so a file may also redefine a built-in
            // number. Each xf copies the text it finds, so a later numFmt does not alter styles
            // already made.
            numberFormats[toInt(attribute(xml, "numFmtId"), -1)] =
                attribute(xml, "formatCode").toStdString();
        } else if (isStart(xml, "fonts")) {
            section = Section::Fonts;
        } else if (isStart(xml, "fills")) {
            section = Section::Fills;
        } else if (isStart(xml, "borders")) {
            section = Section::Borders;
        } else if (isStart(xml, "cellXfs")) {
            section = Section::CellXfs;
        } else if (section == Section::Fonts) {
            if (isStart(xml, "font")) fonts.emplace_back();
            if (fonts.empty()) continue;
            const QString val = attribute(xml, "val");
            // A bare b element means bold, so an absent val counts as true and only an explicit
            // other value, such as "0", turns it off. Italic works the same way.
            if (isStart(xml, "b")) fonts.back().bold = val.isEmpty() || val == "1" || val == "true";
            if (isStart(xml, "i"))
                fonts.back().italic = val.isEmpty() || val == "1" || val == "true";
            if (isStart(xml, "sz")) fonts.back().size = toDouble(val, 11);
            if (isStart(xml, "color")) fonts.back().colour = colourIndex(xml);
        } else if (section == Section::Fills) {
            if (isStart(xml, "fill")) fills.push_back(xlColorIndexNone);
            if (fills.empty()) continue;
            if (isStart(xml, "patternFill") && attribute(xml, "patternType") != "solid")
                fills.back() = xlColorIndexNone;
            if (isStart(xml, "fgColor")) {
                const int index = colourIndex(xml);
                // Automatic here means the colour could not be matched to the palette, as with a
                // theme colour; such a fill is kept as no fill.
                fills.back() = index == xlColorIndexAutomatic ? xlColorIndexNone : index;
            }
        } else if (section == Section::Borders) {
            if (isStart(xml, "border")) borders.emplace_back();
            if (borders.empty()) continue;
            const char* sides[] = {"left", "top", "bottom", "right"};
            for (int s = 0; s < 4; ++s)
                if (isStart(xml, sides[s])) {
                    borders.back()[s] = borderFromStyle(attribute(xml, "style"));
                    borderSide = s;
                }
            if (isStart(xml, "color") && borderSide >= 0)
                borders.back()[borderSide].colorIndex = colourIndex(xml);
        } else if (section == Section::CellXfs) {
            if (isStart(xml, "xf")) {
                Style style;
                // Without a numFmtId, toInt gives 0, which is "General" unless the file redefines
                // it.
                const auto format = numberFormats.find(toInt(attribute(xml, "numFmtId")));
                if (format != numberFormats.end()) style.numberFormat = format->second;
                // An absent or out-of-range id leaves the Style's defaults in place. Fills and
                // borders are handled the same way, so a bad id costs only that part of the
                // formatting.
                const int font = toInt(attribute(xml, "fontId"), -1);
                if (font >= 0 && font < int(fonts.size())) {
                    style.bold = fonts[font].bold;
                    style.italic = fonts[font].italic;
                    style.fontSize = fonts[font].size;
                    style.fontColorIndex = fonts[font].colour;
                }
                const int fill = toInt(attribute(xml, "fillId"), -1);
                if (fill >= 0 && fill < int(fills.size())) style.interiorColorIndex = fills[fill];
                const int border = toInt(attribute(xml, "borderId"), -1);
                if (border >= 0 && border < int(borders.size())) {
                    style.left = borders[border][0];
                    style.top = borders[border][1];
                    style.bottom = borders[border][2];
                    style.right = borders[border][3];
                }
                styles.push_back(style);
            } else if (isStart(xml, "alignment") && !styles.empty()) {
                const QString h = attribute(xml, "horizontal");
                const QString v = attribute(xml, "vertical");
                Style& style = styles.back();
                if (h == "left") style.horizontalAlignment = xlLeft;
                if (h == "center") style.horizontalAlignment = xlCenter;
                if (h == "right") style.horizontalAlignment = xlRight;
                if (v == "top") style.verticalAlignment = xlTop;
                if (v == "center") style.verticalAlignment = xlCenter;
                const QString wrap = attribute(xml, "wrapText");
                style.wrapText = wrap == "1" || wrap == "true";
            }
        }
    }
    check(xml, name);
    return styles;
}

// An absent, unreadable or out-of-range index gives a default Style. That one is static, so the
// returned reference stays valid; any other result lives only as long as the vector.
const Style& styleAt(const std::vector<Style>& styles, const QString& index) {
    static const Style standard;
    const int i = toInt(index, -1);
    return i >= 0 && i < int(styles.size()) ? styles[size_t(i)] : standard;
}

// Column width as stored in the file (whole pixels over 7) back to Excel's character units.
double widthFromFile(double stored) {
    const double pixels = std::trunc((256 * stored + std::trunc(128.0 / 7)) / 256 * 7);
    const double characters = pixels >= 12 ? (pixels - 5) / 7 : pixels / 12;
    return std::round(characters * 100) / 100;
}

// Expects the reader on the start of the element and leaves it on its end, so the caller's loop
// can go on from there. The file counts columns and rows from 0 and the model from 1: a col of 2
// becomes column 3.
Anchor readAnchor(QXmlStreamReader& xml, const char* element) {
    Anchor anchor;
    while (!xml.atEnd() && !isEnd(xml, element)) {
        xml.readNext();
        if (isStart(xml, "col")) anchor.column = toInt(xml.readElementText()) + 1;
        if (isStart(xml, "row")) anchor.row = toInt(xml.readElementText()) + 1;
        if (isStart(xml, "colOff"))
            anchor.columnOffset = toDouble(xml.readElementText()) / kEmuPerPoint;
        if (isStart(xml, "rowOff"))
            anchor.rowOffset = toDouble(xml.readElementText()) / kEmuPerPoint;
    }
    return anchor;
}

// The picture files of a workbook, each unpacked once however often it is placed; nullopt for one
// that is missing or unreadable.
struct MediaFile {
    PictureBytes bytes;
    detail::PictureInfo info;
};
using Media = std::map<std::string, std::optional<MediaFile>>;

// Failures are remembered too, so an absent or unreadable picture is looked up once. The returned
// reference stays valid while later files are added, since a std::map does not move its elements.
const std::optional<MediaFile>& mediaFile(Package& package, Media& media, const std::string& part) {
    if (const auto known = media.find(part); known != media.end()) return known->second;
    std::optional<MediaFile> file;
    if (auto bytes = package.part(part)) {
        std::string ignored;
        // A format that inspectPicture cannot read only drops the picture. A damaged zip entry, by
        // contrast, throws in part and ends the whole read.
        if (auto info = detail::inspectPicture(*bytes, ignored))
            file = MediaFile{std::move(*bytes), *info};
    }
    return media.emplace(part, std::move(file)).first->second;
}

// Needs the sheet's column widths and row heights to be set already, because cell anchors are
// turned into positions through columnLeft and rowTop.
void readDrawing(Package& package, const std::string& name, Worksheet& sheet, Media& mediaFiles,
                 Budget& budget) {
    const auto media = readRelationships(package, name);
    XmlPart part(package.required(name));
    QXmlStreamReader& xml = part.xml;
    while (!xml.atEnd()) {
        xml.readNext();
        const bool two = isStart(xml, "twoCellAnchor");
        const bool one = isStart(xml, "oneCellAnchor");
        const bool absolute = isStart(xml, "absoluteAnchor");
        if (!two && !one && !absolute) continue;
        const char* element = two ? "twoCellAnchor" : one ? "oneCellAnchor" : "absoluteAnchor";
        Picture picture;
        const QString editAs = attribute(xml, "editAs");
        // The kind of anchor decides before editAs does: a one-cell anchor has no second corner to
        // stretch with, so it can only move. A two-cell anchor without editAs moves and sizes with
        // its cells.
        picture.placement = one || editAs == "oneCell"         ? xlMove
                            : absolute || editAs == "absolute" ? xlFreeFloating
                                                               : xlMoveAndSize;
        bool isPicture = false, hasTo = false;
        double x = 0, y = 0;
        std::string embed;
        // Consumes the anchor up to its end element, so the outer loop sees only the start of the
        // next one.
        while (!xml.atEnd() && !isEnd(xml, element)) {
            xml.readNext();
            if (isStart(xml, "from")) picture.from = readAnchor(xml, "from");
            if (isStart(xml, "to")) picture.to = readAnchor(xml, "to"), hasTo = true;
            if (isStart(xml, "pos")) {
                // Drawings measure in EMU, 914400 to an inch and so 12700 to a point: an x of
                // 914400 becomes 72 points.
                x = toDouble(attribute(xml, "x")) / kEmuPerPoint;
                y = toDouble(attribute(xml, "y")) / kEmuPerPoint;
            }
            if (isStart(xml, "pic")) isPicture = true;
            if (isStart(xml, "cNvPr") && isPicture) {
                // The description (alternative text) is preferred as the name, and the object's
                // own name is used only when that is empty.
                picture.name = attribute(xml, "descr").toStdString();
                if (picture.name.empty()) picture.name = attribute(xml, "name").toStdString();
            }
            if (isStart(xml, "blip")) embed = attribute(xml, "embed").toStdString();
            // Extension lists also use elements named ext, but without cx, so they leave the width
            // at 0 and the search goes on. Once a real size has been found, later ones cannot
            // overwrite it.
            if (isStart(xml, "ext") && isPicture && picture.width == 0) {
                picture.width = toDouble(attribute(xml, "cx")) / kEmuPerPoint;
                picture.height = toDouble(attribute(xml, "cy")) / kEmuPerPoint;
            }
        }
        if (!isPicture) continue;  // shapes and charts are not part of the model
        if (auto target = media.find(embed); target != media.end()) {
            if (const auto& file = mediaFile(package, mediaFiles, target->second)) {
                picture.format = file->info.format;
                picture.pixelWidth = file->info.width;
                picture.pixelHeight = file->info.height;
                picture.xDpi = file->info.xDpi;
                picture.yDpi = file->info.yDpi;
                picture.bytes = file->bytes;
            }
        }
        if (picture.bytes.empty()) continue;  // a picture whose file is missing or unreadable
        budget.addEntry();
        if (absolute) {
            picture.left = x, picture.top = y;
        } else {
            picture.left = sheet.columnLeft(picture.from.column) + picture.from.columnOffset;
            picture.top = sheet.rowTop(picture.from.row) + picture.from.rowOffset;
        }
        // One-cell and absolute anchors state only a size, so the far corner is worked out from
        // it. This has to follow the lines that set left and top.
        if (!hasTo)
            picture.to = sheet.anchorAt(picture.left + picture.width, picture.top + picture.height);
        sheet.addPicture(std::move(picture));
    }
    check(xml, name);
}

void readSheet(Package& package, const std::string& name, const std::vector<SharedString>& strings,
               const std::vector<Style>& styles, Worksheet& sheet, Media& media, Budget& budget) {
    XmlPart part(package.required(name));
    QXmlStreamReader& xml = part.xml;
    std::string drawing;
    // The position for a row or cell that states none. nextRow is already one past the current row
    // while that row's cells are read.
    int nextRow = 1, nextColumn = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (isStart(xml, "pane")) {
            const QString state = attribute(xml, "state");
            // Only in a frozen pane do the splits count rows and columns; otherwise they are
            // distances, which would freeze the wrong cells.
            if (state == "frozen" || state == "frozenSplit")
                sheet.freezePanes(toInt(attribute(xml, "ySplit")), toInt(attribute(xml, "xSplit")));
        } else if (isStart(xml, "col")) {
            const int first = std::max(1, toInt(attribute(xml, "min"), 1));
            const int last = std::min(kMaxColumns, toInt(attribute(xml, "max"), first));
            const QString width = attribute(xml, "width");
            const QString style = attribute(xml, "style");
            // One col element covers a range of columns, and at most 1024 of them are taken: a min
            // of 5 ends at column 1028, or at kMaxColumns if that comes first. Each column counts
            // as an entry.
            for (int c = first; c <= last && c - first < 1024; ++c) {
                budget.addEntry();
                if (!width.isEmpty())
                    sheet.setColumnWidth(c, std::clamp(widthFromFile(toDouble(width)), 0.0, 255.0));
                if (!style.isEmpty()) sheet.columnStyle(c) = styleAt(styles, style);
            }
        } else if (isStart(xml, "row")) {
            const int row = toInt(attribute(xml, "r"), nextRow);
            if (row < 1 || row > kMaxRows) throw ReadError("row number out of range in " + name);
            nextRow = row + 1;
            nextColumn = 1;
            const bool height =
                attribute(xml, "customHeight") == "1" || attribute(xml, "customHeight") == "true";
            const bool format = attribute(xml, "customFormat") == "1";
            // A row counts only when it carries a height or format of its own. A height without
            // customHeight was set automatically and is not taken.
            if (height || format) budget.addEntry();
            if (height)
                sheet.setRowHeight(row, std::clamp(toDouble(attribute(xml, "ht"), 15), 0.0, 409.0));
            if (format) sheet.rowStyle(row) = styleAt(styles, attribute(xml, "s"));
        } else if (isStart(xml, "c")) {
            // Some writers leave out the address: then the cell follows the one before it.
            const QString reference = attribute(xml, "r");
            // nextRow - 1 is the row being read. After a cell at C5, one without an address
            // becomes D5. A cell that comes before any row would get row 0 and is refused below.
            auto where = reference.isEmpty()
                             ? std::optional<Area>(Area{nextRow - 1, nextColumn, 0, 0})
                             : parseAddress(reference.toStdString());
            if (!where || where->top < 1 || where->left > kMaxColumns)
                throw ReadError("a cell without a valid address in " + name);
            nextColumn = where->left + 1;
            budget.addEntry();
            const QString type = attribute(xml, "t");
            Cell& cell = sheet.cellAt(where->top, where->left);
            sheet.setStyle(cell, styleAt(styles, attribute(xml, "s")));
            QString inlineText;
            // Reads to the end of the cell and takes only its value. A formula element is passed
            // over, so a formula cell keeps the result stored in the file.
            while (!xml.atEnd() && !isEnd(xml, "c")) {
                xml.readNext();
                if (isStart(xml, "v")) {
                    const QString text = xml.readElementText();
                    if (type == "s") {
                        // An index outside the table ends the read, since there is no telling
                        // which text the cell should show. This includes a file that uses shared
                        // strings but has no part for them.
                        const int index = toInt(text, -1);
                        if (index < 0 || index >= int(strings.size()))
                            throw ReadError("a shared string index out of range in " + name);
                        // Shared, not copied: one text may be shown by every cell of the sheet.
                        cell.value = CellValue{CellValue::Kind::Text, 0, strings[size_t(index)]};
                    } else if (type == "str" || type == "e") {
                        // Text held in the cell itself has not passed readSharedStrings, so its
                        // length is checked here.
                        budget.checkText(text.size(), name);
                        cell.value = CellValue::ofText(text.toStdString());
                    } else if (type == "b") {
                        cell.value = CellValue::ofText(text == "1" ? "TRUE" : "FALSE");
                    } else {
                        cell.value = CellValue::ofNumber(toDouble(text));
                    }
                } else if (isStart(xml, "t") && type == "inlineStr") {
                    // Inline rich text may have several runs, so the value is set again after each
                    // with all the text so far.
                    inlineText += xml.readElementText();
                    budget.checkText(inlineText.size(), name);
                    cell.value = CellValue::ofText(inlineText.toStdString());
                }
            }
        } else if (isStart(xml, "autoFilter")) {
            // An unreadable filter range is left out, unlike a cell address, which would put data
            // in the wrong place.
            if (auto area = parseAddress(attribute(xml, "ref").toStdString()))
                sheet.setAutoFilter(*area);
        } else if (isStart(xml, "drawing")) {
            drawing = attribute(xml, "id").toStdString();
        }
    }
    check(xml, name);
    // Waits until the whole sheet has been read, because pictures are placed by the final column
    // widths and row heights. A drawing id without a relationship is passed over.
    if (!drawing.empty()) {
        const auto targets = readRelationships(package, name);
        if (auto target = targets.find(drawing); target != targets.end())
            readDrawing(package, target->second, sheet, media, budget);
    }
}

}  // namespace

// Returns false and fills error, if given, when the read fails. Exceptions derived from
// std::exception do not leave this function.
bool readXlsx(const std::filesystem::path& file, Workbook& workbook, std::string* error,
              const ReadLimits& limits) {
    try {
        std::error_code ec;
        // The error_code overload reports trouble as false without throwing, so a folder or an
        // unreachable path gets this same message.
        if (!std::filesystem::is_regular_file(file, ec)) throw ReadError("the file does not exist");
        // Declared before the Package, which keeps a reference to it.
        Budget budget(limits);
        Package package(file, budget);
        const std::string book = "xl/workbook.xml";
        const auto bookTargets = readRelationships(package, book);
        // The customary names, used when the relationships do not name these parts.
        std::string sharedStrings = "xl/sharedStrings.xml", stylesName = "xl/styles.xml";
        {
            // The workbook's relationships name its shared strings and styles.
            XmlPart part(package.part(relationshipsOf(book)).value_or(""));
            QXmlStreamReader& rels = part.xml;
            while (!rels.atEnd()) {
                rels.readNext();
                if (!isStart(rels, "Relationship")) continue;
                const QString type = attribute(rels, "Type");
                const std::string target = resolve(book, attribute(rels, "Target").toStdString());
                // Only the end of the type is compared, since what comes before it differs between
                // the strict and transitional forms of the format.
                if (type.endsWith("/sharedStrings")) sharedStrings = target;
                if (type.endsWith("/styles")) stylesName = target;
            }
        }
        const auto strings = readSharedStrings(package, sharedStrings, budget);
        const auto styles = readStyles(package, stylesName);

        std::vector<std::pair<std::string, std::string>> sheets;  // name, part
        XmlPart bookPart(package.required(book));
        QXmlStreamReader& xml = bookPart.xml;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!isStart(xml, "sheet")) continue;
            const auto target = bookTargets.find(attribute(xml, "id").toStdString());
            // The id attribute is the relationship id, not the sheet's number. A sheet that cannot
            // be found ends the read, so the result never silently lacks one.
            if (target == bookTargets.end()) throw ReadError("a sheet without its part");
            sheets.emplace_back(attribute(xml, "name").toStdString(), target->second);
        }
        check(xml, book);
        if (sheets.empty()) throw ReadError("the workbook has no sheet");

        Workbook result;
        // Emptied first so that it ends up with the file's sheets only, in the file's order.
        result.removeAllWorksheets();
        // Shared by all the sheets, so a logo placed on each of them is unpacked and counted once.
        Media media;
        for (const auto& [name, part] : sheets) {
            budget.addEntry();
            Worksheet& sheet = result.addWorksheet(name);
            readSheet(package, part, strings, styles, sheet, media, budget);
        }
        // The caller's workbook is touched only here, after every sheet has been read, so a failed
        // read leaves it as it was.
        workbook.adoptWorksheets(result);
        return true;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is a std::exception too, so its handler has to stand first for this
        // clearer message to be used.
        if (error) *error = "\"" + file.string() + "\": there is not enough memory to read it";
        return false;
    } catch (const std::exception& e) {
        if (error) *error = "\"" + file.string() + "\": " + e.what();
        return false;
    }
}

}  // namespace platform::excel
