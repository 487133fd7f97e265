/*
 * Builds the window, fills it from a part file and the material table, and grows it when a text
 * needs more room. The first show event runs FormShow, which colours and places the window; then
 * either the timer or the select button leads to GetMatClick. That reads the file into memory, has
 * readKey find the key and lookUp match it, and passes the result to showLookup. Texts for the
 * material box go through showMaterial, which may rearrange and move the window, so the window
 * must already be placed when a long one arrives.
 */
#include "densilook_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "colorbutton/colorbutton.h"
#include "myfunctions/colors.h"
#include "platform/desktop.h"
#include "platform/regular_file.h"
#include "platform/screens.h"
#include "platform/window_class.h"

// The pictures live in the form's static library, which registers them only when asked.
static void initDensilookResources() {
    // Q_INIT_RESOURCE declares a function of the global namespace, so this wrapper has to stay
    // outside namespace densilook.
    Q_INIT_RESOURCE(densilook);
}

namespace densilook {
namespace {

const QColor kWindowColour = MyFunctions::WindowsColor(0xC6E7F7);
const QColor kBoxColour = MyFunctions::WindowsColor(0xE3F4FD);
// The older launcher that Densilook sits under and posts its help command to.
constexpr const char* kLauncherClass = "TForm1";
// This window takes the class name TForm1 too, so the caption is needed to tell them apart, and
// the callers also compare the found handle with their own.
constexpr const char* kLauncherCaption = "Quillmast";

QLineEdit* valueBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, kBoxColour);
    box->setPalette(palette);
    return box;
}

TColorButton* copyButton(const char* name, QWidget* parent) {
    auto* button = new TColorButton(parent);
    button->setObjectName(name);
    button->setColor(kWindowColour);
    // Has to come before the QImage below: a ":/" path that is not registered yet loads as a null
    // image.
    initDensilookResources();
    button->setGlyph(QImage(":/densilook/copy.bmp"));
    button->setToolTip("Copy to Clipboard");
    button->setFixedSize(24, 22);
    return button;
}

// The part file's bytes; false with the reason when it cannot be read (a missing or unreadable
// part must not read as a part without material, and a FIFO or device must not hang the window).
bool readWhole(const QString& file, std::string& bytes, std::string& reason) {
    // encodeName turns the name into the bytes the file system uses, so names with umlauts still
    // open.
    return platform::readRegularFile(QFile::encodeName(file).toStdString(), kMaxPartFileBytes,
                                     bytes, &reason);
}

}  // namespace

// Only builds, sizes and connects the widgets. The part file is read later, after the first show.
TForm1::TForm1(const QStringList& arguments, MaterialTable table) : table_(std::move(table)) {
    setWindowTitle("Densilook");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    platform::desktop::setFormClassName(this, "TForm1");
    // value() gives an empty string past the end of the list, so a command line with fewer than
    // three arguments needs no check here.
    partFile_ = arguments.value(0);
    mass_ = arguments.value(1);
    surface_ = arguments.value(2);
    startedWithFile_ = !partFile_.isEmpty();

    auto* materialGroup = MaterialGroup = new QGroupBox(" Material ", this);
    Material = valueBox("Material", materialGroup);
    ColorButton1 = copyButton("ColorButton1", materialGroup);
    auto* materialRow = new QHBoxLayout(materialGroup);
    materialRow->addWidget(Material, 1);
    materialRow->addWidget(ColorButton1);

    auto* massGroup = MassGroup =
        new QGroupBox(" Mass and Wetted Surface   (of entire Part!) ", this);
    Masse = valueBox("Masse", massGroup);
    Oberflaeche = valueBox("Oberflaeche", massGroup);
    ColorButton2 = copyButton("ColorButton2", massGroup);
    ColorButton3 = copyButton("ColorButton3", massGroup);
    auto* massRow = new QHBoxLayout(massGroup);
    massRow->addWidget(new QLabel("Mass (g):", massGroup));
    massRow->addWidget(Masse);
    massRow->addWidget(ColorButton2);
    massRow->addWidget(new QLabel("Wetted Surface (mm^2):", massGroup));
    massRow->addWidget(Oberflaeche);
    massRow->addWidget(ColorButton3);

    // Both headers are hidden; row 0 carries the column titles as ordinary cells and row 1 the
    // data of the part.
    StringGrid1 = new QTableWidget(2, kColumnCount, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse presses in a table go to its viewport, so a filter on the table itself would not see
    // them.
    StringGrid1->viewport()->installEventFilter(this);

    LabelMatListDate = new QLabel(this);
    LabelMatListDate->setObjectName("LabelMatListDate");
    GetMat = new QPushButton("  Select CATPart...", this);
    GetMat->setObjectName("GetMat");
    GetMat->setVisible(!startedWithFile_);
    HelpBtn = new QPushButton("  Help ", this);
    HelpBtn->setObjectName("HelpBtn");
    CloseBtn = new QPushButton("   Close ", this);
    CloseBtn->setObjectName("CloseBtn");

    // Kept in top_ because showMaterial later moves the mass group to a second row of this grid.
    // The stretch on column 0 gives spare width to the material box.
    auto* top = top_ = new QGridLayout;
    top->setSpacing(6);
    top->addWidget(materialGroup, 0, 0);
    top->addWidget(massGroup, 0, 1);
    top->setColumnStretch(0, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Material list:", this));
    bottom->addWidget(LabelMatListDate);
    bottom->addStretch();
    bottom->addWidget(GetMat);
    bottom->addWidget(HelpBtn);
    bottom->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(bottom);
    // 800 x 191 at the least, wider or higher where the texts of this desktop's font need it.
    const QSize least = layout->minimumSize();
    // Asked for only once every row is in the layout. A minimum of 830 x 180 gives a window of 830
    // x 191. The user cannot resize it; showMaterial enlarges it by setting new fixed sizes.
    setFixedSize(std::max(800, least.width()), std::max(191, least.height()));

    // Drops the blank that massText and surfaceText put before a value: " 1.2,3" is copied as
    // "1.2,3".
    auto copyWithoutLead = [](QLineEdit* box) {
        QApplication::clipboard()->setText(box->text().mid(1));
    };
    // The lambda is a local of this constructor, so each connection holds its own copy; a
    // reference would dangle by the time of the click.
    connect(ColorButton1, &QPushButton::clicked, this, [=, this] { copyWithoutLead(Material); });
    connect(ColorButton2, &QPushButton::clicked, this, [=, this] { copyWithoutLead(Masse); });
    connect(ColorButton3, &QPushButton::clicked, this, [=, this] { copyWithoutLead(Oberflaeche); });
    connect(GetMat, &QPushButton::clicked, this, [this] { GetMatClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction("Copy to Clipboard", this, [this] { copyCell(); });
        // For a scroll area Qt reports the position in viewport coordinates, so the viewport has
        // to map it. exec() returns when the menu closes, which lets the menu live on the stack.
        menu.exec(StringGrid1->viewport()->mapToGlobal(at));
    });
    // The pause lets the event loop show the window before GetMatClick reads the file on this same
    // thread. FormShow starts the timer only when a part was given.
    Timer1.setSingleShot(true);
    Timer1.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, [this] { GetMatClick(); });
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again when the window is hidden and shown; a second FormShow would move it
    // back and read the part once more.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TForm1::FormShow() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowColour);
    palette.setColor(QPalette::Button, kWindowColour);
    setPalette(palette);
    setAutoFillBackground(true);
    place();
    if (startedWithFile_) {
        Timer1.start();
    } else {
        GetMat->show();
        showMaterial(QString());
    }
    // titles() has kColumnCount entries even for an empty table, so the index below stays in
    // range.
    const std::vector<std::string> titles = table_.titles();
    for (int column = 0; column < kColumnCount; ++column) {
        auto* item = new QTableWidgetItem(QString::fromStdString(titles[column]));
        item->setForeground(Qt::gray);
        StringGrid1->setItem(0, column, item);
        // A title 40 pixels wide makes a column of 65. showLookup may widen it later but does not
        // narrow it.
        StringGrid1->setColumnWidth(column, fontMetrics().horizontalAdvance(item->text()) + 25);
    }
    LabelMatListDate->setText(QString::fromStdString(table_.date()));
}

QPoint placeUnderLauncher(const QRect& launcher, const QSize& size, const QRect& screen) {
    // QRect::bottom() is the last row inside, hence the 1 before the gap of 10. A launcher at
    // (500, 0) of 600 x 70 and a window 800 wide give x = 500 - 100 = 400 and y = 69 + 1 + 10 =
    // 80.
    QPoint at(launcher.left() + (launcher.width() - size.width()) / 2, launcher.bottom() + 1 + 10);
    const int screenRight = screen.left() + screen.width();
    const int screenBottom = screen.top() + screen.height();
    if (at.x() + size.width() > screenRight) at.setX(screenRight - size.width() - 25);
    // Comes after the right edge so that the left one wins: a window 1900 wide, pushed in from the
    // right of a 1920 screen, lands at -5 and is then set to 25.
    if (at.x() < screen.left()) at.setX(screen.left() + 25);
    if (at.y() + size.height() > screenBottom) at.setY(screenBottom - size.height() - 30);
    return at;
}

void TForm1::place() {
    namespace desktop = platform::desktop;
    const desktop::Rect screen = desktop::formPrimaryScreen();
    // The centre of the primary screen stays the place when there is no launcher or its rectangle
    // cannot be had.
    QPoint at(screen.left + (screen.width - width()) / 2,
              screen.top + (screen.height - height()) / 2);
    const desktop::WindowHandle launcher = desktop::findWindow(kLauncherClass, kLauncherCaption);
    if (launcher != 0 && launcher != desktop::WindowHandle(winId())) {
        if (const auto shown = desktop::windowRect(launcher)) {
            // In the form's own pixels, which a display scale makes larger than the screen's.
            const desktop::Rect rect = desktop::toFormPixels(*shown);
            at = placeUnderLauncher(QRect(rect.left, rect.top, rect.width, rect.height), size(),
                                    QRect(screen.left, screen.top, screen.width, screen.height));
        }
    }
    move(at);
    // A window wider than the screen (a large display scale) keeps its title bar on it.
    desktop::fitIntoWorkArea(this);
}

// Decides on stacking before widening. With a window of 800, a box of 400, a need of 900 and room
// for 1000, the 500 missing do not fit, so the groups are stacked. If the box is then 750 wide,
// 150 are still missing and the window becomes 950 wide.
void TForm1::showMaterial(const QString& text) {
    Material->setText(text);
    // The start of the text where the screen is too narrow for all of it.
    Material->setCursorPosition(0);
    const QMargins margins = Material->textMargins();
    const int boxFrame = Material->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The box keeps 2 pixels beside its text, the cursor 1 more.
    const int needed = Material->fontMetrics().horizontalAdvance(text) + margins.left() +
                       margins.right() + 2 * boxFrame + 2 * 2 + 2;
    // A text of 300 pixels with no margins and a frame of 2 needs 300 + 4 + 4 + 2 = 310; in a box
    // of 250 that leaves 60 missing.
    int missing = needed - Material->width();
    if (missing <= 0) return;
    namespace desktop = platform::desktop;
    const desktop::Rect free = desktop::formWorkArea();
    const QRect area(free.left, free.top, free.width, free.height);
    // The window's place (x(), y()) is that of its frame, which the window manager puts around it.
    const QMargins frame = desktop::expectedFrame(this);
    // width() leaves out the frame, so its two sides come off the work area: 1920 with 4 on each
    // side leaves 1912.
    const int room = area.width() - frame.left() - frame.right();
    if (!stacked_ && width() + missing > room) {
        // Too wide for the screen beside the mass and surface: the material takes the whole
        // width, the mass and surface go below it.
        top_->removeWidget(MassGroup);
        // Spans both columns, and AlignLeft keeps the group at its own width instead of stretching
        // it. stacked_ is not reset, so later short texts keep this arrangement.
        top_->addWidget(MassGroup, 1, 0, 1, 2, Qt::AlignLeft);
        stacked_ = true;
        // Drops the cached sizes, so that the minimum height asked for next counts the new row.
        layout()->invalidate();
        setFixedHeight(std::max(height(), layout()->minimumSize().height()));
        // Lays out at once instead of at the next event; otherwise the box width read below would
        // still be the old one.
        layout()->activate();
        missing = needed - Material->width();
        // Held on the screen as it grows downwards.
        const int outerHeight = height() + frame.top() + frame.bottom();
        // If the window is higher than the work area, its top edge is kept and the bottom runs
        // over.
        if (y() + outerHeight > area.bottom() + 1)
            move(x(), std::max(area.top(), area.bottom() + 1 - outerHeight));
        if (missing <= 0) return;
    }
    const int wanted = std::min(width() + missing, room);
    // On a screen with room for less than the present width, wanted comes out smaller; the window
    // then keeps its width rather than shrink.
    if (wanted <= width()) return;
    setFixedWidth(wanted);
    layout()->activate();
    // Held on the screen as it grows to the right.
    const int outerWidth = width() + frame.left() + frame.right();
    if (x() + outerWidth > area.right() + 1)
        move(std::max(area.left(), area.right() + 1 - outerWidth), y());
}

// Runs from the button, where the user picks a file, and from the timer, where partFile_ came from
// the command line and no dialog opens.
void TForm1::GetMatClick() {
    if (!startedWithFile_) {
        QFileDialog open(this, QString(), QString(), "CATPart (*.CATPart)");
        open.setOption(QFileDialog::DontUseNativeDialog, true);
        open.setFileMode(QFileDialog::ExistingFile);
        // Cancelling leaves partFile_ and everything on show from the previous part as they were.
        if (open.exec() != QDialog::Accepted || open.selectedFiles().isEmpty()) return;
        partFile_ = open.selectedFiles().constFirst();
    }
    showMaterial(" Daten werden ermittelt...");
    // Gives the waiting text a chance to be painted before the read blocks this thread.
    QApplication::processEvents();
    std::string bytes, reason;
    if (!readWhole(partFile_, bytes, reason)) {
        setWindowTitle("Densilook - " + QFileInfo(partFile_).fileName());
        // Empties the data row of an earlier part. It also empties the material box, so the reason
        // has to be set after it.
        showLookup({});
        showMaterial(" Cannot read the part file: " + QString::fromStdString(reason));
        return;
    }
    const KeyScan scan = readKey(bytes);
    // The box is modal: the new title and the result appear only after it is closed, and the first
    // key is looked up either way.
    if (scan.moreThanOne) {
        QMessageBox box(QMessageBox::Warning, "Densilook-Material",
                        QString::fromUtf8("Es wurde mehr als ein Material gefunden.\n"
                                          "Angezeigt wird nur das zuerst gefundene, bitte Prüfen!"),
                        QMessageBox::Ok, this);
        platform::desktop::setFormClassName(&box, "TMessageForm");
        box.exec();
    }
    setWindowTitle("Densilook - " + QFileInfo(partFile_).fileName());
    // Both values come from the command line whichever part was picked; the part file supplies
    // only the key.
    Masse->setText(QString::fromStdString(massText(mass_.toStdString())));
    Oberflaeche->setText(QString::fromStdString(surfaceText(surface_.toStdString())));
    showLookup(lookUp(table_, scan.key));
}

void TForm1::showLookup(const Lookup& lookup) {
    // A damaged key may have cut the grid to one row; the data row has to be back before items are
    // put into it.
    StringGrid1->setRowCount(2);
    for (int column = 0; column < kColumnCount; ++column)
        StringGrid1->setItem(1, column, new QTableWidgetItem);
    showMaterial(QString::fromStdString(lookup.material));
    // No cells means that no table line matched or nothing was looked up. The damaged case is
    // recognised by how its text begins, so this wording and that in lookUp must change together.
    if (lookup.cells.empty()) {
        // A damaged key shows the title row alone.
        if (lookup.material.rfind("Material entry corrupt", 0) == 0) StringGrid1->setRowCount(1);
        return;
    }
    for (int column = 0; column < kColumnCount; ++column) {
        const QString text = QString::fromStdString(lookup.cells[column]);
        // The item exists because the loop above put a fresh one into each column; lookUp fills
        // either all kColumnCount cells or none.
        StringGrid1->item(1, column)->setText(text);
        const int wanted = fontMetrics().horizontalAdvance(text) + 25;
        if (StringGrid1->columnWidth(column) < wanted) StringGrid1->setColumnWidth(column, wanted);
    }
}

void TForm1::copyCell() {
    // With no current item the clipboard keeps what it held.
    if (const QTableWidgetItem* item = StringGrid1->currentItem())
        QApplication::clipboard()->setText(item->text());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A right click selects the cell under the mouse before the popup shows.
    if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = StringGrid1->indexAt(mouse->position().toPoint());
            // A click beside the cells gives an invalid index and leaves the earlier selection,
            // which the popup would then copy.
            if (index.isValid()) StringGrid1->setCurrentCell(index.row(), index.column());
        }
    }
    // The base class returns false, so the table still handles the press itself.
    return QWidget::eventFilter(watched, event);
}

void TForm1::HelpBtnClick() {
    namespace desktop = platform::desktop;
    const desktop::WindowHandle launcher = desktop::findWindow(kLauncherClass, kLauncherCaption);
    // Without a launcher the button does nothing; the second test keeps the command from being
    // posted to this window.
    if (launcher == 0 || launcher == desktop::WindowHandle(winId())) return;
    // The launcher's edit box takes the keys of the window: the command as typed characters.
    for (char c : std::string("densilook_help[Do]"))
        desktop::postKey(launcher, uint32_t(static_cast<unsigned char>(c)));
}

}  // namespace densilook
