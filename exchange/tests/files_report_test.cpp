/*
 * Checks the exchange's files from the zip to the PDF: the choice of a free zip name, the packing
 * of the exchange folder, the report lines built from a template, their shortened form for the
 * confirmation, and the rendered pages. The results are judged from outside where possible, by
 * running unzip, zipinfo and the pdfinfo, pdftotext and pdftoppm tools on the written files, so
 * these must be installed. The helpers at the top run such a command and pick values out of its
 * answer; each test works in scratch folders of its own.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <memory>

#include "core/exchange_files.h"
#include "core/report.h"
#include "core/report_pdf.h"
#include "testing/scratch.h"

using namespace exchange;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// Runs the command through the shell and collects its standard output. A pipe that can't be opened
// gives an empty text, and the exit status is dropped, so callers that need the status use
// std::system instead.
std::string output(const std::string& command) {
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        text += buffer;
    return text;
}

// Moves on by one character after a hit, so overlapping occurrences count as well.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The value of one line of pdfinfo's answer ("Pages:           2" -> "2").
std::string infoField(const std::string& info, const std::string& name) {
    // The colon belongs to the search, so a name that merely begins another field's name doesn't
    // match. Without a newline after the value, the length becomes huge and substr stops at the
    // end of the text.
    const size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    const size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

// Single quotes make the shell take blanks and other special characters literally; the path itself
// must hold no single quote.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The fields are filled by position, so their order must follow ReportData. Files count from 0:
// three files are Part0 to Part2.
ReportData sampleData(size_t files, std::vector<std::string> comment) {
    ReportData data{"Bracket_007",      "17.12.25 10:11:12", "ACME",
                    "Max Muster",       "Partner AG",        "Erika",
                    std::move(comment), modeText(false, ""), {}};
    for (size_t i = 0; i < files; ++i)
        data.files.push_back("Part" + std::to_string(i) + ".CATPart");
    return data;
}

// A missing line gives lines.size(), so callers have to check the result before they index with
// it.
size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

}  // namespace

// The lowest gap wins, not the number after the highest: with only 001 present the answer is 000.
// Other base names and a PDF with the same number take nothing.
TEST(ZipName, FirstFreeNumber) {
    struct Case {
        std::vector<std::string> existing;
        const char* expected;
    } cases[] = {
        {{}, "Bracket_000.zip"},
        {{"Bracket_000.zip", "Bracket_001.zip"}, "Bracket_002.zip"},
        {{"Bracket_001.zip"}, "Bracket_000.zip"},
        {{"Other_000.zip", "Bracket_000.pdf"}, "Bracket_000.zip"},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        for (const std::string& name : c.existing)
            scratch.write("out/" + name, "x");
        // In the case without existing files nothing has made the folder yet.
        fs::create_directories(scratch.path("out"));
        EXPECT_EQ(zipName(scratch.path("out"), "Bracket").filename(), c.expected);
    }
    Scratch scratch;
    // Takes B_000 to B_999. Three digits are a minimum width, so the next name grows to four, and
    // the ID and the PDF name follow it.
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "B_%03d.zip", i);
        scratch.write("out/" + std::string(name), "");
    }
    const fs::path zip = zipName(scratch.path("out"), "B");
    EXPECT_EQ(zip.filename(), "B_1000.zip");
    EXPECT_EQ(exchangeId(zip), "B_1000");
    EXPECT_EQ(confirmationPdfOf(zip).filename(), "B_1000.pdf");
}

TEST(ExchangeFolder, ListedFilesAndZip) {
    Scratch scratch;
    scratch.write("ex/Bracket.CATPart", std::string(200000, 'p'));
    scratch.write("ex/README", "no extension: zipped, not listed");
    scratch.write("ex/sub.dir/Inner.CATDrawing", "inner");
    scratch.write("ex/Änderung.txt", "umlaut");
    // The folder sub.dir is listed because its name has an extension, while the file within it is
    // not. "Ä" comes last, as in byte order: its first UTF-8 byte is above all ASCII letters.
    const std::vector<std::string> expectedList{"Bracket.CATPart", "sub.dir", "Änderung.txt"};
    EXPECT_EQ(listedFiles(scratch.path("ex")), expectedList);

    std::vector<double> steps;
    std::string error;
    const fs::path zip = scratch.path("out/Bracket_000.zip");
    fs::create_directories(zip.parent_path());
    ASSERT_TRUE(createZip(
        scratch.path("ex"), zip, [&](double p) { steps.push_back(p); }, &error))
        << error;
    EXPECT_DOUBLE_EQ(steps.back(), 100.0);
    EXPECT_EQ(std::system(("unzip -tq " + quoted(zip) + " >/dev/null").c_str()), 0);
    const std::string listing = output("unzip -Z1 " + quoted(zip));
    for (const char* name : {"Bracket.CATPart", "README", "sub.dir/Inner.CATDrawing"})
        EXPECT_NE(listing.find(name), std::string::npos) << name;
    // Deflated, not encrypted, no Zip64.
    const std::string details = output("zipinfo -v " + quoted(zip));
    // "not encrypted" contains "encrypted", so equal counts mean that the word never stands
    // without the "not". The four hits are the four files; sub.dir gets no entry of its own.
    EXPECT_EQ(count(details, "encrypted"), count(details, "not encrypted"));
    EXPECT_EQ(count(details, "not encrypted"), 4u);
    // These four bytes open the Zip64 end of central directory record.
    EXPECT_EQ(Scratch::read(zip).find(std::string("PK\x06\x06", 4)), std::string::npos);

    // A missing output folder fails with the reason.
    EXPECT_FALSE(createZip(scratch.path("ex"), scratch.path("nowhere/x.zip"), {}, &error));
    EXPECT_NE(error.find("nowhere"), std::string::npos);
}

TEST(ExchangeFolder, AttachmentIsCopiedUnlessPresent) {
    Scratch scratch;
    scratch.write("ex/Same.pdf", "already here");
    std::string error;
    // A file already present counts as success, and its content stays.
    ASSERT_TRUE(copyAttachment(scratch.write("a/Same.pdf", "new"), scratch.path("ex"), &error));
    EXPECT_EQ(Scratch::read(scratch.path("ex/Same.pdf")), "already here");
    ASSERT_TRUE(copyAttachment(scratch.write("a/Extra.pdf", "extra"), scratch.path("ex"), &error));
    EXPECT_EQ(Scratch::read(scratch.path("ex/Extra.pdf")), "extra");
}

TEST(Report, LinesFromTheTemplate) {
    struct Case {
        const char* name;
        size_t files;
        std::vector<std::string> comment;
        // The counts are 24 fixed lines plus the files plus the comment lines, where an empty
        // comment still takes one line for "n/a": 24 + 1 + 1 = 26, 24 + 30 + 1 = 55, 24 + 2 + 2 =
        // 28.
        size_t lines;
    } cases[] = {
        {"empty comment", 1, {}, 26},
        {"30 files, one comment line", 30, {"Bitte prüfen"}, 55},
        {"two comment lines", 2, {"a", "b"}, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = buildReportLines(reportTemplate(), sampleData(c.files, c.comment));
        EXPECT_EQ(lines.size(), c.lines);
        const size_t comment = indexOf(lines, "Comment");
        // Also stops the test if "Comment" is missing, as indexOf then gives the size.
        ASSERT_LT(comment + 2, lines.size());
        EXPECT_EQ(lines[comment + 2], c.comment.empty() ? "n/a" : c.comment[0]);
        EXPECT_EQ(lines.back(), std::string(80, '-'));
        EXPECT_EQ(lines[lines.size() - 2], "Part" + std::to_string(c.files - 1) + ".CATPart");
    }
    const auto lines = buildReportLines(reportTemplate(), sampleData(1, {}));
    EXPECT_EQ(lines[4], "Exchange ID: Bracket_007");
    EXPECT_EQ(lines[9], std::string(14, ' ') + "ACME");
    EXPECT_EQ(lines[20], "Data Exchange Mode:  >>> attached to this email <<<");
    EXPECT_EQ(modeText(true, "ftp.partner.de/in"), " >>> to ftp.partner.de/in <<<");
    // Two placeholders on a line give two lines; the text after a placeholder is dropped.
    const auto twice =
        buildReportLines({"Id <exchange_id> and <exchange_date> end", "plain"}, sampleData(0, {}));
    // Each resulting line has one placeholder replaced; in the second line the earlier placeholder
    // stays as plain text.
    EXPECT_EQ(twice, (std::vector<std::string>{"Id Bracket_007",
                                               "Id <exchange_id> and 17.12.25 10:11:12", "plain"}));
}

TEST(Report, ConfirmationIsCutBeforeTheFiles) {
    const std::string mode = "Data Exchange Mode:  --- attached to recipient email ---";
    // One file: the PDF ends before the mode line (the last six lines are the mode line, the
    // empty line, "File Content", the rule, the file and the closing rule). Three files: it ends
    // with the empty line after the mode line.
    struct Case {
        size_t files;
        // Both cases come to the total less six: one file gives 26 lines and 20 shown, three files
        // give 28 lines and 22 shown, which is two past the mode line at index 20.
        size_t shownAfterMode;
    } cases[] = {{1, 0}, {3, 2}};
    for (const Case& c : cases) {
        const auto lines =
            confirmationLines(buildReportLines(reportTemplate(), sampleData(c.files, {})));
        const size_t modeLine = indexOf(lines, mode);
        // The confirmation must have reworded the mode line in place; if the wording differs,
        // indexOf gives the size and the test stops here.
        ASSERT_EQ(modeLine, 20u);
        EXPECT_EQ(confirmationPdfLineCount(lines), modeLine + c.shownAfterMode) << c.files;
    }
    // FTP mode keeps its line.
    ReportData ftp = sampleData(1, {});
    ftp.mode = modeText(true, "ftp.partner.de");
    EXPECT_EQ(confirmationLines(buildReportLines(reportTemplate(), ftp))[20],
              "Data Exchange Mode:  >>> to ftp.partner.de <<<");
}

TEST(ReportPdf, PagesOf50Lines) {
    Scratch scratch;
    QImage logo(260, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    struct Case {
        size_t lines;
        // No lines still give one page, and 100 lines fill exactly two without an empty third.
        int pages;
    } cases[] = {{0, 1}, {50, 1}, {55, 2}, {100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.lines; ++i)
            lines.push_back("Line " + std::to_string(i + 1));
        const fs::path pdf = scratch.path("r" + std::to_string(c.lines) + ".pdf");
        std::string error;
        ASSERT_TRUE(renderReportPdf(lines, lines.size(), pdf, logo, "designer", &error)) << error;
        const std::string info = output("pdfinfo " + quoted(pdf));
        EXPECT_EQ(infoField(info, "Pages"), std::to_string(c.pages));
        EXPECT_EQ(infoField(info, "Page size"), "593 x 842 pts");
        EXPECT_EQ(infoField(info, "Creator"), "Quillmast");
        EXPECT_EQ(infoField(info, "Author"), "designer");
        // The author has to stand in the XMP metadata too, not only in the field that pdfinfo
        // prints by default.
        EXPECT_NE(output("pdfinfo -meta " + quoted(pdf)).find("<rdf:li>designer</rdf:li>"),
                  std::string::npos);
        for (int page = 1; page <= c.pages; ++page) {
            const std::string text =
                output("pdftotext -layout -f " + std::to_string(page) + " -l " +
                       std::to_string(page) + " " + quoted(pdf) + " -");
            EXPECT_NE(text.find("Page " + std::to_string(page)), std::string::npos) << text;
            // Page 2 starts with line (2 - 1) * 50 + 1 = 51. For the empty report this gives 1,
            // which is above 0 lines, so nothing is looked for.
            const size_t first = size_t(page - 1) * 50 + 1;
            if (first <= c.lines) {
                EXPECT_NE(text.find("Line " + std::to_string(first) + "\n"), std::string::npos);
            }
            if (page == 1 && c.lines > 50) {
                EXPECT_EQ(text.find("Line 51\n"), std::string::npos);
            }
        }
    }
    // Page 1 of a real report as a picture to look at: report_page1.png in the build folder.
    if (const char* build = std::getenv("TESSA_TEST_BINARY_DIR")) {
        ReportData data = sampleData(30, {"Bitte prüfen, Grüße"});
        const auto report = buildReportLines(reportTemplate(), data);
        const fs::path pdf = scratch.path("report.pdf");
        std::string error;
        ASSERT_TRUE(renderReportPdf(report, report.size(), pdf, logo, "designer", &error));
        // No extension here, since pdftoppm appends ".png" itself.
        const fs::path png = fs::path(build) / "exchange" / "report_page1";
        EXPECT_EQ(std::system(("pdftoppm -r 72 -png -singlefile -f 1 -l 1 " + quoted(pdf) + " " +
                               quoted(png))
                                  .c_str()),
                  0);
    }
    // The author as the user's name stands, whatever its characters; the file stays a sound PDF.
    for (const std::string author : {"J\xC3\xB6rg (CAD) \\ <x>", "\xE5\xB1\xB1\xE7\x94\xB0"}) {
        // Parentheses and backslashes have a meaning in PDF strings, and "<" has one in XML, so an
        // author written unescaped would break the file or come back changed.
        SCOPED_TRACE(author);
        const fs::path pdf = scratch.path("author.pdf");
        std::string error;
        ASSERT_TRUE(renderReportPdf({"a"}, 1, pdf, logo, author, &error)) << error;
        // pdfinfo reports damage on standard error; the redirection brings it into the text, where
        // "rror" matches both "Error" and "error".
        const std::string info = output("pdfinfo " + quoted(pdf) + " 2>&1");
        EXPECT_EQ(infoField(info, "Author"), author);
        EXPECT_EQ(infoField(info, "Creator"), "Quillmast");
        EXPECT_EQ(info.find("rror"), std::string::npos) << info;
        EXPECT_NE(output("pdftotext " + quoted(pdf) + " -").find("a\n"), std::string::npos);
    }
    // Only the lines asked for, and a folder that does not exist fails.
    std::vector<std::string> lines{"a", "b", "c"};
    std::string error;
    // The count of 2 is below the three lines given, so "c" must not be printed. The empty logo is
    // accepted.
    ASSERT_TRUE(renderReportPdf(lines, 2, scratch.path("two.pdf"), {}, "x", &error));
    EXPECT_EQ(output("pdftotext " + quoted(scratch.path("two.pdf")) + " -").find("c\n"),
              std::string::npos);
    EXPECT_FALSE(renderReportPdf(lines, 3, scratch.path("no/such/r.pdf"), {}, "x", &error));
    EXPECT_FALSE(error.empty());
}
