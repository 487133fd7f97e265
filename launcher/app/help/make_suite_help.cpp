// make_suite_help OUTPUT.pdf OUTPUT.bmp GROUP.grp [--complete] HELPTEXT...
//
// Writes the suite's help document at build time: the help texts of the tools on the buttons of
// the shipped group, in the order of their buttons, after a short introduction to the bar; and
// the picture of the help document's own button. A button's help text is the given file of the
// name its help document names ("<RelPath>Tools/Slotmark.txt" -> a file Slotmark.txt). With
// --complete every button's help text must be given (a whole build); otherwise a button whose
// tool is not part of the build is left out.

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "launcher/group_file.h"
#include "myfunctions/text_encoding.h"
#include "platform/image.h"
#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace {

struct Section {
    QString title;
    std::vector<QString> lines;
};

const char* const kIntroduction =
    "The bar of Tessa starts the tools of the suite: a click on a button starts its tool. The "
    "right mouse button opens the menu of a button: \"Change Options\" opens the dialog of a tool "
    "to change its settings without running it, \"Help\" shows the help of the tool, and "
    "\"Reset tool window position\" ends a tool that hangs and brings its window back to the "
    "middle of the screen.\n"
    "In a group of your own, \"Add/Modify Tool...\" links a button to a macro, a program, a "
    "document, a folder, a web address or a CATIA command (such as c:Plane); the group menu on the "
    "group box adds, renames, removes and orders groups.\n"
    "The tools follow in the order of their buttons on the bar.";

bool fail(const std::string& message) {
    std::fprintf(stderr, "make_suite_help: %s\n", message.c_str());
    return false;
}

// The section of one help text: its first line is the tool's name, the rest its help.
bool readSection(const fs::path& file, Section& section) {
    std::string bytes, reason;
    if (!platform::readRegularFile(file, uint64_t(1) << 20, bytes, &reason))
        return fail("cannot read " + file.string() + ": " + reason);
    const std::vector<std::string> lines = MyFunctions::decodeLines(bytes);
    if (lines.empty()) return fail(file.string() + " is empty");
    section.title = QString::fromStdString(lines.front());
    size_t first = 1;
    while (first < lines.size() && lines[first].find_first_not_of(' ') == std::string::npos)
        ++first;
    for (size_t i = first; i < lines.size(); ++i)
        section.lines.push_back(QString::fromStdString(lines[i]));
    return true;
}

// Lays the sections out on A4 pages, in points: a line that does not fit on the page begins the
// next one, and a heading never stands alone at the foot of a page.
class Document {
public:
    explicit Document(const QString& file) : pdf_(file) {
        pdf_.setPageSize(QPageSize(QPageSize::A4));
        pdf_.setResolution(72);
        pdf_.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf_.setTitle("Tessa Help");
        pdf_.setCreator("Tessarix");
    }
    bool begin() {
        if (!painter_.begin(&pdf_)) return false;
        page_ = QRectF(56, 56, pdf_.width() - 112, pdf_.height() - 112);
        y_ = page_.top();
        footer();
        return true;
    }
    bool end() { return painter_.end(); }

    void title(const QString& text, const QString& subtitle) {
        QFont font = sans(22, true);
        painter_.setPen(kBlue);
        paragraph(text, font, 0);
        paragraph(subtitle, sans(12, false), 18);
        painter_.setPen(Qt::black);
    }
    void heading(const QString& text) {
        const QFont font = sans(15, true);
        // The heading and the first two lines of its text stay together.
        const double needed = height(text, font) + 3 * QFontMetricsF(sans(10, false)).lineSpacing();
        if (y_ + needed > page_.bottom()) newPage();
        y_ += 14;
        painter_.setPen(kBlue);
        paragraph(text, font, 6);
        painter_.setPen(Qt::black);
    }
    void text(const QString& text) { paragraph(text, sans(10, false), 2); }

private:
    static inline const QColor kBlue{30, 80, 150};

    QFont sans(double points, bool bold) const {
        QFont font("DejaVu Sans");
        font.setStyleHint(QFont::SansSerif);
        // No ligatures: a search for "file" in a viewer finds the word.
        font.setStyleStrategy(QFont::PreferNoShaping);
        font.setPointSizeF(points);
        font.setBold(bold);
        return font;
    }
    double height(const QString& text, const QFont& font) {
        painter_.setFont(font);
        const QString shown = text.isEmpty() ? QString(" ") : text;
        return painter_.boundingRect(QRectF(page_.left(), 0, page_.width(), 1e6), flags_, shown)
            .height();
    }
    void paragraph(const QString& text, const QFont& font, double after) {
        const double h = height(text, font);
        if (y_ + h > page_.bottom() && y_ > page_.top()) newPage();
        painter_.setFont(font);
        painter_.drawText(QRectF(page_.left(), y_, page_.width(), h), flags_, text);
        y_ += h + after;
    }
    void newPage() {
        pdf_.newPage();
        ++number_;
        y_ = page_.top();
        footer();
    }
    void footer() {
        painter_.save();
        painter_.setFont(sans(8, false));
        painter_.setPen(QColor(120, 120, 120));
        painter_.drawText(QRectF(page_.left(), page_.bottom() + 20, page_.width(), 14),
                          Qt::AlignLeft, "Tessa Help");
        painter_.drawText(QRectF(page_.left(), page_.bottom() + 20, page_.width(), 14),
                          Qt::AlignRight, "Page " + QString::number(number_));
        painter_.restore();
    }

    QPdfWriter pdf_;
    QPainter painter_;
    QRectF page_;
    double y_ = 0;
    int number_ = 1;
    const int flags_ = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
};

// The picture of the help button, 24 x 24 as every button's: a question mark on the suite's blue.
bool writeButtonPicture(const fs::path& file) {
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 80, 150));
    painter.drawEllipse(QRectF(1, 1, 22, 22));
    QFont font("DejaVu Sans");
    font.setPixelSize(17);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, "?");
    painter.end();
    platform::image::Image image;
    image.width = picture.width();
    image.height = picture.height();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            image.pixels.push_back(picture.pixel(x, y) | 0xFF000000u);
    std::string error;
    if (!platform::image::writeBmp(file, image, &error)) return fail(error);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: make_suite_help OUTPUT.pdf OUTPUT.bmp GROUP.grp [--complete] "
                     "HELPTEXT...\n");
        return 2;
    }
    const fs::path pdf = argv[1], bmp = argv[2], group = argv[3];
    bool complete = false;
    std::map<std::string, fs::path> texts;  // file name -> file
    for (int i = 4; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--complete")
            complete = true;
        else if (!argument.empty())
            texts[fs::path(argument).filename().string()] = argument;
    }

    launcher::ButtonRecords records;
    std::string error;
    if (!launcher::ReadGroupFile(group, records, &error)) {
        fail(error);
        return 1;
    }
    std::vector<Section> sections;
    const std::string tools = "<RelPath>Tools/";
    for (const launcher::TBtnRecord& record : records) {
        if (record.ToolPath.empty() || !record.HelpPath.starts_with(tools) ||
            fs::path(record.HelpPath).extension() != ".txt")
            continue;
        const std::string name = record.HelpPath.substr(tools.size());
        const auto text = texts.find(name);
        if (text == texts.end()) {
            if (!complete) continue;
            fail("no help text " + name + " for " + record.ToolPath);
            return 1;
        }
        Section section;
        if (!readSection(text->second, section)) return 1;
        sections.push_back(std::move(section));
    }

    Document document(QString::fromStdString(pdf.string()));
    if (!document.begin()) {
        fail("cannot write " + pdf.string());
        return 1;
    }
    document.title("Tessa Help", "The tools of the bar");
    for (const QString& paragraph : QString(kIntroduction).split('\n'))
        document.text(paragraph);
    for (const Section& section : sections) {
        document.heading(section.title);
        for (const QString& line : section.lines)
            document.text(line);
    }
    if (!document.end()) {
        fail("cannot write " + pdf.string());
        return 1;
    }
    return writeButtonPicture(bmp) ? 0 : 1;
}
