// make_onepager OUTPUT.pdf: writes Strukton's one-page help at build time.
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

namespace {

// Both pointers refer to string literals, so nothing is freed. They become QString when drawn,
// which reads them as UTF-8.
struct Section {
    const char* title;
    const char* text;
};

// The order here is the order down the page. The loop in main starts no second page, so longer or
// added text must still end above the footer.
const Section kSections[] = {
    {"What Strukton shows",
     "Strukton shows one bill of materials (BOM) at a time: the title, the lock state, the total "
     "weight, the date of creation and the creator above the grid, and one row per part or "
     "product with its picture, level, quantity, mirror mark, name, weights, material, density, "
     "the marks for drawing (2D), 3D data and comment (C) and a hint."},
    {"Starting",
     "The BOM macro starts Strukton with its export and builds the BOM at once. Started with a "
     "container (.bom), Strukton opens it; started bare, it shows an empty window, or the "
     "container that carries the program's own name beside it."},
    {"Views",
     "Single Level BOM lists every distinct part and product once, with its total quantity. "
     "Multi Level BOM follows the product structure: the quantity in the parent and in the whole "
     "product, weights summed from the deepest level up. \"Show/Hide Parts/Products with hint "
     "None Volume\" leaves out what has no volume."},
    {"Rows",
     "Double-click a row (or choose Details...) to see how often it occurs. The right mouse "
     "button offers the row's picture, comment, drawing and 3D data, its values and the "
     "clipboard copy of its part number. Search finds the next row whose name holds the text; "
     "the field turns red when there is none."},
    {"Version check",
     "After every single-level build Strukton lists the parts whose part number occurs with "
     "more than one name or version. Double-click an entry to correct it. A BOM with conflicts "
     "left is marked, and family BOMs refuse it."},
    {"Containers",
     "Save as... packs the BOM folder into one encrypted container. \"Lock BOM\" keeps later "
     "users from changing it; \"Save BOM container + BOM viewer\" puts a copy of Strukton beside "
     "the container that opens it at start. A container always holds the single-level BOM."},
    {"Exports",
     "Save as text file writes the grid with \";\" between the cells and decimal commas. Send to "
     "Excel writes the BOM sheet."},
};

}  // namespace

int main(int argc, char** argv) {
    // Must exist before fonts are used. It also takes Qt's own options out of argc and argv, so
    // with "-platform offscreen out.pdf" the check below still sees argc == 2.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_onepager OUTPUT.pdf\n");
        return 2;
    }
    QPdfWriter pdf(QString::fromLocal8Bit(argv[1]));
    // Page size and resolution are set before the painter begins, because the layout is computed
    // once from its viewport. At 150 dots per inch a 12 point font is 25 units high and fits the
    // 30 unit heading line.
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(150);
    pdf.setTitle("Strukton");
    pdf.setCreator("Tessarix");
    QPainter p(&pdf);
    // 90 units at 150 per inch put 0.6 inch on each side, inside the painter's viewport.
    const QRect page = p.viewport().adjusted(90, 90, -90, -90);
    int y = page.top();
    QFont title("Helvetica", 20, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(30, 80, 150));
    p.drawText(QRect(page.left(), y, page.width(), 60), Qt::AlignLeft, "Strukton - at a glance");
    y += 80;
    for (const Section& s : kSections) {
        p.setFont(QFont("Helvetica", 12, QFont::Bold));
        p.setPen(QColor(30, 80, 150));
        p.drawText(QRect(page.left(), y, page.width(), 30), Qt::AlignLeft, s.title);
        y += 34;
        p.setFont(QFont("Helvetica", 10));
        p.setPen(Qt::black);
        // Measures the wrapped text without drawing it, to learn how far to move down. A box 90
        // units high moves y by 114, the 24 being the gap before the next heading.
        const QRect box =
            p.boundingRect(QRect(page.left(), y, page.width(), 1000), Qt::TextWordWrap, s.text);
        p.drawText(box, Qt::TextWordWrap, s.text);
        y += box.height() + 24;
    }
    // The footer is placed from the page's bottom edge, independent of where y ended.
    p.setFont(QFont("Helvetica", 8));
    p.setPen(QColor(120, 120, 120));
    p.drawText(QRect(page.left(), page.bottom() - 20, page.width(), 20), Qt::AlignLeft,
               "Tessarix - Strukton v1.1b");
    // Ending the painter completes the PDF. It returns false if painting never began, as when the
    // output can't be opened, and the exit code 1 tells the build.
    return p.end() ? 0 : 1;
}
