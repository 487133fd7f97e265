/*
 * Runs the main window around one session, which holds the records, grid rows, header and working
 * folder. The constructor plans the start, and timers then begin a build or an open from the event
 * loop. An open unpacks a container into a temporary folder, loads its records and starts the
 * build that fills the grid. The selected row decides which commands are enabled, and BusyScope
 * holds commands back while work runs. ProjektGeaendert and NeuesProjekt decide whether the user
 * is asked to save before the BOM is replaced or the window closes.
 */
#include "bom_ui/form_main.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include "bom/details.h"
#include "bom/grid_rules.h"
#include "bom/part_number.h"
#include "bom_ui/edit_forms.h"
#include "bom_ui/excel_export.h"
#include "bom_ui/form_matrix.h"
#include "bom_ui/forms.h"
#include "bom_ui/grid_model.h"
#include "bom_ui/help.h"
#include "bom_ui/pictures.h"
#include "bom_ui/progress_panel.h"
#include "colorbutton/colorbutton.h"
#include "form_parts.h"
#include "myfunctions/colors.h"
#include "myfunctions/files.h"
#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"
#include "myfunctions/process.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/image.h"
#include "platform/shell.h"
#include "platform/window_class.h"

namespace strukton {
namespace fs = std::filesystem;
using MyFunctions::ShowMessageAtCursor;
using MyFunctions::WindowsColor;

namespace {

// Windows colour numbers of the main window.
constexpr uint32_t kFormColor = 14408667;  // grey 219
// Blue is the high byte and red the low one: 14939389 splits into blue 227, green 244 and red 253,
// which gives the cream. Taken in Qt's order it would be a light blue.
constexpr uint32_t kMenuColor = 14939389;  // light cream
constexpr uint32_t kSearchNormal = 16119796;
// Set by a search without a match. Typing in the field or selecting a row brings the normal colour
// back.
constexpr uint32_t kSearchNotFound = 5329407;  // light red
// The total weight is grey while it is up to date and red once an edit has made it stale. The hint
// counter uses the same pair for no hints and some hints.
constexpr uint32_t kGrey = 8421504;
constexpr uint32_t kRedColor = 255;
// Both start timers use it, so the first build or open runs from the event loop and not inside the
// constructor or the show event.
constexpr int kStartDelayMs = 25;
// With the bottom band this fixes the grid's height: bands 600 pixels high leave 600 - 122 - 52 =
// 426 for it.
constexpr int kHeaderHeight = 122;  // the header group above the grids
constexpr int kBottomHeight = 52;   // logo, summary and the buttons below them

// The designed widths, one for each grid field in field order. createControls widens a column
// whose title needs more, so these are lower limits at the start.
const std::array<int, 13> kHeaderWidths = {133, 35, 38, 20, 279, 73, 73, 140, 40, 17, 16, 16, 170};

// The width a header section needs to show its title whole: the text and the room the style
// keeps beside it.
int headerWidthFor(const QHeaderView* header, const QString& title) {
    // The style is asked where it would put the label in a test section 1000 pixels wide. What is
    // missing from 1000 is the style's own margin: a label of 992 means 8 pixels, so a title of 50
    // pixels needs 58.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.text = title;
    option.rect = QRect(0, 0, 1000, header->height());
    const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    return header->fontMetrics().horizontalAdvance(title) + option.rect.width() - label.width();
}

// The header keeps its title with one blank in front, as saveTo writes it. Just that blank is
// removed: " Pump.bom" becomes "Pump.bom", and a lone blank becomes empty, which bomLoaded reads
// as no BOM.
std::string withoutLeadingBlank(const std::string& title) {
    return !title.empty() && title[0] == ' ' ? title.substr(1) : title;
}

void information(const QString& text, const QString& caption) {
    ShowMessageAtCursor(text, caption, MyFunctions::mtInformation, MyFunctions::mbOK);
}

fs::path chooseWithDialog(QWidget* owner, FileRequest request, const std::string& proposal) {
    QFileDialog dialog(owner);
    switch (request) {
        case FileRequest::OpenContainer:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilters({"All Container types (*.bom *.fom)",
                                   "Family BOM Container (*.fom)", "BOM Container (*.bom)"});
            break;
        case FileRequest::SaveContainer:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilter("BOM Container (*.bom)");
            dialog.setDefaultSuffix("bom");
            break;
        case FileRequest::SaveText:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilter("Text file   (Separator = Semicolon) (*.txt)");
            dialog.setDefaultSuffix("txt");
            break;
        case FileRequest::OpenVZK3D:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilter("3D-Data (VZK3D) (*.vzk3d)");
            break;
        case FileRequest::OpenDrawing:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilter("2D Drawing (PDF) (*.pdf)");
            break;
    }
    if (!proposal.empty()) dialog.selectFile(fromStd(proposal));
    // Cancelling and an empty selection both give an empty path, which the callers take as a
    // request to stop.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace

// ---- busy ----

TForm1::BusyScope::BusyScope(TForm1& form) : form_(form) {
    // Scopes may nest. busy_ counts them, so only the outermost one disables the commands and only
    // its end enables them again.
    if (form_.busy_++ == 0) form_.setBusy(true);
}

TForm1::BusyScope::~BusyScope() {
    if (--form_.busy_ != 0) return;
    form_.setBusy(false);
    // endWithoutSaving was asked for during the work and put off. It runs from the event loop
    // because this destructor is still inside the method that did the work, which may go on using
    // the window.
    if (form_.endWhenIdle_) QTimer::singleShot(0, &form_, &TForm1::endWithoutSaving);
}

void TForm1::setBusy(bool busy) {
    // Disabling the group and the header keeps each command's own enabled state for afterwards.
    bomCommands_->setEnabled(!busy);
    // The grid is not a child of the header and stays enabled, so StringGrid1DblClick tests busy()
    // itself. The buttons, the view box and the search field follow their parent.
    header_->setEnabled(!busy);
}

// ---- creation (`FormCreate`) ----

TForm1::TForm1(const StartOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options) {
    platform::desktop::setFormClassName(this, "TForm1");
    setWindowTitle("Strukton");
    setFont(QFont("Tahoma", 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, WindowsColor(kFormColor));
    setPalette(pal);
    setMinimumSize(1024, 400);

    // Held as a function object, so the chooser can be exchanged without touching the commands
    // that use it. An empty path must mean cancelled.
    chooseFile = [this](FileRequest request, const std::string& proposal) {
        return chooseWithDialog(this, request, proposal);
    };
    // exit() just tells the event loop to stop and then returns, so code after a call still runs.
    // Callers therefore return right after it.
    endProgram = [this] {
        hide();
        QCoreApplication::exit(0);
    };

    // The order matters: the table takes the model in createControls, createMenus connects the
    // buttons made there, and the windows below are connected to the actions made by createMenus.
    model_ = new BomGridModel(session, thumbnails, this);
    createControls();
    createMenus();

    FormDetails = new TFormDetails(this);
    FormSaveOptions = new TFormSaveOptions(this);
    FormComment = new TFormComment(this);
    FormVersionCheck = new TFormVersionCheck(this);
    FormAbout = new TFormAbout(this);
    FormPartProductName = new TFormPartProductName(this);
    FormMaterialName = new TFormMaterialName(this);
    FormWeightDensity = new TFormWeightDensity(this);
    FormMerge = new TFormMerge(this);
    FormRemovePart = new TFormRemovePart(this);
    FormDeleteNoneVolumes = new TFormDeleteNoneVolumes(this);
    FormValueList = new TFormValueList(this);
    connectEditCommands();
    excelExports = new ExcelExports(*this);
    FormMatrixBOM = new TFormMatrixBOM(*this);
    connect(MatrixBOM1, &QAction::triggered, this, &TForm1::MatrixBtnClick);
    // The path must be set before the load command, which has no argument to take it from.
    openFamilyContainer = [this](const fs::path& file) {
        FormMatrixBOM->FamilyBOMContainerPfad = file;
        // The matrix window takes the main window's place: never both on the screen.
        hide();
        FormMatrixBOM->showInPlaceOfMain();
        FormMatrixBOM->LoadFOMBtnClick();
    };
    // The key is looked for in the hidden tag-tail cell of each row, and the first row that
    // contains it is selected. A key found nowhere leaves the selection alone.
    connect(FormVersionCheck, &TFormVersionCheck::rowKeySelected, this,
            [this](const std::string& key) {
                for (size_t row = 0; row < session.grid.rowCount(); ++row)
                    if (bom::contains(session.grid.cell(row, bom::kTagTailCell), key)) {
                        selectRow(static_cast<int>(row));
                        return;
                    }
            });
    // The details window's buttons trigger the same actions as the main window, so they do nothing
    // while a build has those actions disabled.
    connect(FormDetails, &TFormDetails::enlargeImage, ShowImage1, &QAction::trigger);
    connect(FormDetails, &TFormDetails::view2D, View2D1, &QAction::trigger);
    connect(FormDetails, &TFormDetails::view3D, Show3D1, &QAction::trigger);
    connect(FormDetails, &TFormDetails::viewComment, ShowEditComment1, &QAction::trigger);
    connect(FormComment, &TFormComment::commentStored, this, [this] {
        ProjektGeaendert = true;
        StringGrid1Click();
    });
    // Directly, not through the popup's action: a disabled action would not run and the window
    // would close as if the comment were gone.
    connect(FormComment, &TFormComment::removeComment, this, &TForm1::DeleteComment1Click);

    // Timer1 runs the build and Timer2 the open without a dialog. Both are single shots: a build
    // that takes longer than the interval must not be started again by its own timer.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(kStartDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setSingleShot(true);
    Timer2->setInterval(kStartDelayMs);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    // Follows the creation of controls and menus because setView below writes to the view box and
    // the check marks.
    plan_ = bom::planStart({options_.arguments,
                            MyFunctions::ReadRegString("Tessa", "CurrentRegKey", ""),
                            bom::multiBomChosen(), options_.programPath});
    Struktonview = plan_.struktonview;
    setView(plan_.view);
    if (Struktonview) {
        // Struktonview: no window to work in, only the progress of the build and the export.
        setWindowTitle("Struktonview");
        menuBar()->hide();
        // A fixed border with the system menu alone: one size, and the window manager is asked
        // for the menu and Close but no minimise or maximise button.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        setFixedSize(400, 100);
        Progressbar->setStaysVisible(true);
        // The panel was made inside the scroll area, which is the central widget and is hidden
        // below; as its child the panel would vanish with it. Changing the parent also hides a
        // widget in Qt, hence the show() that follows.
        Progressbar->setParent(this);
        Progressbar->show();
        centralWidget()->hide();
        // Put off until the event loop runs, because exit() has no effect before that.
        if (plan_.endAtOnce) QTimer::singleShot(0, this, [this] { endProgram(); });
    } else {
        resize(1024, 672);
    }

    NeuesProjekt = plan_.newProject;
    session.folder = plan_.folder;
    // The viewer paths depend on the folder, so they have to be made again whenever session.folder
    // changes, as OpenBtnClick does.
    viewers = bom::viewerPaths(session.folder);
    if (plan_.buildExport) {
        std::string error;
        // The error is kept rather than shown, as there is no visible window yet. Timer1Timer
        // shows it in place of the build.
        if (!bom::readExportFile(plan_.exportFile, session.records, &error)) startError_ = error;
        session.index = bom::RecordIndex();  // made by the build the timer starts
        Timer1->start();
    }
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    // A window smaller than its bands (a small screen at a large scale) scrolls them; one that
    // holds them shows no scroll bars and looks as designed.
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    setCentralWidget(scroller);
    // The header, both grids and the bottom row live in this widget, not in the window. It can be
    // larger than the visible area, so layoutControls measures it and not the window.
    auto* central = bands_ = new QWidget;
    header_ = new QWidget(central);

    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, header_);
        return l;
    };
    PictolistLocked = label("");
    auto* bomLabel = label("BOM: ");
    ModellName = label("");
    QFont titleFont = font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    ModellName->setFont(titleFont);
    bomLabel->setFont(titleFont);
    auto* weightLabel = label("Total Weight~ ");
    GesamtGewicht = label("");
    auto* dateLabel = label("Date of Creation");
    ErstellDatum = label("");
    auto* creatorLabel = label("Created by");
    Ersteller = label("");
    LabelHinweise = label("Hints: ");
    Hinweise = label("000");
    Hinweise->setAlignment(Qt::AlignCenter);
    Hinweise->setAutoFillBackground(true);

    auto glyphButton = [this](const QString& picture, const QString& hint) {
        auto* b = new TColorButton(header_);
        b->setGlyph(StruktonPicture(picture));
        b->setColor(WindowsColor(kFormColor));
        b->setToolTip(hint);
        b->setFixedSize(36, 36);
        return b;
    };
    RefreshBtn = glyphButton("Refresh", "Update BOM");
    OpenBtn = glyphButton("Open", "Open BOM container");
    CompareBtn = glyphButton("Compare", "Compare BOM");
    SaveProjectBtn = glyphButton("Save", "Save BOM container");
    CBViewMode = new QComboBox(header_);
    CBViewMode->addItems({"Singel Level BOM", "Multi Level BOM", "Matrix BOM"});
    ExcelConfigBtn = glyphButton("ExcelConfig", "Customize Excel BOM formate");
    SendToExcelBtn = glyphButton("SendToExcel", "Create Excel BOM");
    AssemblyChartBtn = glyphButton("AssemblyChart", "Create Assembly Flowchart");
    MirrorBtn = glyphButton("Mirror", "Mirror Product");
    HideNoneVolumesBtn = glyphButton("HideNoneVolumes", "Hide \"None Volumes\"");
    DeleteNoneVolumesBtn = glyphButton("DeleteNoneVolumes", "Delete \"None Volumes\"");
    // Enabled by setUpdateBomEnabled once an edit has left the grid behind the records.
    RefreshBtn->setEnabled(false);
    ExcelConfigBtn->setEnabled(false);

    auto rowButton = [this](const QString& hint) {
        auto* b = new TOutlookBtn(header_);
        b->setToolTip(hint);
        b->setFixedSize(36, 36);
        return b;
    };
    ShowImgBtn = rowButton("Show image");
    ShowCommentBtn = rowButton("Show comment");
    View2DBtn = rowButton("Show 2D data");
    Show3DBtn = rowButton("Show 3D data");

    Edit1 = new QLineEdit(header_);
    Edit1->installEventFilter(this);
    SearchBtn = new TColorButton(header_);
    SearchBtn->setText("Search");
    SearchBtn->setGlyph(StruktonPicture("Search"));
    SearchBtn->setColor(WindowsColor(kFormColor));
    setSearchColor(kSearchNormal);

    // Header positions: the title rows, wider where a caption needs it, then the button row.
    const int titleRight = MyFunctions::PlaceForTexts({
        {PictolistLocked, QRect(8, 8, 24, 28)},
        {bomLabel, QRect(40, 6, 50, 22)},
        {ModellName, QRect(90, 6, 520, 22)},
        {weightLabel, QRect(40, 32, 80, 16)},
        {GesamtGewicht, QRect(120, 32, 200, 16)},
        {dateLabel, QRect(640, 8, 90, 16)},
        {ErstellDatum, QRect(735, 8, 150, 16)},
        {creatorLabel, QRect(640, 28, 90, 16)},
        {Ersteller, QRect(735, 28, 150, 16)},
        {LabelHinweise, QRect(900, 8, 40, 18)},
        {Hinweise, QRect(940, 7, 40, 20)},
    });
    // Buttons are 36 wide and 38 apart, so the first four stand at 8, 46, 84 and 122 and leave x
    // at 160. The view box starts at 164, the next six buttons at 300, the row buttons at 538, and
    // the search field at 700.
    int x = 8;
    const int y = 56;
    for (QWidget* w :
         std::initializer_list<QWidget*>{RefreshBtn, OpenBtn, CompareBtn, SaveProjectBtn}) {
        w->move(x, y);
        x += 38;
    }
    CBViewMode->setGeometry(x + 4, y + 7, 130, 22);
    x += 140;
    for (QWidget* w :
         std::initializer_list<QWidget*>{ExcelConfigBtn, SendToExcelBtn, AssemblyChartBtn,
                                         MirrorBtn, HideNoneVolumesBtn, DeleteNoneVolumesBtn}) {
        w->move(x, y);
        x += 38;
    }
    x += 10;
    for (QWidget* w :
         std::initializer_list<QWidget*>{ShowImgBtn, ShowCommentBtn, View2DBtn, Show3DBtn}) {
        w->move(x, y);
        x += 38;
    }
    Edit1->setGeometry(x + 10, y + 7, 150, 22);
    const int buttonRight =
        MyFunctions::PlaceForTexts({{SearchBtn, QRect(x + 166, y + 4, 84, 28)}});
    // Only widens. Without wider captions the search button ends at 690 + 166 + 84 = 940, and with
    // 8 pixels of margin that is below the 1024 set in the constructor, which then stays.
    setMinimumWidth(std::max(minimumWidth(), std::max(titleRight, buttonRight) + 8));

    // The header grid: its titles, and the widths the user drags there drive the BOM grid.
    StringGrid2 = new QTableWidget(0, bom::kFieldCount, central);
    QStringList titles;
    for (auto title : bom::kHeaders)
        titles << QString::fromUtf8(title.data(), static_cast<int>(title.size()));
    StringGrid2->setHorizontalHeaderLabels(titles);
    StringGrid2->verticalHeader()->hide();
    StringGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid2->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A style's own minimum could be wider than the narrow flag columns, which are designed 16
    // pixels wide.
    StringGrid2->horizontalHeader()->setMinimumSectionSize(0);
    for (int column = 0; column < bom::kFieldCount; ++column)
        StringGrid2->setColumnWidth(
            column, std::max(kHeaderWidths[column],
                             headerWidthFor(StringGrid2->horizontalHeader(), titles[column])));
    // The picture column cannot be dragged, since applyHeaderWidths gives it its width each time.
    StringGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    // applyHeaderWidths resizes a section of this same header and would call itself through the
    // signal. DoNotDraw breaks that circle and also lets FormShow set many widths before they are
    // applied once.
    connect(StringGrid2->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!DoNotDraw) applyHeaderWidths();
    });

    StringGrid1 = new QTableView(central);
    // Must come before the selection connection below: setModel gives the view a new selection
    // model, and a connection to the old one would stay silent.
    StringGrid1->setModel(model_);
    StringGrid1->setItemDelegate(new BomGridDelegate(StringGrid1));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(100);
    StringGrid1->horizontalHeader()->setMinimumSectionSize(0);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setShowGrid(true);
    StringGrid1->setWordWrap(false);
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse presses in an item view go to its viewport, so a filter on the table itself would not
    // see them.
    StringGrid1->viewport()->installEventFilter(this);
    QPalette gridPalette = StringGrid1->palette();
    gridPalette.setColor(QPalette::Base, WindowsColor(kGridBackground));
    StringGrid1->setPalette(gridPalette);
    // The header grid has no scroll bar of its own. Shifting its sections by the same offset keeps
    // the titles above their columns.
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { StringGrid2->horizontalHeader()->setOffset(value); });
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { StringGrid1Click(); });
    // A click on the row that is current already changes no row, yet is a selection all the same
    // (the value list reads it again).
    connect(StringGrid1, &QTableView::pressed, this, [this](const QModelIndex& index) {
        // rowAtPress_ is taken in eventFilter before the table handles the press. Going from row 3
        // to row 5 is reported by the selection signal and 5 differs from 3 here, so the handler
        // runs once; pressing row 3 again changes no selection and is caught here.
        if (index.row() == rowAtPress_) StringGrid1Click();
    });
    connect(StringGrid1, &QTableView::doubleClicked, this, [this] { StringGrid1DblClick(); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (currentRow() >= 0) PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
    applyHeaderWidths();

    Logo = new QLabel(central);
    Logo->setObjectName("Logo");
    Logo->setPixmap(QPixmap::fromImage(StruktonPicture("Logo")));
    Logo->installEventFilter(this);
    LabelVorkommen = new QLabel(central);
    LabelVorkommen->setWordWrap(true);
    LabelVorkommen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HelpBtn = new TColorButton(central);
    HelpBtn->setText("Help");
    HelpBtn->setColor(WindowsColor(kFormColor));
    CloseBtn = new TColorButton(central);
    CloseBtn->setText("Close");
    CloseBtn->setColor(WindowsColor(kFormColor));
    connect(HelpBtn, &QPushButton::clicked, this, &TForm1::HelpBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    // The bands keep the design's width; the grid may shrink to one row, as it scrolls.
    central->setMinimumSize(minimumWidth(),
                            kHeaderHeight + kBottomHeight +
                                StringGrid1->verticalHeader()->defaultSectionSize() +
                                StringGrid1->horizontalScrollBar()->sizeHint().height() +
                                2 * StringGrid1->frameWidth());
    scroller->setWidget(central);

    // Over the part of the window in sight, not the scrolled bands.
    Progressbar = new ProgressPanel(scroller);
    Progressbar->resize(420, 64);
    // Brings the resize of the bands to eventFilter. They can change size when the window's own
    // resizeEvent has already run, for example when the scroll area fits them afterwards.
    central->installEventFilter(this);
    setNeedWeightRefresh(false);
}

void TForm1::createMenus() {
    bomCommands_ = new QActionGroup(this);
    // The group serves only to enable and disable its members together. The default policy is
    // exclusive and would make checking one checkable command uncheck another, tying the hide
    // command to the view marks.
    bomCommands_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // Makes a command that is blocked while the window is busy. Without a menu the action is added
    // to the window itself, as a shortcut works only for an action that belongs to some widget.
    auto command = [this](QMenu* menu, const QString& text,
                          const QKeySequence& key = QKeySequence()) {
        QAction* action = menu ? menu->addAction(text) : new QAction(text, this);
        if (!key.isEmpty()) action->setShortcut(key);
        if (!menu) addAction(action);
        bomCommands_->addAction(action);
        return action;
    };

    QMenuBar* bar = menuBar();
    File1 = bar->addMenu("File");
    Open1 = command(File1, "Open BOM container...");
    Save1 = command(File1, "Save container", QKeySequence("Ctrl+S"));
    Saveas1 = command(File1, "Save as...");
    File1->addSeparator();
    // Made without the helper and so outside the group: it can be chosen while work runs, and
    // closeQuery then refuses to close.
    Exit1 = File1->addAction("Exit");
    Exit1->setShortcut(QKeySequence("Ctrl+X"));

    QMenu* viewMenu = bar->addMenu("View");
    QuantityBOM1 = command(viewMenu, "Single Level BOM");
    QuantityBOM1->setCheckable(true);
    StructureBOM1 = command(viewMenu, "Multi Level BOM");
    StructureBOM1->setCheckable(true);
    MatrixBOM1 = command(viewMenu, "Matrix BOM");
    viewMenu->addSeparator();
    HidePartsProductswithhintNoneVolume1 =
        command(viewMenu, "Show/Hide Parts/Products with hint \"None Volume\"");
    HidePartsProductswithhintNoneVolume1->setCheckable(true);
    viewMenu->addSeparator();
    UpdateBOM1 = command(viewMenu, "Update BOM", QKeySequence("Ctrl+U"));
    UpdateBOM1->setEnabled(false);

    QMenu* exportMenu = bar->addMenu("Export");
    SendtoExcel1 = command(exportMenu, "Send to Excel", QKeySequence("Ctrl+E"));
    Saveastextfile3 = command(exportMenu, "Save as text file", QKeySequence("Ctrl+T"));
    ExcelCommentList1 = command(exportMenu, "Excel comment list");

    QMenu* extraMenu = bar->addMenu("Extra");
    DeleteNoneVolumes1 = command(extraMenu, "Delete \"None Volumes\"");
    SymmetryProduct1 = command(extraMenu, "Symmetry Product");

    QMenu* helpMenu = bar->addMenu("Help");
    Contents1 = helpMenu->addAction("Contents...");
    Contents1->setShortcut(QKeySequence(Qt::Key_F1));
    About1 = helpMenu->addAction("About...");
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, WindowsColor(kMenuColor));
    barPalette.setColor(QPalette::Button, WindowsColor(kMenuColor));
    bar->setPalette(barPalette);

    CompareBOM1 = command(nullptr, "Compare BOM");
    AssemblyChart1 = command(nullptr, "Create Assembly Flowchart");
    ShowImg1 = command(nullptr, "Show image");
    ShowComment1 = command(nullptr, "Show comment");
    View2D1 = command(nullptr, "Show 2D data");
    Show3D1 = command(nullptr, "Show 3D data");

    PopupMenu1 = new QMenu(this);
    Details1 = command(PopupMenu1, "Details...");
    CopyPartNumbertoClipboard1 = command(PopupMenu1, "Copy Part Number to Clipboard");
    Image1 = PopupMenu1->addMenu("Image");
    ShowImage1 = command(Image1, "Show Image", QKeySequence("Ctrl+I"));
    ReplaceImage1 = command(Image1, "Replace Image...");
    ReplaceImage1->setEnabled(false);
    Comment1 = PopupMenu1->addMenu("Comment");
    ShowEditComment1 = command(Comment1, "Show/Edit Comment", QKeySequence("Ctrl+K"));
    AddComment1 = command(Comment1, "Add Comment...");
    RemoveComment1 = command(Comment1, "Remove Comment");
    Drawing2D1 = PopupMenu1->addMenu("2D Drawing");
    ShowDrawing1 = command(Drawing2D1, "Show Drawing");
    AddReplaceDrawing1 = command(Drawing2D1, "Add/Replace Drawing...");
    RemoveDrawing1 = command(Drawing2D1, "Remove Drawing");
    Data3D1 = PopupMenu1->addMenu("3D Data");
    Show3DData1 = command(Data3D1, "Show 3D Data", QKeySequence("Ctrl+D"));
    AddReplace3DData1 = command(Data3D1, "Add/Replace 3D Data");
    Remove3DData1 = command(Data3D1, "Remove 3D Data");
    ModifyValuesMenu = PopupMenu1->addMenu("Modify Values");
    ModifyValues1 = ModifyValuesMenu->menuAction();
    // The submenu's own action joins the group, so the whole submenu is blocked during work and
    // not just its entries.
    bomCommands_->addAction(ModifyValues1);
    MirrorFlag1 = command(ModifyValuesMenu, "Mirror Flag    (set/remove)");
    PartProductName1 = command(ModifyValuesMenu, "Part  Name");
    Material1 = command(ModifyValuesMenu, "Material Name");
    Weight1 = command(ModifyValuesMenu, "Weight / Density");
    RemovePart1 = command(PopupMenu1, "Remove Part");
    MergeProduct1 = command(PopupMenu1, "Merge Product");
    ToggleShowHide1 = command(PopupMenu1, "Toggle Show/Hide");
    for (QAction* a : {ShowImage1, ShowEditComment1, Show3DData1})
        addAction(a);  // their keys work without the menu open

    PopupMenuMond = new QMenu(this);
    ShowValueList1 = command(PopupMenuMond, "Show Value List");
    Showlogfile1 = command(PopupMenuMond, "Show log file");

    // This window's own commands.
    connect(Open1, &QAction::triggered, this, [this] { OpenBtnClick(); });
    connect(OpenBtn, &QPushButton::clicked, this, [this] {
        if (!busy()) OpenBtnClick();
    });
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    connect(Saveas1, &QAction::triggered, this, [this] { Saveas1Click(); });
    connect(SaveProjectBtn, &QPushButton::clicked, this, [this] { SaveProjectBtnClick(); });
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    connect(QuantityBOM1, &QAction::triggered, this, [this] { viewFromMenu(0); });
    connect(StructureBOM1, &QAction::triggered, this, [this] { viewFromMenu(1); });
    // activated comes from the user's choice alone. currentIndexChanged would also answer to
    // setView and start a build from inside it.
    connect(CBViewMode, qOverload<int>(&QComboBox::activated), this, &TForm1::CBViewModeChange);
    connect(HidePartsProductswithhintNoneVolume1, &QAction::triggered, this,
            [this] { HideNoneVolumeBtnClick(); });
    connect(HideNoneVolumesBtn, &QPushButton::clicked, this, &TForm1::HideNoneVolumeBtnClick);
    connect(UpdateBOM1, &QAction::triggered, this, &TForm1::RefreshBtnClick);
    // The button triggers the action instead of calling the handler, so button, menu entry and
    // shortcut obey the same enabled state. The same holds for the other buttons connected to
    // actions.
    connect(RefreshBtn, &QPushButton::clicked, UpdateBOM1, &QAction::trigger);
    connect(Saveastextfile3, &QAction::triggered, this, &TForm1::Saveastextfile3Click);
    connect(SymmetryProduct1, &QAction::triggered, this, &TForm1::SymmetryBtnClick);
    connect(MirrorBtn, &QPushButton::clicked, SymmetryProduct1, &QAction::trigger);
    connect(Contents1, &QAction::triggered, this, &TForm1::HelpBtnClick);
    connect(About1, &QAction::triggered, this, [this] { FormAbout->exec(); });
    connect(Details1, &QAction::triggered, this, &TForm1::StringGrid1DblClick);
    connect(CopyPartNumbertoClipboard1, &QAction::triggered, this,
            &TForm1::CopyPartNumbertoClipboard1Click);
    connect(SearchBtn, &QPushButton::clicked, this, &TForm1::SearchBtnClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm1::SearchBtnClick);
    // The colour of a failed search belongs to the text that was searched, so changed text takes
    // it away, including text changed without a key press.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { setSearchColor(kSearchNormal); });

    // Buttons whose commands other windows carry out.
    connect(CompareBtn, &QPushButton::clicked, CompareBOM1, &QAction::trigger);
    connect(CompareBOM1, &QAction::triggered, this, &TForm1::CompareBtnClick);
    connect(SendToExcelBtn, &QPushButton::clicked, SendtoExcel1, &QAction::trigger);
    connect(AssemblyChartBtn, &QPushButton::clicked, AssemblyChart1, &QAction::trigger);
    connect(DeleteNoneVolumesBtn, &QPushButton::clicked, DeleteNoneVolumes1, &QAction::trigger);
    connect(ShowImgBtn, &TOutlookBtn::clicked, ShowImg1, &QAction::trigger);
    connect(ShowCommentBtn, &TOutlookBtn::clicked, ShowComment1, &QAction::trigger);
    connect(View2DBtn, &TOutlookBtn::clicked, View2D1, &QAction::trigger);
    connect(Show3DBtn, &TOutlookBtn::clicked, Show3D1, &QAction::trigger);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutControls();
}

void TForm1::layoutControls() {
    const int w = bands_->width(), h = bands_->height();
    header_->setGeometry(0, 0, w, kHeaderHeight - 22);
    // The header grid shows its title row and nothing else. It is placed so that its lower edge
    // meets the top of the BOM grid at kHeaderHeight.
    const int headerRow = StringGrid2->horizontalHeader()->sizeHint().height();
    StringGrid2->setGeometry(4, kHeaderHeight - headerRow, w - 8, headerRow);
    StringGrid1->setGeometry(4, kHeaderHeight, w - 8,
                             std::max(0, h - kHeaderHeight - kBottomHeight));
    Logo->setGeometry(8, h - kBottomHeight + 8, 110, 36);
    LabelVorkommen->setGeometry(126, h - kBottomHeight + 8, std::max(0, w - 340), 36);
    HelpBtn->setGeometry(w - 200, h - kBottomHeight + 10, 90, 28);
    CloseBtn->setGeometry(w - 100, h - kBottomHeight + 10, 90, 28);
    // In this mode the bands are hidden and the panel is the window's whole content. Otherwise it
    // is centred over the visible area, which differs from the bands when they scroll.
    if (Struktonview) {
        Progressbar->setGeometry(0, 0, width(), height());
    } else {
        const QWidget* inSight = centralWidget();
        Progressbar->move((inSight->width() - Progressbar->width()) / 2,
                          (inSight->height() - Progressbar->height()) / 2);
    }
}

void TForm1::applyHeaderWidths() {
    // The header's first column is as wide as a thumbnail; the grid's is one pixel narrower.
    DoNotDraw = true;
    StringGrid2->setColumnWidth(0, 132);
    DoNotDraw = false;
    // Column 0 is copied as well and set again after the loop, to 131 for a header width of 132.
    for (int column = 0; column < bom::kFieldCount; ++column)
        StringGrid1->setColumnWidth(column, StringGrid2->columnWidth(column));
    StringGrid1->setColumnWidth(0, StringGrid2->columnWidth(0) - 1);
    // This cell holds keys for finding a row, as the version check does, and is not meant to be
    // read in the grid.
    StringGrid1->setColumnHidden(bom::kTagTailCell, true);
}

// ---- start-up ----

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event also comes when the window returns after being hidden, as it is for the matrix
    // window. Running FormShow again would clear the modified flag and put the stored size back.
    if (!OnShowNurEinmal) {
        OnShowNurEinmal = true;
        FormShow();
    }
}

void TForm1::FormShow() {
    if (QScreen* screen = this->screen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - rect().center());
    }
    ProjektGeaendert = false;
    thumbnails.clearMadeFlag();
    setUpdateBomEnabled(false);
    LabelVorkommen->clear();
    setRowButton(ShowImgBtn, "view_img", false);
    setRowButton(ShowCommentBtn, "view_Comment", false);
    setRowButton(View2DBtn, "view_2d", false);
    setRowButton(Show3DBtn, "view_3d", false);
    showHeader();

    // The open waits for the timer so that the window is set up and on the screen before a long
    // unpacking begins.
    if (plan_.openAtStart) Timer2->start();

    if (!Struktonview) {
        // Struktonview neither reads nor writes the settings, so its small fixed window does not
        // replace the size stored for the normal one.
        settings = bom::readStruktonSettings(bom::struktonIniFile());
        // A stored size below the minimum is raised to it: a width of 800 with a minimum of 1024
        // gives 1024.
        resize(std::max(settings.width, minimumWidth()),
               std::max(settings.height, minimumHeight()));
        if (settings.doColumnsWidth) {
            DoNotDraw = true;
            // Column 1 is stored at index 0 and column 11 at index 10. Column 0 has a fixed width
            // and the last column simply gets plenty of room, so neither is stored; finishClose
            // uses the same mapping.
            for (int column = 1; column <= 11; ++column)
                StringGrid2->setColumnWidth(column, settings.columns[column - 1]);
            StringGrid2->setColumnWidth(12, 2000);
            DoNotDraw = false;
            applyHeaderWidths();
        }
        // Centred a second time because the stored size may differ from the one used above.
        if (QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    bom::deleteOldTempFolders(bom::userFolder(), std::chrono::system_clock::now());
}

void TForm1::Timer1Timer() {
    // Lets pending paint events through first, since the build then keeps this thread occupied.
    QCoreApplication::processEvents();
    // The export file could not be read, so there is nothing to build. Struktonview has no window
    // to work in and ends after the message.
    if (!startError_.empty()) {
        showError(startError_);
        startError_.clear();
        if (Struktonview) endProgram();
        return;
    }
    DoHandShakeFileClick();
}

void TForm1::Timer2Timer() {
    // An open waits for a build that is still running.
    if (busy()) {
        // The single shot is started again and keeps asking every 25 ms until the build has ended.
        Timer2->start();
        return;
    }
    OpenOhneDialog = true;
    OpenBtnClick();
}

// ---- the header ----

bool TForm1::bomLoaded() const {
    // The title decides, not the number of rows: a BOM whose rows are all filtered out still
    // counts as loaded, while clearHeader makes this false.
    return !withoutLeadingBlank(session.header.title).empty();
}

void TForm1::clearHeader() {
    // This empties the grid rows too, so a caller has to tell the model around it, as OpenBtnClick
    // does with beginBuild and endBuild.
    session.header = bom::BomHeader();
    session.grid.clear();
    showHeader();
}

void TForm1::showHeader() {
    const bom::BomHeader& h = session.header;
    ModellName->setText(fromStd(h.title));
    ErstellDatum->setText(fromStd(h.creationDate).trimmed());
    Ersteller->setText(fromStd(h.creator).trimmed());
    GesamtGewicht->setText(fromStd(h.totalWeight));
    const bool locked = h.locked;
    PictolistLocked->setPixmap(
        QPixmap::fromImage(StruktonPicture(locked ? "BOMLocked" : "BOMUnlocked")));
    PictolistLocked->setToolTip(locked ? "BOM container is locked" : "BOM container is unlocked");
    // A locked BOM cannot be saved in place, mirrored or stripped of its none volumes. Save as is
    // not in the list and stays available.
    for (QWidget* w :
         std::initializer_list<QWidget*>{SaveProjectBtn, DeleteNoneVolumesBtn, MirrorBtn})
        w->setEnabled(!locked);
    for (QAction* a : {Save1, DeleteNoneVolumes1, SymmetryProduct1})
        a->setEnabled(!locked);
}

void TForm1::setRowButton(TOutlookBtn* button, const char* picture, bool enabled) {
    // The enabled picture has the same name with an ending: "view_2d" becomes "view_2d_active".
    button->setBitmap(StruktonPicture(QString(picture) + (enabled ? "_active" : "")));
    button->setEnabled(enabled);
}

void TForm1::setSearchColor(uint32_t windowsColor) {
    QPalette pal = Edit1->palette();
    pal.setColor(QPalette::Base, WindowsColor(windowsColor));
    Edit1->setPalette(pal);
}

void TForm1::setUpdateBomEnabled(bool enabled) {
    RefreshBtn->setEnabled(enabled);
    UpdateBOM1->setEnabled(enabled);
}

void TForm1::setNeedWeightRefresh(bool need) {
    // The model and the label are set together so that the grid and the total agree on whether the
    // weights are stale.
    model_->setNeedWeightRefresh(need);
    QPalette pal = GesamtGewicht->palette();
    pal.setColor(QPalette::WindowText, WindowsColor(need ? kRedColor : kGrey));
    GesamtGewicht->setPalette(pal);
}

void TForm1::setView(bom::View view) {
    // Records the view and sets both check marks and the box, but builds nothing. The grid keeps
    // the rows of the old view until the caller starts a build.
    session.view = view;
    const bool single = view == bom::View::SingleLevel;
    QuantityBOM1->setChecked(single);
    StructureBOM1->setChecked(!single);
    CBViewMode->setCurrentIndex(single ? 0 : 1);
}

// ---- the build ----

bool TForm1::DoHandShakeFileClick() {
    // The build can let events through, and a command arriving then must not start a second one on
    // the same session.
    if (session.building) return false;
    bom::BuildOutcome outcome;
    {
        // The inner block ends the busy state before the messages and the export below.
        // SendtoExcel1 belongs to the blocked group, and triggering it while disabled would do
        // nothing.
        BusyScope busy(*this);
        StringGrid1->hide();
        clearHintCounter();
        model_->beginBuild();
        model_->setDrawPictures(false);
        // Allows finishGridDisplay to run once for this build, from whichever place reaches it
        // first.
        gridShownAfterBuild_ = false;
        session.thumbnails = &thumbnails;

        bom::BuildEnvironment environment;
        environment.userName = MyFunctions::GetWindowsUserName();
        environment.progress = &Progressbar->buildProgress();
        // Called in the middle of the build when versions conflict, so it has to undo the wait
        // state for the dialog and restore it afterwards.
        environment.resolveConflicts = [this](bom::VersionConflicts& c) { resolveConflicts(c); };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        outcome = bom::build(session, environment);
        QApplication::restoreOverrideCursor();
        Progressbar->finish();
        if (outcome.ok) {
            finishGridDisplay();
        } else {
            // The model has to leave its build state on failure too. The header is shown as the
            // failed build left it.
            model_->endBuild();
            showHeader();
        }
    }
    if (!outcome.ok) {
        showError(outcome.error);
        emit buildFinished(false);
        if (Struktonview) endProgram();
        return false;
    }
    if (auto summary = bom::productSummary(session.grid, session.view)) {
        FormDetails->setSummary(*summary);
        LabelVorkommen->setText(fromStd(summary->occurrenceLine()));
    }
    emit buildFinished(true);
    if (Struktonview) {
        // The BOM goes straight to Excel, and the program ends.
        SendtoExcel1->trigger();
        endProgram();
        return true;
    }
    // A new grid starts at its top row, highlighted and in view: the row commands act on it. (The
    // focus alone would make a cell current without selecting its row.)
    selectRow(0);
    StringGrid1->setFocus();
    StringGrid1Click();
    // Started from the event loop, because RefreshBtnClick calls this method again and would
    // otherwise nest one build inside the end of another.
    if (outcome.updateRequested) QTimer::singleShot(0, this, &TForm1::RefreshBtnClick);
    return true;
}

void TForm1::clearHintCounter() {
    Hinweise->setText("000");
    for (QLabel* l : {Hinweise, LabelHinweise})
        l->setStyleSheet(QString("color: %1;").arg(WindowsColor(kGrey).name()));
}

void TForm1::finishGridDisplay() {
    // Runs at the end of a good build, or earlier when the version check needs a visible grid. In
    // the second case the call at the end returns here.
    if (gridShownAfterBuild_) return;
    gridShownAfterBuild_ = true;
    model_->endBuild();
    model_->setDrawPictures(true);
    showHeader();
    const bool hints = session.header.hintCount > 0;
    // A count of 7 shows as 7 in white on red, while no hints show as 000 in the grey set by
    // clearHintCounter.
    Hinweise->setText(hints ? QString::number(session.header.hintCount) : "000");
    if (hints) {
        Hinweise->setStyleSheet(
            QString("color: white; background-color: %1;").arg(WindowsColor(kRedColor).name()));
        LabelHinweise->setStyleSheet(QString("color: %1;").arg(WindowsColor(kRedColor).name()));
    }
    StringGrid1->show();
    applyHeaderWidths();
    setRowButton(ShowImgBtn, "view_img", true);
}

void TForm1::resolveConflicts(bom::VersionConflicts& conflicts) {
    // The grid is complete when the version check runs: show it, so that choosing an entry
    // selects its row.
    finishGridDisplay();
    Progressbar->finish();
    // Override cursors form a stack. The wait cursor is taken off for the dialog and put back
    // after it, so that the restore in DoHandShakeFileClick still finds one to remove.
    QApplication::restoreOverrideCursor();
    FormVersionCheck->run(conflicts, session.header.customerId);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm1::RefreshBtnClick() {
    // Remembered because a build selects the first row. If the grid has become shorter than this
    // row, selectRow ignores the number and the first row stays selected.
    const int row = currentRow();
    DoHandShakeFileClick();
    // Cleared after the build, since the grid now matches the records again.
    setUpdateBomEnabled(false);
    setNeedWeightRefresh(false);
    selectRow(row);
    StringGrid1Click();
    StringGrid1->viewport()->update();
}

// ---- views and filters ----

void TForm1::CBViewModeChange(int index) {
    // The box has already changed to the user's choice when this runs. This is the index to put
    // back when the view does not change after all.
    const int shown = session.view == bom::View::SingleLevel ? 0 : 1;
    if (!bomLoaded()) {
        CBViewMode->setCurrentIndex(shown);
        information("Please open a BOM first!", "Strukton - No BOM container loaded");
        return;
    }
    setRowButton(View2DBtn, "view_2d", false);
    setRowButton(Show3DBtn, "view_3d", false);
    setRowButton(ShowCommentBtn, "view_comment", false);
    // The matrix is a window of its own and not a view of this grid, so the box returns to the
    // present view and session.view is left alone.
    if (index == 2) {
        CBViewMode->setCurrentIndex(shown);
        MatrixBOM1->trigger();
        return;
    }
    setView(index == 0 ? bom::View::SingleLevel : bom::View::MultiLevel);
    DoHandShakeFileClick();
}

void TForm1::viewFromMenu(int index) {
    if (!bomLoaded()) {
        setView(session.view);  // the menu's own check mark is undone
        information("Please open a BOM first!", "Strukton - No BOM container loaded");
        return;
    }
    CBViewModeChange(index);
}

void TForm1::HideNoneVolumeBtnClick() {
    if (!bomLoaded()) {
        // A checkable action flips its mark before the handler runs, so without a BOM the mark is
        // set back to the real state.
        HidePartsProductswithhintNoneVolume1->setChecked(session.hideNoneVolume);
        information("Please open BOM first!", "Strukton - No container loaded");
        return;
    }
    setRowButton(View2DBtn, "view_2d", false);
    setRowButton(Show3DBtn, "view_3d", false);
    setRowButton(ShowCommentBtn, "view_comment", false);
    // The flag takes effect only through the build, which decides anew which records become rows.
    session.hideNoneVolume = !session.hideNoneVolume;
    HidePartsProductswithhintNoneVolume1->setChecked(session.hideNoneVolume);
    DoHandShakeFileClick();
}

void TForm1::SymmetryBtnClick() {
    if (!bomLoaded()) {
        information("Please open BOM first!", "Strukton - No BOM container loaded");
        return;
    }
    if (ShowMessageAtCursor("Are you sure to symmetry the entire product?", "Strukton",
                            MyFunctions::mtConfirmation,
                            MyFunctions::mbYes | MyFunctions::mbNo) != MyFunctions::mrYes)
        return;
    // Asked before any flag is changed, so that a save stores the product as it was and Cancel
    // leaves it untouched.
    if (!savePrompt()) return;
    const int row = currentRow();
    bom::toggleMirrorFlags(session.records.lines);
    // The index is made from the record lines and has to follow their change before the build uses
    // it.
    session.index.rebuild(session.records.lines);
    DoHandShakeFileClick();
    selectRow(row);
    StringGrid1Click();
    if (session.grid.rowCount() > 0) {
        // The first row is the top product, and its mirror flag after the build tells which form
        // of the title is right.
        const bool topMirrored = session.grid.cell(0, bom::FieldMirror) == "X";
        session.header.title =
            " " + bom::mirroredTitle(withoutLeadingBlank(session.header.title), topMirrored);
        ModellName->setText(fromStd(session.header.title));
    }
    // Makes SaveProjectBtnClick ask for a name, and keeps savePrompt and closeQuery asking until
    // the mirrored product is saved.
    NeuesProjekt = true;
}

// ---- rows ----

int TForm1::currentRow() const {
    // Gives -1 for an empty grid. An invalid current index also has row -1, so callers need one
    // test for both.
    if (model_->rowCount() == 0) return -1;
    return StringGrid1->currentIndex().row();
}

void TForm1::selectRow(int row) {
    // Out-of-range numbers are ignored on purpose: callers pass rows remembered from before a
    // build, and -1 when there was none.
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex index = model_->index(row, 1);
    StringGrid1->setCurrentIndex(index);
    StringGrid1->selectRow(row);
    StringGrid1->scrollTo(index);
}

// Brings all row-dependent commands in line with the current row. It is called after selections,
// file edits, builds and clearing, and with no row it switches these commands off.
void TForm1::StringGrid1Click() {
    setSearchColor(kSearchNormal);
    const int row = currentRow();
    const fs::path mirroredViewer = viewers.solidscopeMirrored;
    std::error_code ec;
    // The mirrored viewer counts as present when its file exists or the shell can resolve its
    // name. The error code form of exists() keeps an unreadable path from throwing.
    const bool mirroredViewerPresent =
        !session.folder.empty() &&
        (fs::exists(mirroredViewer, ec) || platform::shell::resolveProgram(mirroredViewer));
    // No row is passed as the row count, one past the last row, because the parameter is unsigned
    // and cannot carry -1.
    const bom::RowFacts facts =
        bom::rowFacts(session.grid, row < 0 ? session.grid.rowCount() : static_cast<size_t>(row),
                      BOMLocked(), mirroredViewerPresent);
    const bom::RowCommands c = bom::rowCommands(facts);
    Details1->setEnabled(c.details);
    Image1->menuAction()->setEnabled(c.image);
    Comment1->menuAction()->setEnabled(c.comment);
    Drawing2D1->menuAction()->setEnabled(c.drawing);
    Data3D1->menuAction()->setEnabled(c.data3D);
    ModifyValues1->setEnabled(c.modifyValues);
    RemovePart1->setEnabled(c.removePart);
    MergeProduct1->setEnabled(c.mergeProduct);
    ShowDrawing1->setEnabled(c.showDrawing);
    AddReplaceDrawing1->setEnabled(c.addReplaceDrawing);
    RemoveDrawing1->setEnabled(c.removeDrawing);
    Show3DData1->setEnabled(c.show3DData);
    AddReplace3DData1->setEnabled(c.addReplace3DData);
    Remove3DData1->setEnabled(c.remove3DData);
    ShowEditComment1->setEnabled(c.showEditComment);
    AddComment1->setEnabled(c.addComment);
    RemoveComment1->setEnabled(c.removeComment);
    setRowButton(View2DBtn, "view_2d", c.button2D);
    setRowButton(Show3DBtn, "view_3d", c.button3D);
    setRowButton(ShowCommentBtn, "view_comment", c.buttonComment);
    // The details window has its own buttons for the same commands and would otherwise offer a
    // drawing or 3D data the row does not have.
    FormDetails->View2DBtn->setEnabled(c.button2D);
    FormDetails->View3DBtn->setEnabled(c.button3D);
    FormDetails->ViewCommentBtn->setEnabled(c.buttonComment);
    // Written even while the value list is hidden, so the list starts from the right row when it
    // is used. Without a row it holds -1, which ReadValuesClick refuses.
    FormValueList->EditGridPos->setText(QString::number(row));
    if (FormValueList->isVisible() && row >= 0) ReadValuesClick();
    emit rowSelectionUpdated(row);
}

void TForm1::StringGrid1DblClick() {
    const int row = currentRow();
    if (busy() || row < 0) return;
    // The mirror flag is part of the lookup, so a mirrored part can have a different thumbnail
    // from the plain one with the same image key.
    const int index =
        thumbnails.pictureIndex(std::string(session.grid.cell(row, bom::FieldImage)),
                                std::string(session.grid.cell(row, bom::FieldMirror)));
    // An index outside the list, such as a negative one, gives the "ImageNo" picture instead of
    // reading past the thumbnails.
    const platform::image::Image picture =
        index >= 0 && index < static_cast<int>(thumbnails.thumbnails().size())
            ? thumbnails.thumbnails()[index]
            : toImage(StruktonPicture("ImageNo"));
    FormDetails->fill(bom::detailsOf(session.grid, row, session.view),
                      toQImage(platform::image::resizeLanczos3(picture, 54, 41)));
    FormDetails->exec();
}

void TForm1::SearchBtnClick() {
    const std::string text = Edit1->text().toStdString();
    // The last word found goes along with the new text, so the search can tell a repeated search
    // from a new one. With no current row it starts from row 0.
    const auto found = bom::searchRow(session.grid, text, SuchWort, std::max(0, currentRow()));
    if (!found) {
        setSearchColor(kSearchNotFound);
        return;
    }
    // Remembered only after a match, so a failed search does not count as the last word found.
    SuchWort = text;
    selectRow(static_cast<int>(*found));
    StringGrid1Click();
}

void TForm1::CopyPartNumbertoClipboard1Click() {
    const int row = currentRow();
    if (row < 0) return;
    // The part number is derived from the name by rules that depend on the customer, so they are
    // made from the loaded BOM's header each time.
    const bom::PartNumberRules rules(session.header.customerId);
    QGuiApplication::clipboard()->setText(
        fromStd(rules.GetPartNumber(session.grid.cell(row, bom::FieldName))));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (StringGrid1 && watched == StringGrid1->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        // Must be read here, before the table sees the press, because afterwards the current row
        // may already be the one under the mouse.
        rowAtPress_ = currentRow();
        // The right button alone makes the row under the mouse current, for the popup menu. The
        // grid stays where it is and does not see the press: scrolling a half-shown row into view
        // would move another row under the mouse, and the grid would make that one current.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton && mouse->buttons() == Qt::RightButton) {
            // A press below the last row gives an invalid index and leaves the selection as it is.
            const QModelIndex at = StringGrid1->indexAt(mouse->position().toPoint());
            if (at.isValid()) {
                StringGrid1->setAutoScroll(false);
                StringGrid1->setCurrentIndex(model_->index(at.row(), 1));
                StringGrid1->selectRow(at.row());
                StringGrid1->setAutoScroll(true);
            }
            return true;
        }
    } else if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) setSearchColor(kSearchNormal);
    } else if (watched == bands_ && event->type() == QEvent::Resize) {
        layoutControls();
    } else if (watched == Logo && event->type() == QEvent::MouseButtonDblClick) {
        // A double click arms the logo's hidden menu.
        if (Logo->contextMenuPolicy() != Qt::CustomContextMenu) {
            // The test of the policy lets this connection be made once. A second double click
            // would otherwise connect again and open the menu twice.
            Logo->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(Logo, &QWidget::customContextMenuRequested, this,
                    [this](const QPoint& at) { PopupMenuMond->popup(Logo->mapToGlobal(at)); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- open, save, close ----

void TForm1::showError(const std::string& message) {
    ShowMessageAtCursor(fromStd(message), "Strukton", MyFunctions::mtError, MyFunctions::mbOK);
}

void TForm1::removeBomFolder() {
    // Only the folder this run unpacked into, or the macro's working folder while it holds the
    // BOM built from it: a folder of the user's stays whatever its name, and so does the folder a
    // container was opened from.
    if (tempFolder_ && tempFolder_->path() == session.folder) {
        tempFolder_->remove();
        // Forgetting the folder keeps a later call from matching and removing it again.
        tempFolder_.reset();
    } else if (plan_.buildExport && session.folder == plan_.folder &&
               bom::isBomWorkingFolder(session.folder)) {
        MyFunctions::DeletePath(bom::bomWorkingFolder().string());
    }
}

bool TForm1::savePrompt() {
    // True means that the caller may go on and drop the BOM. That covers nothing to save, an
    // answer of No and a successful save; Cancel and a closed box give false.
    if (!ProjektGeaendert && !NeuesProjekt) return true;
    const auto answer =
        ShowMessageAtCursor("BOM has not been saved yet.\n\r \n\rSave BOM container now?",
                            "Strukton - modified or new...", MyFunctions::mtConfirmation,
                            MyFunctions::mbYes | MyFunctions::mbNo | MyFunctions::mbCancel);
    if (answer == MyFunctions::mrNo) return true;
    if (answer != MyFunctions::mrYes) return false;
    // Go on only when the BOM was saved: the action that follows may remove its folder.
    return SaveProjectBtnClick();
}

void TForm1::OpenBtnClick() {
    if (busy() || !savePrompt()) return;
    fs::path file;
    // The start-up open takes its container from the program's arguments or path. The flag is used
    // up below, so later opens ask with a dialog.
    if (OpenOhneDialog) {
        file = bom::containerWithoutDialog(options_.arguments, options_.programPath);
    } else {
        file = chooseFile(FileRequest::OpenContainer, "");
        // Nothing has been cleared up to here, so cancelling keeps the present BOM as it was.
        if (file.empty()) return;
    }
    OpenOhneDialog = false;
    // A family container goes to the matrix window, and the BOM loaded here is not replaced by it.
    if (bom::isFamilyContainer(file)) {
        if (openFamilyContainer) {
            openFamilyContainer(file);
            hide();
        }
        return;
    }

    BusyScope busy(*this);
    // Has to run while tempFolder_ and session.folder still name the old folder. Once the new one
    // is created below, the old folder could no longer be recognised as this run's own.
    removeBomFolder();
    session.records.lines.clear();
    session.index.rebuild(session.records.lines);
    session.container.clear();
    // The model is told around the clearing because clearHeader also empties the grid rows it
    // shows.
    model_->beginBuild();
    clearHeader();
    model_->endBuild();
    StringGrid1->hide();
    // Nothing of the BOM that is gone stays to act on, whether or not the new one opens.
    LabelVorkommen->clear();
    clearHintCounter();
    setRowButton(ShowImgBtn, "view_img", false);
    setUpdateBomEnabled(false);
    setNeedWeightRefresh(false);
    // With no rows left this switches off the row commands and their buttons.
    StringGrid1Click();

    std::string error;
    tempFolder_ = bom::TempBomFolder::create(bom::userFolder(), &error);
    if (!tempFolder_) {
        // An empty folder keeps later commands, such as the log file, from using the one just
        // removed.
        session.folder.clear();
        showError(error);
        return;
    }
    session.folder = tempFolder_->path();
    viewers = bom::viewerPaths(session.folder);

    // The container as it is before it is read: a save tells from it whether someone else saved
    // since.
    const bom::FileStamp opened = bom::fileStamp(file);
    if (!unpackContainer(file, session.folder, "Strukton - Open Error!")) return;
    // Set only after a good unpacking, so a container that failed to open does not become the
    // target of a later save.
    session.container = file;
    session.containerStamp = opened;
    if (!session.loadRecords(&error)) {
        showError(error);
        return;
    }
    thumbnails.clearMadeFlag();
    ProjektGeaendert = false;
    NeuesProjekt = false;
    // Unreadable values bring a warning but do not stop the open, and the BOM is built all the
    // same.
    if (const auto unreadable = bom::unreadableValues(session.records.lines); !unreadable.empty())
        warning(fromStd(bom::unreadableValuesMessage(unreadable)), "Strukton - Open");
    // The build runs from the timer, after this method has returned and its busy scope has ended.
    Timer1->start();
}

bool TForm1::unpackContainer(const fs::path& container, const fs::path& folder,
                             const char* failureCaption) {
    Progressbar->start(" Decompressing BOM container...", 100);
    std::string error;
    bom::OpenFailure why = bom::OpenFailure::None;
    const bool opened = bom::openContainer(container, folder, bom::containerPassword(),
                                           Progressbar->containerProgress(), &error, &why);
    Progressbar->finish();
    if (!opened)
        ShowMessageAtCursor(
            why == bom::OpenFailure::TooLarge ? fromStd(error) : bom::kOpenFailedMessage,
            failureCaption, MyFunctions::mtWarning, MyFunctions::mbOK);
    return opened;
}

void TForm1::switchToSingleLevelForSave() {
    // A container always holds the single-level rows.
    if (session.view == bom::View::MultiLevel) {
        // Changing the view is not enough, as the rows come from a build. A pending update is
        // built through RefreshBtnClick, which also clears the pending state, so the check at the
        // end does not build a second time.
        setView(bom::View::SingleLevel);
        if (UpdateBOM1->isEnabled())
            RefreshBtnClick();
        else
            DoHandShakeFileClick();
    }
    if (UpdateBOM1->isEnabled()) RefreshBtnClick();
}

bool TForm1::refuseUnbuiltSave() {
    // A pending Update BOM builds again before the save.
    if (session.buildFailure.empty() || UpdateBOM1->isEnabled()) return false;
    // Reached when the last build failed and no update is pending, so the rows do not represent
    // the records and would be saved that way.
    showError(bom::unbuiltSaveMessage(session.buildFailure));
    return true;
}

// A returned stamp means the file may be replaced. Without one, saveAs tells the two other cases
// apart: true asks for another name, false gives the save up.
std::optional<bom::FileStamp> TForm1::agreeToReplace(const fs::path& container, bool& saveAs) {
    const bom::SaveConflict conflict = bom::saveConflict(session, container);
    const QString name = "\"" + fromStd(container.filename().string()) + "\"";
    switch (conflict.kind) {
        case bom::SaveConflict::None:
            return conflict.found;
        case bom::SaveConflict::LockedNow:
            // Never over a locked container; the user's BOM may go elsewhere.
            saveAs = ShowMessageAtCursor(
                         name +
                             " is a locked BOM container, which is not saved over.\n\nSave "
                             "this BOM under another name?",
                         "Strukton - BOM container locked", MyFunctions::mtWarning,
                         MyFunctions::mbYes | MyFunctions::mbNo) == MyFunctions::mrYes;
            return std::nullopt;
        case bom::SaveConflict::ChangedSince:
            break;
    }
    // The stamp counts nanoseconds and Qt wants milliseconds, a factor of 1000000:
    // 1700000000000000000 becomes 1700000000000.
    const QString when = QDateTime::fromMSecsSinceEpoch(conflict.found.modified / 1000000)
                             .toString("dd.MM.yyyy hh:mm:ss");
    // Enter keeps the other user's work: No is the default.
    if (ShowMessageAtCursor(name + " was saved again (" + when +
                                ") after this BOM was opened: someone else saved changes to "
                                "it.\n\nReplace it with this BOM? Their changes would be "
                                "lost.\n\nNo keeps their container; this BOM may then be "
                                "saved under another name.",
                            "Strukton - BOM container changed", MyFunctions::mtConfirmation,
                            MyFunctions::mbYes | MyFunctions::mbNo, 0,
                            MyFunctions::mbNo) == MyFunctions::mrYes)
        return conflict.found;
    saveAs = true;
    return std::nullopt;
}

TForm1::SaveResult TForm1::saveTo(const fs::path& container, bool saveAs, bool lock) {
    bool otherName = false;
    // Settled before the busy state and the progress panel begin, since it may have to ask the
    // user.
    const std::optional<bom::FileStamp> replaces = agreeToReplace(container, otherName);
    if (!replaces) return otherName ? SaveResult::OtherName : SaveResult::NotSaved;
    BusyScope busy(*this);
    std::error_code ec;
    // Without a usable image cache the save has to prepare before it can compress. The panel then
    // starts without a percentage, and compressing stays false until the first progress report
    // arrives.
    const bool cacheMissing =
        !fs::exists(session.folder / bom::files::kImageCache, ec) || thumbnails.cacheStale();
    bool compressing = !cacheMissing;
    if (cacheMissing)
        Progressbar->start("Preparing to save. Please wait...", 0);
    else
        Progressbar->start(" Compressing BOM container...", 100);
    bom::ContainerProgress barProgress = Progressbar->containerProgress();
    // The first report marks the change from preparing to compressing, so the caption changes then
    // and only once.
    auto progress = [&](double percent) {
        if (!compressing) {
            compressing = true;
            Progressbar->start(" Compressing BOM container...", 100);
        }
        barProgress(percent);
    };
    // The stamp the user agreed to replace travels with the request, so the save knows which state
    // of the file the answer was about.
    bom::SaveRequest request{container, saveAs, lock, MyFunctions::GetWindowsUserName(), replaces};
    std::string error;
    const bool saved = bom::saveContainer(session, request, progress, &error);
    Progressbar->finish();
    // The modified flag stays set after a failure, so closing still asks for a save.
    if (!saved) {
        showError(error);
        return SaveResult::NotSaved;
    }
    ProjektGeaendert = false;
    // The blank in front follows the header's own form, which withoutLeadingBlank expects.
    session.header.title = " " + container.filename().string();
    showHeader();
    return SaveResult::Saved;
}

bool TForm1::Save1Click() {
    if (!bomLoaded()) {
        information("Please open BOM first!", "Strukton - No container loaded");
        return false;
    }
    // A BOM built from an export has no container yet and needs a name first.
    if (session.container.empty()) return Saveas1Click();
    if (refuseUnbuiltSave()) return false;
    // Must come before saveTo, which writes the session with the rows it then holds.
    switchToSingleLevelForSave();
    switch (saveTo(session.container, false, BOMLocked())) {
        case SaveResult::Saved:
            return true;
        case SaveResult::OtherName:
            // The target is locked or was changed by someone else, and the user chose to keep it
            // and save elsewhere.
            return Saveas1Click();
        case SaveResult::NotSaved:
            break;
    }
    return false;
}

bool TForm1::Saveas1Click() {
    if (!bomLoaded()) {
        information("Please open BOM first!", "Strukton - No container loaded");
        return false;
    }
    if (refuseUnbuiltSave()) return false;
    fs::path file;
    // Asked again while the chosen file must stay as it is and the user wants another name.
    for (SaveResult result = SaveResult::OtherName; result != SaveResult::Saved;) {
        // The result starts as OtherName so that the body runs at least once. A failed or refused
        // save ends the loop here.
        if (result == SaveResult::NotSaved) return false;
        FormSaveOptions->exec();
        if (FormSaveOptions->Abbruch) return false;
        file = chooseFile(FileRequest::SaveContainer, withoutLeadingBlank(session.header.title));
        if (file.empty()) return false;
        // A name typed as Pump becomes Pump.bom, while one with an extension is kept as typed.
        if (!file.has_extension()) file += ".bom";
        switchToSingleLevelForSave();
        result = saveTo(file, true, FormSaveOptions->lockBom());
    }
    if (FormSaveOptions->withViewer()) {
        // The running program beside the container, named like it: it opens it at start.
        const fs::path copy = (file.parent_path() / file.stem()).lexically_normal();
        std::error_code ec;
        fs::copy_file(options_.programPath, copy, fs::copy_options::overwrite_existing, ec);
        // The container is already saved at this point, so a failed copy is reported but the save
        // still counts as done.
        if (ec)
            showError("Cannot copy the BOM viewer to \"" + copy.string() + "\": " + ec.message());
    }
    NeuesProjekt = false;
    ProjektGeaendert = false;
    return true;
}

bool TForm1::SaveProjectBtnClick() {
    return NeuesProjekt ? Saveas1Click() : Save1Click();
}

bool TForm1::closeQuery() {
    if (Struktonview) return true;
    // The files of a running build or save are still in use, so the window stays open.
    if (busy()) return false;
    QString question;
    if (NeuesProjekt) question = "BOM has not been saved yet. Save BOM container now?";
    // For a BOM that is both new and modified this question replaces the one above, so the user is
    // asked once.
    if (ProjektGeaendert)
        question = "Save changes to " + fromStd(withoutLeadingBlank(session.header.title));
    if (!question.isEmpty()) {
        const auto answer =
            ShowMessageAtCursor(question, "Strukton", MyFunctions::mtConfirmation,
                                MyFunctions::mbYes | MyFunctions::mbNo | MyFunctions::mbCancel);
        // Cancel and a closed box keep the window open. No goes on and drops the changes.
        if (answer != MyFunctions::mrYes && answer != MyFunctions::mrNo) return false;
        // The window stays open when the BOM was not saved after all.
        if (answer == MyFunctions::mrYes && !Save1Click()) return false;
    }
    finishClose();
    return true;
}

void TForm1::finishClose() {
    // The save question must be settled first, because this removes the folder with the unpacked
    // files.
    removeBomFolder();
    if (compareFolder_) compareFolder_->remove();

    settings.width = width();
    settings.height = height();
    settings.doColumnsWidth = true;
    for (int column = 1; column <= 11; ++column)
        settings.columns[column - 1] = StringGrid2->columnWidth(column);
    // The compare window keeps its own size and widths in `settings` (and marks them as taken).
    std::string error;
    bom::writeStruktonSettings(bom::struktonIniFile(), settings,
                               &error);  // as a setting: best effort
    emit closing();
}

void TForm1::endWithoutSaving() {
    // Keeps finishClose from running a second time after a close that has already gone through.
    if (closeChecked_) return;  // closed already
    // A build or save that runs ends first: its files are still in use.
    if (busy()) {
        endWhenIdle_ = true;
        return;
    }
    // Also over a question that is open (the close's own among them): they end with the program.
    if (!Struktonview) finishClose();
    // Set before the signal goes out, so that a close event arriving afterwards is accepted
    // without another question.
    closeChecked_ = true;
    hide();
    emit closed();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // endWithoutSaving may have set the flag already, in which case the close passes without
    // questions.
    if (!closeChecked_ && !closeQuery()) {
        event->ignore();
        return;
    }
    closeChecked_ = true;
    event->accept();
    emit closed();
}

// ---- exports and help ----

void TForm1::Saveastextfile3Click() {
    if (!bomLoaded()) {
        information("Please open BOM first!", "Strukton - No container loaded");
        return;
    }
    std::vector<std::string> headers;
    // The titles are taken from the header grid, so the text file begins with the same column
    // names as the window.
    for (int column = 0; column < StringGrid2->columnCount(); ++column)
        headers.push_back(StringGrid2->horizontalHeaderItem(column)->text().toStdString());
    const std::vector<std::string> lines = bom::textExportLines(headers, session.grid);
    const fs::path file = chooseFile(FileRequest::SaveText, "");
    if (file.empty()) return;
    BusyScope busy(*this);
    std::string error;
    // ANSI is the preferred encoding, and encodingThatHolds picks from the text itself, so
    // characters outside ANSI can lead to another one.
    if (!bom::writeTextLines(file, lines, &error,
                             bom::encodingThatHolds(lines, bom::TextEncoding::Ansi)))
        showError(error);
}

void TForm1::HelpBtnClick() {
    std::string error;
    if (!openHelp(&error)) showError(error);
}

}  // namespace strukton
