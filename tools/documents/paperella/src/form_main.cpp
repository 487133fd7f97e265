/*
 * Runs a dialog that puts together a document designation from pre-number, number, suffix,
 * revision, name and variant, and hands the answer to a waiting macro. The first argument picks
 * the mode; FormShow loads the settings and fills the boxes, and has to come before FormActivate,
 * which arranges what that mode shows. NewNumberBtnClick takes a number from the list file of the
 * pre-number, and ApplyBtnClick checks the boxes and records the entry. Abbruch stays true until
 * Apply succeeds, and FormClose reads it to write either the cancelled or the accepted answer.
 */
#include "form_main.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>

#include "form_controls.h"
#include "form_list.h"
#include "form_setup.h"
#include "form_startup_docs.h"
#include "hand_back.h"
#include "myfunctions/colors.h"
#include "myfunctions/controls.h"
#include "myfunctions/files.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/lists.h"
#include "myfunctions/messages.h"
#include "myfunctions/process.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "pictures.h"
#include "platform/shell.h"
#include "platform/temp_folder.h"

namespace paperella {

using MyFunctions::WindowsColor;

namespace {

constexpr uint32_t kNormalColour = 0xF5F7F4;
// Marks a box whose content stopped a step, and colours the "New #" caption when a silent fetch
// finds no list file. The change handlers of the boxes take the mark off again through normal().
constexpr uint32_t kMarkedColour = 0x5151FF;
constexpr uint32_t kFormColour = 0xDBDBDB;

// The settings keep the chosen size as a row number of this table, so a new size belongs at the
// end: one put in the middle would shift the stored choices.
const char* const kFrameSizes[] = {"A3",       "A2",       "A1",       "A0",
                                   "A0 +50%",  "A0 +100%", "A0 +150%", "A0 +200%",
                                   "A0 +250%", "A0 +300%", "A0 +350%", "A0 +400%"};
// FormShow reads this table and kDocTypeWords with the same index, and docType() casts the row of
// the box to DocType. The three orders therefore have to match.
const char* const kDocTypeIcons[] = {"icon_part", "icon_product", "icon_drawing",
                                     "icon_drawing_not_associated"};

// Where the designation boxes stand inside their group.
constexpr int kBoxTop = 34;
constexpr int kLabelTop = 17;
// The height of the row of the logo, the hint and the buttons below the controls.
constexpr int kBottomRowHeight = 40;

QLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 21);
    return e;
}

// Gives the inner line edit of a combo box, or the box itself if it is a line edit. The result is
// null for a combo box that is not editable, as the pre-number box is in the Velmora edition, so
// callers have to test it.
QLineEdit* lineEditOf(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(box);
}

MyFunctions::TMsgDlgType dialogType(paperella::MessageKind kind) {
    switch (kind) {
        case paperella::MessageKind::Warning:
            return MyFunctions::mtWarning;
        case paperella::MessageKind::Error:
            return MyFunctions::mtError;
        case paperella::MessageKind::Information:
            return MyFunctions::mtInformation;
        case paperella::MessageKind::Confirmation:
            // Confirmation leaves the switch and shares the return below with a value outside the
            // enumeration.
            break;
    }
    return MyFunctions::mtConfirmation;
}

std::vector<std::string> lines(const QString& text) {
    // Splitting an empty text would give one empty line, so no text is turned into no lines here.
    // Otherwise blank lines count: "a\n\nb" gives three entries, and "a\n" gives "a" and an empty
    // one.
    if (text.isEmpty()) return {};
    std::vector<std::string> result;
    for (const QString& line : text.split('\n'))
        result.push_back(line.toStdString());
    return result;
}

// The reverse of lines(): the entries "a" and "b" become "a\nb", without a line break at the end,
// and no entries become an empty text.
QString joined(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list.join('\n');
}

}  // namespace

// The mode has to be known before createControls, because placeBottomRow reads it there. The three
// secondary forms do not exist until createControls is through, so nothing called from it may use
// them; nomenclature() tests FormSetup for that case.
TForm1::TForm1(const QStringList& arguments)
    : ToolDialog(dialogParameters(), arguments), arguments_(arguments) {
    setObjectName("Form1");
    mode_ = modeOf(argument(1).toStdString());
    WinCol = WindowsColor(kNormalColour);
    createControls();
    // The secondary forms, in the order the program has always created them.
    FormStartupDocs = new TFormStartupDocs(this);
    FormStartupDocs->onRefresh = [this] { refreshStartUpNames(); };
    FormSetup = new TFormSetup(this);
    FormList = new TFormList(this);
    // Starting a timer that is already running begins its wait again. The starts in FormShow and
    // ComboBoxDocTypeChange thus merge into one Timer1Timer call when they follow each other
    // before the event loop gets its turn.
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

TForm1::~TForm1() = default;

// Counts from 1: argument(1) is the first entry of arguments_. An index outside the list gives an
// empty text, so callers may ask for argument(3) without checking how many arguments came.
QString TForm1::argument(int index) const {
    return index >= 1 && index <= arguments_.size() ? arguments_[index - 1] : QString();
}

// A box without a selection has the index -1 and counts as a Part, so the result can always be
// used as an index into kDocTypeWords.
DocType TForm1::docType() const {
    const int index = ComboBoxDocType->currentIndex();
    return index >= 0 && index <= 3 ? DocType(index) : DocType::Part;
}

// True just for DocType::Drawing, whose designation comes from the active document.
// DrawingNotAssociated is not included: it keeps its designation boxes and gets a number of its
// own. The modes that take an existing designation do not look at the type box at all.
bool TForm1::isDrawing() const {
    return !takesExistingDesignation(mode_) && docType() == DocType::Drawing;
}

// Builds the controls at fixed pixel places and connects the signals last. The handlers reach
// across the whole form, for instance CBProjectDirClick to InsertBtn in the bottom row, so a
// signal during the construction would meet pointers that are not set yet.
void TForm1::createControls() {
    // The controls stand in the base dialog's content area, which scrolls where the free part of
    // the screen is lower than the form. The base dialog's own row (logo, Apply, Cancel) becomes
    // this form's bottom row, in the place below the content area that the base dialog keeps on
    // the screen.
    client_ = contentArea();
    bottomRow_ = new QWidget(this);
    bottomRow_->setObjectName("BottomRow");
    // The cast needs the base dialog to use a box layout, and the index 1 needs the content area
    // to be its first entry; only then does the row land directly below it.
    static_cast<QBoxLayout*>(layout())->insertWidget(1, bottomRow_);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    MainMenu = new QMenuBar(this);
    QMenu* extras = MainMenu->addMenu("Extras");
    Settings1 = extras->addAction("Settings");
    connect(Settings1, &QAction::triggered, this, &TForm1::Settings1Click);
    layout()->setMenuBar(MainMenu);

    // Project path.
    GroupBox1 = new QGroupBox(client_);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 4, 651, 64);
    CBProjectDir = new QCheckBox(" Save in selected project directory", GroupBox1);
    CBProjectDir->setObjectName("CBProjectDir");
    CBProjectDir->setGeometry(8, 12, 300, 18);
    CBSameAsTopProduct = new QCheckBox("Use Same location as Top-Product", GroupBox1);
    CBSameAsTopProduct->setObjectName("CBSameAsTopProduct");
    CBSameAsTopProduct->setGeometry(400, 12, 240, 18);
    ComboBoxProjectDir = new QComboBox(GroupBox1);
    ComboBoxProjectDir->setObjectName("ComboBoxProjectDir");
    ComboBoxProjectDir->setEditable(true);
    ComboBoxProjectDir->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxProjectDir->setGeometry(8, 34, 600, 22);
    LabelProjectDir = CBProjectDir->findChild<QLabel*>();
    // Has the same place and width as ComboBoxProjectDir. The two are shown in turn: this text
    // while the location of the top product is used, the combo box otherwise.
    EditSameAsTopProduct = edit(GroupBox1, "EditSameAsTopProduct", 8, 34, 600);
    EditSameAsTopProduct->setReadOnly(true);
    EditSameAsTopProduct->setText(" Same as Top-Product !!!");
    paintBox(EditSameAsTopProduct, QColor(0xC0, 0xDC, 0xC0));  // money green
    EditSameAsTopProduct->hide();
    SaveBtn = new TOutlookBtn(GroupBox1);
    SaveBtn->setObjectName("SaveBtn");
    SaveBtn->setStyle(TOutlookBtn::bsNone);
    SaveBtn->setGeometry(614, 32, 26, 26);
    SaveBtn->setBitmap(picture("save_disk_small_active"));

    // Document.
    GroupBox2 = new QGroupBox(client_);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setGeometry(8, 72, 651, 64);
    ComboBoxDocType = new QComboBox(GroupBox2);
    ComboBoxDocType->setObjectName("ComboBoxDocType");
    ComboBoxDocType->setGeometry(8, kBoxTop - 2, 180, 22);
    LabelDrawingSize = placedLabel(GroupBox2, "Frame size:", 200, kLabelTop - 2);
    ComboBoxDrawingSize = new QComboBox(GroupBox2);
    ComboBoxDrawingSize->setObjectName("ComboBoxDrawingSize");
    ComboBoxDrawingSize->setGeometry(200, kBoxTop - 2, 100, 22);
    for (const char* size : kFrameSizes)
        ComboBoxDrawingSize->addItem(size);
    // A frame size only where a drawing is chosen (the modes that keep a document's type never
    // choose one).
    ComboBoxDrawingSize->setCurrentIndex(-1);
    ComboBoxDrawingSize->setEnabled(false);
    LabelStartUp = placedLabel(GroupBox2, "Use startup document:", 312, kLabelTop - 2);
    ComboBoxStartUp = new QComboBox(GroupBox2);
    ComboBoxStartUp->setObjectName("ComboBoxStartUp");
    ComboBoxStartUp->setGeometry(312, kBoxTop - 2, 220, 22);
    ManageStartUpDocsBtn = new QPushButton("  Add/Remove ", GroupBox2);
    ManageStartUpDocsBtn->setObjectName("ManageStartUpDocsBtn");
    ManageStartUpDocsBtn->setAutoDefault(false);
    ManageStartUpDocsBtn->setGeometry(540, kBoxTop - 4, 100, 25);

    // Designation.
    GroupBox3 = new QGroupBox(client_);
    GroupBox3->setObjectName("GroupBox3");
    GroupBox3->setGeometry(8, 142, 651, 198);
    LabelPreNumber = placedLabel(GroupBox3, "Pre #", 8, kLabelTop);
    EditPartNumber1 = new QComboBox(GroupBox3);
    EditPartNumber1->setObjectName("EditPartNumber1");
    EditPartNumber1->setEditable(true);
    // Without NoInsert, Enter would add the typed text as a new item. The items are meant to be
    // just the codes of the edition, and settingsToStore saves a row number among them.
    EditPartNumber1->setInsertPolicy(QComboBox::NoInsert);
    EditPartNumber1->setGeometry(8, kBoxTop, 52, 21);
    LabelPartNumber = placedLabel(GroupBox3, "Part #", 66, kLabelTop);
    EditPartNumber2 = edit(GroupBox3, "EditPartNumber2", 64, kBoxTop, 60);
    LabelSuffix = placedLabel(GroupBox3, "Suffix", 128, kLabelTop);
    CBSa = new QComboBox(GroupBox3);
    CBSa->setObjectName("CBSa");
    CBSa->setEditable(true);
    CBSa->setInsertPolicy(QComboBox::NoInsert);
    CBSa->addItems({"L", "R", "S", "D", "W", "K"});
    CBSa->setGeometry(128, kBoxTop, 40, 21);
    // Takes back the selection that addItems made; the suffix would otherwise start as "L" before
    // the settings are read.
    CBSa->setCurrentIndex(-1);
    NewNumberBtn = new QPushButton("New #", GroupBox3);
    NewNumberBtn->setObjectName("NewNumberBtn");
    NewNumberBtn->setAutoDefault(false);
    NewNumberBtn->setGeometry(172, kBoxTop - 2, 50, 25);
    LabelRevision = placedLabel(GroupBox3, "Revision", 228, kLabelTop);
    EditRevision = edit(GroupBox3, "EditRevision", 228, kBoxTop, 50);
    EditRevision->setMaxLength(3);
    LabelName = placedLabel(GroupBox3, "Name", 284, kLabelTop);
    EditName = edit(GroupBox3, "EditName", 284, kBoxTop, 280);
    EditName->setMaxLength(50);
    LabelVariant = placedLabel(GroupBox3, "Variant", 570, kLabelTop);
    EditVariant = edit(GroupBox3, "EditVariant", 570, kBoxTop, 70);
    EditVariant->setMaxLength(6);
    // Spans the whole row of designation boxes, 8 to 640, and takes their place while the type is
    // Drawing. ComboBoxDocTypeChange shows one or the other.
    EditDrawingName = edit(GroupBox3, "EditDrawingName", 8, kBoxTop, 632);
    EditDrawingName->setReadOnly(true);
    EditDrawingName->hide();
    PageControl1 = new QTabWidget(GroupBox3);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(8, 64, 635, 126);
    // Both text boxes are created without a parent because addTab hands them to the tab widget,
    // which then owns them.
    Comment = new QPlainTextEdit;
    Comment->setObjectName("Comment");
    OldComment = new QPlainTextEdit;
    OldComment->setObjectName("OldComment");
    OldComment->setReadOnly(true);
    PageControl1->addTab(Comment, "Comment");
    PageControl1->addTab(OldComment, "Old Comment");

    // The bottom row.
    ApplyBtn = applyButton();
    // Cancel and the logo are looked up by object name, and the loop below uses both pointers at
    // once. The base dialog has to keep these two names.
    CancelBtn = findChild<QPushButton*>("CancelBtn");
    Logo = findChild<QLabel*>("Logo");
    for (QWidget* w : {static_cast<QWidget*>(ApplyBtn), static_cast<QWidget*>(CancelBtn),
                       static_cast<QWidget*>(Logo)})
        w->setParent(bottomRow_);
    InsertBtn = new QPushButton(" Insert new Document", bottomRow_);
    InsertBtn->setObjectName("InsertBtn");
    InsertBtn->setAutoDefault(false);
    HintLabel = new QLabel("See \"Extras/Settings\" for more options...", bottomRow_);
    HintLabel->setObjectName("HintLabel");
    HintLabel->setWordWrap(true);
    HintLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(HintLabel, QColor(Qt::gray));
    placeBottomRow();
    // Giving a widget a new parent hides it, so the controls taken over from the base dialog need
    // show() again.
    for (QWidget* w : {static_cast<QWidget*>(ApplyBtn), static_cast<QWidget*>(CancelBtn),
                       static_cast<QWidget*>(Logo), static_cast<QWidget*>(InsertBtn),
                       static_cast<QWidget*>(HintLabel)})
        w->show();
    // The menu bar is part of the dialog's layout and takes its height from the client area, so it
    // is added to the height the controls need.
    setDesignedClientSize(667, clientHeight_ + MainMenu->sizeHint().height());

    // The pre-number and number boxes take nothing pasted.
    for (QWidget* box :
         {static_cast<QWidget*>(EditPartNumber1), static_cast<QWidget*>(EditPartNumber2)}) {
        // A right click in an editable combo box reaches its inner line edit, so the menu policy
        // is set there. The lambda may hold the raw pointer because the connection ends with
        // target, for example when FormShow makes the pre-number box non-editable.
        QWidget* target = lineEditOf(box) ? static_cast<QWidget*>(lineEditOf(box)) : box;
        // Replaces the standard menu, which offers Paste, by one with a single entry that does
        // nothing.
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this, [target](const QPoint& at) {
            QMenu menu;
            menu.addAction("This box is blocked by your administrator...");
            menu.exec(target->mapToGlobal(at));
        });
    }
    // Enter in a designation box applies; the combo boxes hand keys to their line edits past any
    // filter of those, so they are watched themselves.
    for (QWidget* box :
         {static_cast<QWidget*>(EditPartNumber1), static_cast<QWidget*>(EditPartNumber2),
          static_cast<QWidget*>(CBSa), static_cast<QWidget*>(EditRevision),
          static_cast<QWidget*>(EditName), static_cast<QWidget*>(EditVariant)})
        box->installEventFilter(this);
    // edition_ has not been read from the registry at this point; FormShow sets the rules again
    // once it has.
    applyKeyRules();
    Logo->installEventFilter(this);

    // toggled also fires when the program changes the check mark. Code that must not run the
    // handler blocks the signals of the box, and code that needs it in every case calls it
    // directly, since setting the same state again sends no signal.
    connect(CBProjectDir, &QCheckBox::toggled, this, &TForm1::CBProjectDirClick);
    connect(CBSameAsTopProduct, &QCheckBox::toggled, this, &TForm1::CBSameAsTopProductClick);
    connect(ComboBoxProjectDir, &QComboBox::editTextChanged, this,
            &TForm1::ComboBoxProjectDirChange);
    connect(SaveBtn, &TOutlookBtn::clicked, this, &TForm1::SaveBtnClick);
    // activated comes only from a choice by the user, not from setCurrentIndex. Code that changes
    // the type itself therefore has to call ComboBoxDocTypeChange, with false.
    connect(ComboBoxDocType, &QComboBox::activated, this, [this] { ComboBoxDocTypeChange(true); });
    connect(ComboBoxStartUp, &QComboBox::activated, this, &TForm1::ComboBoxStartUpChange);
    connect(ComboBoxDrawingSize, &QComboBox::activated, this,
            [this](int index) { DrawingSizePos = index; });
    connect(ManageStartUpDocsBtn, &QPushButton::clicked, this, &TForm1::ManageStartUpDocsBtnClick);
    connect(EditPartNumber1, &QComboBox::editTextChanged, this, &TForm1::EditPartNumber1Change);
    // While the box is editable, editTextChanged already reports each change. This connection
    // serves the closed list, where no edit text exists, and the test keeps an editable box from
    // being handled twice.
    connect(EditPartNumber1, &QComboBox::currentTextChanged, this, [this] {
        if (!EditPartNumber1->isEditable()) EditPartNumber1Change();
    });
    connect(EditPartNumber1, &QComboBox::activated, this, &TForm1::EditPartNumber1Select);
    connect(EditPartNumber2, &QLineEdit::textChanged, this, &TForm1::EditPartNumber2Change);
    connect(CBSa, &QComboBox::editTextChanged, this, &TForm1::CBSaChange);
    connect(EditName, &QLineEdit::textChanged, this, &TForm1::EditNameChange);
    connect(EditRevision, &QLineEdit::textChanged, this, &TForm1::EditRevisionChange);
    connect(EditVariant, &QLineEdit::textChanged, this, &TForm1::EditRevisionChange);
    connect(NewNumberBtn, &QPushButton::clicked, this, [this] { NewNumberBtnClick(true); });
    // The flag is true only while click() runs, because ApplyBtnClick reads it there to choose the
    // load method. Clearing it afterwards keeps a later plain Apply from inserting the document.
    connect(InsertBtn, &QPushButton::clicked, this, [this] {
        insertPressed_ = true;
        ApplyBtn->click();
        insertPressed_ = false;
    });
}

void TForm1::placeBottomRow() {
    // The row takes the bottom of the client area as designed; the controls above need their
    // groups' width and the rest of the height.
    Logo->adjustSize();
    // The row grows with the logo. For a logo 50 high it becomes 56: the logo then stands at 0 and
    // the buttons at 21. A logo 30 high leaves the row at 40, with the logo at 4 and the buttons
    // at 5.
    const int rowHeight = std::max(kBottomRowHeight, Logo->height() + 6);
    bottomRow_->setFixedHeight(rowHeight);
    // QRect::right() is the last pixel inside, here 8 + 651 - 1 = 658, so 1 is added to get the
    // width 659.
    client_->setMinimumSize(GroupBox3->geometry().right() + 1, clientHeight_ - rowHeight);
    const int top = rowHeight - 35;
    Logo->move(8, rowHeight - 6 - Logo->height());
    const bool creating = isCreatingMode(mode_);
    // In the creating modes Cancel moves left to 330 and ends at 405, before the Insert button at
    // 409. In the others that button is hidden, and Cancel ends at 559, next to Apply at 569.
    CancelBtn->setGeometry(creating ? 330 : 484, top, 75, 25);
    InsertBtn->setGeometry(409, top, 150, 25);
    ApplyBtn->setGeometry(569, top, 90, 25);
    // The hint takes the room between the logo and Cancel, on two lines where one is too short.
    const int hintLeft = Logo->width() + 16;
    HintLabel->setGeometry(hintLeft, top - 5, CancelBtn->x() - 8 - hintLeft, 35);
}

// ---- start ----

void TForm1::readToolOptions() {
    FormShow();
}

// The order of the steps counts. The edition comes first, since the settings, the key rules and
// the revision preset depend on it; the length rules and the start-up lists come before the first
// ComboBoxDocTypeChange, which uses both; the designation from the arguments comes after the
// presets, so that it replaces them.
void TForm1::FormShow() {
    AppData = QString::fromStdString(
        (platform::shell::specialFolderPath(platform::shell::AppData) / "Tessa").string());
    Abbruch = true;
    CustomerID = QString::fromStdString(MyFunctions::ReadRegString("Tessa", "CustomerID", ""));
    edition_ = editionOf(CustomerID.toStdString());
    revisionPreset_ = edition_ == Edition::Velmora ? "AA" : "000";
    if (edition_ == Edition::Velmora) {
        // createControls allowed three characters, which fits the preset "000"; Velmora revisions
        // such as "AA" have two.
        EditRevision->setMaxLength(2);
    }
    applyKeyRules();

    const PaperellaSettings stored = readSettings(edition_);
    // The stored type is the row of the type box. The rows 2 and 3 are the two drawing types and
    // start with the suffix "D"; the rows 0 and 1 start with "L".
    if (edition_ != Edition::Velmora) CBSa->setEditText(stored.documentType >= 2 ? "D" : "L");

    if (mode_ == Mode::Blankora || mode_ == Mode::Twinnel || mode_ == Mode::Keepwise) {
        if (mode_ != Mode::Twinnel) PageControl1->setTabVisible(1, false);
        // These modes begin with a fresh revision and today's date as the variant. The modes that
        // take an existing designation fill both boxes from the second argument further down.
        EditRevision->setText(revisionPreset_);
        const QDate today = QDate::currentDate();
        EditVariant->setText(
            QString::fromStdString(dateVariant(today.year(), today.month(), today.day())));
    }

    for (int i = 0; i < 4; ++i)
        ComboBoxDocType->addItem(
            QIcon(QPixmap::fromImage(TOutlookBtn::TransparentBitmap(picture(kDocTypeIcons[i])))),
            kDocTypeWords[size_t(i)]);

    DocumentListPfad = QString::fromStdString(stored.documentListPfad);
    // The empty text needs its own test, because QDir takes an empty path as the current
    // directory, which exists. A stored folder that is gone, such as one on a drive that is not
    // connected, also falls back to the program's folder under AppData.
    if (DocumentListPfad.isEmpty() || !QDir(DocumentListPfad).exists()) DocumentListPfad = AppData;
    FormSetup->EditDateiPfad->setText(DocumentListPfad);
    // Kept apart from the box because the box is set to no selection whenever a frame size does
    // not apply. The remembered row outlives that and returns with the next drawing type.
    DrawingSizePos = stored.drawingSize;
    ComboBoxDocType->setCurrentIndex(
        stored.documentType >= 0 && stored.documentType <= 3 ? stored.documentType : 0);
    ComboBoxStartUp0 = stored.startUpDocPos[0];
    ComboBoxStartUp1 = stored.startUpDocPos[1];
    ComboBoxStartUp2 = stored.startUpDocPos[2];
    FormSetup->AutoArchive->setChecked(stored.autoArchive);
    recentProjectDirs_ = stored.recentProjectDirs;
    MerkeComboBoxProjectDir = QString::fromStdString(stored.projectDirText);
    MerkeCheckBoxProjectDir = stored.useProjectDir;
    {
        // The toggled signal would run CBProjectDirClick, which writes over the two Merke values
        // that were just loaded.
        const QSignalBlocker quiet(CBProjectDir);
        CBProjectDir->setChecked(stored.useProjectDir);
    }
    CBSameAsTopProduct->setChecked(stored.sameAsTopProduct);

    // A document that already exists stays where it is, so the project folder is switched off and
    // locked. It remains locked because ComboBoxDocTypeChange, whose restoreProjectDir would
    // unlock it, returns at once in these modes.
    if (takesExistingDesignation(mode_)) {
        const QSignalBlocker quiet(CBProjectDir);
        CBProjectDir->setChecked(false);
        CBProjectDir->setEnabled(false);
    }

    // The length rules, before the document type first lays out the boxes.
    const Nomenclature& rules = stored.nomenclature;
    iPartNumberMin = rules.partNumberMin;
    iPartNumberMax = rules.partNumberMax;
    iPreNumberMin = rules.preNumberMin;
    iPreNumberMax = rules.preNumberMax;
    iSuffixMax = rules.suffixMax;
    bPartNumberOnlyNumber = rules.partNumberOnlyNumber;
    FormSetup->setRules(rules);
    setMaxLengths();

    // The lists have to be in before ComboBoxDocTypeChange, which fills the start-up box from
    // their names.
    FormStartupDocs->load(stored.startUpDocuments);
    ComboBoxDocTypeChange(false);

    switch (edition_) {
        case Edition::Velmora: {
            // Makes the pre-number a closed list. This deletes the inner line edit, so from here
            // on lineEdit() of this box is null, and a text can only be set by selecting a row.
            EditPartNumber1->setEditable(false);
            for (const char* code : kVelmoraPreNumbers)
                EditPartNumber1->addItem(code);
            const int index = stored.preNumberItemIndex;
            // A stored row that the list does not have leaves nothing selected. This also undoes
            // the selection of the first code that addItem made. With no selection the pre-number
            // is empty, and NewNumberBtnClick marks the box instead of fetching.
            EditPartNumber1->setCurrentIndex(index >= 0 && index < EditPartNumber1->count() ? index
                                                                                            : -1);
            break;
        }
        case Edition::Dorventa:
            for (const char* code : kDorventaPreNumbers)
                EditPartNumber1->addItem(code);
            // The codes are suggestions here and other text is allowed. The stored text is set
            // after the items, because adding the first one selects it and puts it in the edit
            // field.
            EditPartNumber1->setEditText(QString::fromStdString(stored.preNumberText));
            break;
        case Edition::Standard:
            EditPartNumber1->setEditText(QString::fromStdString(stored.preNumberText));
            break;
    }

    EditDrawingName->setText(argument(2));
    // The check mark was set with its signals blocked, so the controls that depend on it are
    // brought in line by this direct call.
    CBProjectDirClick();
    // Leaves the layout and the first number to the event loop. The fetch can wait for a locked
    // file or show a message, and neither should happen in the middle of filling the form.
    Timer1.start(50);

    std::string error, handBackProblem;
    const std::filesystem::path temp = platform::tempFolder(&error);
    // Without a temp folder there is just no earlier comment to show. FormClose asks for the
    // folder again and reports the failure there, because it has to write the answer into it.
    OldCommentLines = temp.empty() ? std::vector<std::string>{}
                                   : readOldComment(temp / kHandBackFile, &handBackProblem);
    OldComment->setPlainText(joined(OldCommentLines));
    // Once the dialog stands: the designation still goes on, and the macro is woken at the close.
    if (!handBackProblem.empty())
        MyFunctions::ShowMessageAtCursorLater(
            this,
            "The hand-back file cannot be read, so the earlier comment is not shown:\n\r" +
                QString::fromStdString(handBackProblem),
            "Error!", MyFunctions::mtError);

    if (takesExistingDesignation(mode_)) {
        const std::string argument2 = argument(2).toStdString();
        const ParsedArgument parsed = parseArgument2(argument2, rules.suffix, mode_);
        // If the second argument is not a designation, only the name box is filled and
        // AlteBauteilBenennung stays empty. A designation without a pre-number or a suffix leaves
        // those boxes as they are.
        if (parsed.isDesignation) {
            AlteBauteilBenennung = argument(2);
            if (parsed.preNumber) setPreNumberText(QString::fromStdString(*parsed.preNumber));
            EditPartNumber2->setText(QString::fromStdString(parsed.partNumber));
            if (parsed.suffix) CBSa->setEditText(QString::fromStdString(*parsed.suffix));
            EditRevision->setText(QString::fromStdString(parsed.revision));
            EditVariant->setText(QString::fromStdString(parsed.variant));
        }
        EditName->setText(QString::fromStdString(parsed.name));
    }

    if (isCreatingMode(mode_)) {
        ApplyBtn->setText(" Create ");
        // The third argument has to match exactly, including upper and lower case; a document can
        // be inserted only into a product.
        InsertBtn->setEnabled(argument(3) == "ProductDocument");
    } else {
        InsertBtn->hide();
    }
    placeBottomRow();

    // Both of these modes lock the pre-number, the number and "New #", but they leave different
    // boxes open: Quintaro the revision and the variant, Mondrel the suffix and the name.
    if (mode_ == Mode::Quintaro) {
        for (QWidget* box : {static_cast<QWidget*>(EditPartNumber1),
                             static_cast<QWidget*>(EditPartNumber2), static_cast<QWidget*>(CBSa),
                             static_cast<QWidget*>(EditName), static_cast<QWidget*>(NewNumberBtn)})
            disableWithFormColour(box);
        for (QWidget* w : {static_cast<QWidget*>(LabelPartNumber), static_cast<QWidget*>(LabelName),
                           static_cast<QWidget*>(NewNumberBtn)})
            setTextColour(w, QColor(0xC0, 0xC0, 0xC0));
    } else if (mode_ == Mode::Keepwise) {
        {
            // The box may already be checked, in which case setChecked sends no signal. Blocking
            // the signal and calling the handler directly makes it run exactly once either way.
            const QSignalBlocker quiet(CBProjectDir);
            CBProjectDir->setChecked(true);
        }
        CBProjectDirClick();
        CBProjectDir->setEnabled(false);
    } else if (mode_ == Mode::Mondrel) {
        for (QWidget* box :
             {static_cast<QWidget*>(NewNumberBtn), static_cast<QWidget*>(EditPartNumber1),
              static_cast<QWidget*>(EditPartNumber2), static_cast<QWidget*>(EditRevision),
              static_cast<QWidget*>(EditVariant)})
            disableWithFormColour(box);
    }
    // Keeps the boxes as they were prefilled, before the timer fetches a number. ApplyBtnClick
    // passes this copy to the checks beside the current contents.
    shownBoxes_ = designationBoxes();
}

// The activation steps run once, when the dialog is first placed: closing a message box or a
// secondary form gives the focus back without running them again.
tooldialog::FormPosition TForm1::ownPlacement(tooldialog::FormPosition stored) {
    FormActivate();
    return stored;  // taken as stored, without keeping it on the screen
}

void TForm1::FormActivate() {
    // Written before the user can do anything, so a run that breaks off without reaching FormClose
    // leaves the answer "aborted" in the registry.
    MyFunctions::WriteRegBool("Tessa", "UserAbort", true);
    PageControl1->setCurrentIndex(0);
    OldComment->setReadOnly(true);

    QString caption;
    int heightGivenUp = 0;
    switch (mode_) {
        case Mode::Blankora:
        case Mode::Keepwise:
        case Mode::Mondrel:
        case Mode::Quintaro:
            caption = argument(1);
            break;
        case Mode::Twinnel:
            caption =
                "Twinnel - Origin Document: " + QString::fromStdString(MyFunctions::ReadRegString(
                                                    kPaperellaKey, "OriginDocument", ""));
            // The type is forced to Part here, and setCurrentIndex does not send activated. The
            // ComboBoxDocTypeChange call at the end of this method brings the other controls in
            // line.
            ComboBoxDocType->setCurrentIndex(int(DocType::Part));
            break;
        case Mode::Unnamed:
            caption = argument(1);
            break;
    }
    setWindowTitle(caption);
    if (mode_ == Mode::Twinnel || mode_ == Mode::Keepwise) {
        GroupBox2->hide();
        heightGivenUp = 68;
    } else if (mode_ == Mode::Mondrel || mode_ == Mode::Quintaro) {
        GroupBox1->hide();
        GroupBox2->hide();
        heightGivenUp = 138;
    }
    // Closes the gap left by the hidden groups. GroupBox3 stands at 142 and moves to 74 when one
    // group is gone, or to 4, the place of the first group, when both are. The amounts are
    // subtracted from the current values, so a second run would move the group again.
    if (heightGivenUp > 0) {
        GroupBox3->move(GroupBox3->x(), GroupBox3->y() - heightGivenUp);
        clientHeight_ -= heightGivenUp;
        placeBottomRow();
        setDesignedClientSize(667, clientHeight_ + MainMenu->sizeHint().height());
    }

    selectRememberedStartUp();
    ComboBoxDocTypeChange(false);
    normal(ComboBoxProjectDir);
    normal(EditRevision);
    normal(EditVariant);
    // isVisible() is false as long as the dialog itself is not on the screen. isVisibleTo(this)
    // tells whether the box will be seen once the dialog is, and so finds a name box hidden for a
    // drawing.
    if (EditName->isVisibleTo(this) && EditName->isEnabled()) EditName->setFocus();
}

// ---- document type, start-up documents, project folder ----

int& TForm1::rememberedStartUp() {
    switch (startUpListOf(docType())) {
        case 0:
            return ComboBoxStartUp0;
        case 1:
            return ComboBoxStartUp1;
    }
    return ComboBoxStartUp2;
}

// Rebuilds the box from the list of the current type, both after a type change and when the
// start-up form reports a change through onRefresh. The selection comes from the remembered row,
// not from what the box showed before.
void TForm1::refreshStartUpNames() {
    const QSignalBlocker quiet(ComboBoxStartUp);
    ComboBoxStartUp->clear();
    ComboBoxStartUp->addItems(FormStartupDocs->names(startUpListOf(docType())));
    selectRememberedStartUp();
}

void TForm1::selectRememberedStartUp() {
    const int index = rememberedStartUp();
    // Documents may have been removed since the row was stored. A remembered row 4 in a list of
    // three names selects nothing, while the remembered value itself stays as it is.
    ComboBoxStartUp->setCurrentIndex(index >= 0 && index < ComboBoxStartUp->count() ? index : -1);
}

void TForm1::showDesignationBoxes(bool show) {
    for (QWidget* w :
         {static_cast<QWidget*>(NewNumberBtn), static_cast<QWidget*>(EditPartNumber1),
          static_cast<QWidget*>(LabelPreNumber), static_cast<QWidget*>(EditPartNumber2),
          static_cast<QWidget*>(LabelPartNumber), static_cast<QWidget*>(CBSa),
          static_cast<QWidget*>(LabelSuffix), static_cast<QWidget*>(EditRevision),
          static_cast<QWidget*>(LabelRevision), static_cast<QWidget*>(EditName),
          static_cast<QWidget*>(LabelName), static_cast<QWidget*>(EditVariant),
          static_cast<QWidget*>(LabelVariant)})
        w->setVisible(show);
    // The loop shows every box, including those the number rules do without. The layout step then
    // hides the pre-number or suffix again where the rules switch them off.
    if (show) applyDesignationLayout();
}

void TForm1::restoreProjectDir() {
    CBProjectDir->setEnabled(true);
    // If the state changes, the toggled signal runs CBProjectDirClick; if it does not, no signal
    // comes and the method is called directly. The dependent controls are thus refreshed once in
    // both cases.
    if (CBProjectDir->isChecked() != MerkeCheckBoxProjectDir)
        CBProjectDir->setChecked(MerkeCheckBoxProjectDir);
    else
        CBProjectDirClick();
    if (CBProjectDir->isChecked()) ComboBoxProjectDir->setEditText(MerkeComboBoxProjectDir);
}

// Brings the form in line with the chosen type. byUser is true only for a choice in the type box;
// the start, the activation and a new start-up document run the same steps with false, without a
// new type having been chosen.
void TForm1::ComboBoxDocTypeChange(bool byUser) {
    if (takesExistingDesignation(mode_)) return;
    refreshStartUpNames();
    const DocType type = docType();
    if (type == DocType::Drawing) {
        LabelPreNumber->setText("Drawing Nomenclature  (specified value based on active document)");
        LabelPreNumber->adjustSize();
        EditDrawingName->show();
        // Only a real switch to Drawing stores the folder choice. A repeated run would find the
        // check mark already removed by the lines below and would remember that instead of the
        // user's setting.
        if (byUser) {
            MerkeCheckBoxProjectDir = CBProjectDir->isChecked();
            MerkeComboBoxProjectDir = ComboBoxProjectDir->currentText();
        }
        CBProjectDir->setChecked(false);
        // Called in addition to setChecked, which sends no signal if the mark was already off. The
        // type is Drawing by now, so CBProjectDirClick leaves the remembered folder choice alone.
        CBProjectDirClick();
        CBProjectDir->setEnabled(false);
        showDesignationBoxes(false);
        LabelPreNumber->show();
    } else {
        LabelPreNumber->setText("Pre #");
        LabelPreNumber->adjustSize();
        EditDrawingName->hide();
        restoreProjectDir();
        showDesignationBoxes(true);
    }
    const QColor formColour = WindowsColor(kFormColour);
    if (isDrawingType(type)) {
        for (QPlainTextEdit* box : {Comment, OldComment}) {
            box->setReadOnly(true);
            paintBox(box, formColour);
        }
        ComboBoxDrawingSize->setEnabled(true);
        // Brings back the last size the user chose. A stored row outside the table, for example 12
        // with its twelve entries 0 to 11, selects nothing.
        ComboBoxDrawingSize->setCurrentIndex(
            DrawingSizePos >= 0 && DrawingSizePos < ComboBoxDrawingSize->count() ? DrawingSizePos
                                                                                 : -1);
        setTextColour(LabelDrawingSize, palette().color(QPalette::WindowText));
        InsertBtn->setEnabled(false);
    } else {
        ComboBoxDrawingSize->setEnabled(false);
        ComboBoxDrawingSize->setCurrentIndex(-1);
        setTextColour(LabelDrawingSize, QColor(0xC0, 0xC0, 0xC0));
        Comment->clear();
        Comment->setReadOnly(false);
        normal(Comment);
        normal(OldComment);
        // Both conditions are needed, as in CBProjectDirClick: the active document is a product
        // and a project folder is in use. restoreProjectDir has already run, so the check mark is
        // up to date.
        InsertBtn->setEnabled(argument(3) == "ProductDocument" && CBProjectDir->isChecked());
    }
    // A frame size goes only with the default start-up document.
    if (ComboBoxStartUp->currentIndex() != 0) {
        ComboBoxDrawingSize->setEnabled(false);
        ComboBoxDrawingSize->setCurrentIndex(-1);
        setTextColour(LabelDrawingSize, QColor(0xC0, 0xC0, 0xC0));
    }
    if (CustomerID == "tessa") {
        if (mode_ == Mode::Twinnel)
            CBSa->setEditText("L");
        else
            CBSa->setEditText(isDrawingType(type) ? "D" : "L");
    }
    Timer1.start(25);
}

void TForm1::ComboBoxStartUpChange() {
    // The row is stored first, because ComboBoxDocTypeChange rebuilds the start-up box and selects
    // from the remembered value. In the other order the choice would jump back to the previous
    // document. The full run is needed since the row also decides whether a frame size is allowed.
    rememberedStartUp() = ComboBoxStartUp->currentIndex();
    ComboBoxDocTypeChange(false);
}

void TForm1::CBProjectDirClick() {
    if (CBProjectDir->isChecked()) {
        SaveBtn->setEnabled(true);
        SaveBtn->setBitmap(picture("save_disk_small_active"));
        ComboBoxProjectDir->setEnabled(true);
        normal(ComboBoxProjectDir);
        if (LabelProjectDir) setTextColour(LabelProjectDir, QColor(0, 0x80, 0x80));
        {
            // Clearing and refilling the box changes its edit text several times. The block keeps
            // ComboBoxProjectDirChange from remembering these passing values as the user's folder.
            const QSignalBlocker quiet(ComboBoxProjectDir);
            ComboBoxProjectDir->clear();
            for (const std::string& folder : recentProjectDirs_)
                ComboBoxProjectDir->addItem(QString::fromStdString(folder));
            // Adding the first folder puts it into the edit field, so the text is set after the
            // items.
            ComboBoxProjectDir->setEditText(QString::fromStdString(
                MyFunctions::ReadRegString(kPaperellaKey, "ComboBoxProjectDirText", "")));
        }
        CBSameAsTopProduct->setEnabled(true);
        const bool product = argument(3) == "ProductDocument";
        if (!product) CBSameAsTopProduct->setEnabled(false);
        // The placeholder needs a product as the active document. A check mark left from an
        // earlier run with a product has no effect for other documents.
        const bool placeholder = product && CBSameAsTopProduct->isChecked();
        EditSameAsTopProduct->setVisible(placeholder);
        ComboBoxProjectDir->setVisible(!placeholder);
        if (product) InsertBtn->setEnabled(true);
    } else {
        {
            const QSignalBlocker quiet(ComboBoxProjectDir);
            ComboBoxProjectDir->setCurrentIndex(-1);
            ComboBoxProjectDir->setEditText(QString());
        }
        ComboBoxProjectDir->setEnabled(false);
        paintBox(ComboBoxProjectDir, WindowsColor(kFormColour));
        if (LabelProjectDir) setTextColour(LabelProjectDir, QColor(Qt::gray));
        SaveBtn->setEnabled(false);
        SaveBtn->setBitmap(picture("save_disk_small"));
        InsertBtn->setEnabled(false);
        CBSameAsTopProduct->setEnabled(false);
        EditSameAsTopProduct->hide();
        ComboBoxProjectDir->show();
    }
    // For a drawing the program itself has cleared the folder. Remembering that would lose the
    // choice that returns when another type is picked.
    if (!isDrawing()) {
        MerkeCheckBoxProjectDir = CBProjectDir->isChecked();
        MerkeComboBoxProjectDir = ComboBoxProjectDir->currentText();
    }
}

void TForm1::CBSameAsTopProductClick() {
    const bool placeholder = CBSameAsTopProduct->isChecked() && CBProjectDir->isChecked();
    EditSameAsTopProduct->setVisible(placeholder);
    ComboBoxProjectDir->setVisible(!placeholder);
}

void TForm1::ComboBoxProjectDirChange() {
    normal(ComboBoxProjectDir);
    if (!isDrawing()) {
        MerkeCheckBoxProjectDir = CBProjectDir->isChecked();
        MerkeComboBoxProjectDir = ComboBoxProjectDir->currentText();
    }
}

void TForm1::SaveBtnClick() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QString(), ComboBoxProjectDir->currentText());
    // The file dialog returns an empty text when it is cancelled; the folder in the box then
    // stays.
    if (folder.isEmpty()) return;
    // Qt gives paths with forward slashes; on Windows "C:/Work/A" becomes "C:\Work\A". Setting the
    // text also runs ComboBoxProjectDirChange, which remembers the folder.
    ComboBoxProjectDir->setEditText(QDir::toNativeSeparators(folder));
    normal(ComboBoxProjectDir);
}

void TForm1::ManageStartUpDocsBtnClick() {
    FormStartupDocs->exec();
}

void TForm1::Timer1Timer() {
    Timer1.stop();
    applyDesignationLayout();
    // The three modes start with a new number; the others get one only if the first argument is
    // missing. false makes the fetch quiet about a missing pre-number or list: the boxes are
    // marked, and no question about creating a file appears.
    if (mode_ == Mode::Blankora || mode_ == Mode::Twinnel || mode_ == Mode::Keepwise ||
        argument(1).isEmpty())
        NewNumberBtnClick(false);
}

void TForm1::applyDesignationLayout() {
    const Nomenclature rules = nomenclature();
    const bool boxesShown = !isDrawing();
    EditPartNumber1->setVisible(rules.preNumber && boxesShown);
    // For a drawing this label carries the heading of the drawing name and has to stay visible, so
    // the layout leaves it alone.
    if (!isDrawing()) LabelPreNumber->setVisible(rules.preNumber && boxesShown);
    CBSa->setVisible(rules.suffix && boxesShown);
    LabelSuffix->setVisible(rules.suffix && boxesShown);

    // The boxes stand at their designed places and widths unless the font needs more room for
    // the longest text a box takes (pre-number and suffix of the widest letter, the number of
    // digits): then they widen, the boxes right of them move on and the name box gives way.
    int x = 8;
    if (rules.preNumber) {
        QStringList texts{QString(iPreNumberMax, 'W')};
        for (int i = 0; i < EditPartNumber1->count(); ++i)
            texts << EditPartNumber1->itemText(i);
        const int width = std::max(52, widthForTexts(EditPartNumber1, texts));
        EditPartNumber1->setGeometry(x, kBoxTop, width, EditPartNumber1->height());
        x += width + 4;
    }
    const int numberDigits = edition_ == Edition::Velmora ? 10 : iPartNumberMax;
    const int numberEnd = rules.suffix ? 124 : 161;
    const int numberWidth =
        std::max(numberEnd - x, widthForTexts(EditPartNumber2, {QString(numberDigits, '0')}));
    EditPartNumber2->setGeometry(x, kBoxTop, numberWidth, EditPartNumber2->height());
    LabelPartNumber->move(x + (rules.preNumber ? 2 : 3), LabelPartNumber->y());
    x += numberWidth + 4;
    if (rules.suffix) {
        const int width = std::max(40, widthForTexts(CBSa, {QString(iSuffixMax, 'W')}));
        CBSa->setGeometry(x, kBoxTop, width, CBSa->height());
        LabelSuffix->move(x, LabelSuffix->y());
        x += width + 4;
    }
    // The button never moves left of 172 and the revision never left of 228. If the suffix needs
    // 50 instead of 40, x is 182: a button 50 wide moves there, the revision goes to 238, and the
    // name starts at 294 with 270 left of its 280, because the variant box stays in place.
    NewNumberBtn->move(std::max(172, x), NewNumberBtn->y());
    x = std::max(228, NewNumberBtn->geometry().right() + 1 + 6);
    EditRevision->move(x, EditRevision->y());
    LabelRevision->move(x, LabelRevision->y());
    x += EditRevision->width() + 6;
    EditName->setGeometry(x, kBoxTop, EditVariant->x() - 6 - x, EditName->height());
    LabelName->move(x, LabelName->y());
}

// Returns the width at which the widest of the texts fits. The style adds the frame and, for a
// combo box, the arrow, so the result follows the font and the desktop theme. The box has to be a
// combo box or a line edit, because anything else would be cast to a line edit.
int TForm1::widthForTexts(QWidget* box, const QStringList& texts) const {
    const QFontMetrics metrics(box->font());
    int textWidth = 0;
    for (const QString& text : texts)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(text));
    // A line edit keeps 2 pixels either side of its text, and 1 for the caret.
    const QSize contents(textWidth + 2 * 2 + 1, metrics.height());
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        return combo->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo)
            .width();
    }
    auto* edit = static_cast<QLineEdit*>(box);
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QMargins margins = edit->textMargins();
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option,
                           contents + QSize(margins.left() + margins.right(), 0), edit)
        .width();
}

void TForm1::LogoDblClick() {
    MyFunctions::ShowMessageAtCursor(CustomerID, "Paperella", MyFunctions::mtInformation,
                                     MyFunctions::mbOK);
}

// ---- settings ----

Nomenclature TForm1::nomenclature() const {
    Nomenclature n = FormSetup ? FormSetup->rules() : Nomenclature{};
    n.partNumberMin = iPartNumberMin;
    n.partNumberMax = iPartNumberMax;
    n.preNumberMin = iPreNumberMin;
    n.preNumberMax = iPreNumberMax;
    n.suffixMax = iSuffixMax;
    n.partNumberOnlyNumber = bPartNumberOnlyNumber;
    return n;
}

void TForm1::setMaxLengths() {
    // The test is needed for the closed list of the Velmora edition, which has no line edit. A
    // smaller limit also cuts a text that is already in the box.
    if (QLineEdit* pre = EditPartNumber1->lineEdit()) pre->setMaxLength(iPreNumberMax);
    // Velmora numbers are typed as "-1234-1234".
    EditPartNumber2->setMaxLength(edition_ == Edition::Velmora ? 10 : iPartNumberMax);
    CBSa->lineEdit()->setMaxLength(iSuffixMax);
}

void TForm1::Settings1Click() {
    // Cleared before the form opens, so that an earlier reset cannot count. It becomes true only
    // through takeResetSettings while exec() is running.
    ResetSettings = false;
    MyFunctions::SetStayOnTop(this, false);
    FormSetup->exec();
    if (ResetSettings) endAsCancelled();
}

void TForm1::takeSettings(const QString& listFolder, const Nomenclature& rules) {
    DocumentListPfad = listFolder;
    // A renamed or versioned document keeps its number; Apply finds its list in the new folder.
    if (!keepsItsNumber(mode_)) NewNumberBtnClick(false);
    iPartNumberMin = rules.partNumberMin;
    iPartNumberMax = rules.partNumberMax;
    iPreNumberMin = rules.preNumberMin;
    iPreNumberMax = rules.preNumberMax;
    iSuffixMax = rules.suffixMax;
    bPartNumberOnlyNumber = rules.partNumberOnlyNumber;
    // Limits and layout follow the new values, so both calls have to come after the assignments.
    setMaxLengths();
    applyDesignationLayout();
}

// The lengths are taken over even though the dialog is about to close: FormClose stores the
// settings after a cancel too, and would otherwise write the old lengths back. The flag makes
// Settings1Click end the dialog once the settings form has closed.
void TForm1::takeResetSettings(const Nomenclature& rules) {
    iPartNumberMin = rules.partNumberMin;
    iPartNumberMax = rules.partNumberMax;
    iPreNumberMin = rules.preNumberMin;
    iPreNumberMax = rules.preNumberMax;
    iSuffixMax = rules.suffixMax;
    ResetSettings = true;
}

// close() runs closeEvent and with it FormClose, so the answer is written before this returns.
// Callers have to return straight away, and ApplyBtnClick checks closing_ because a fetch inside
// its checks can end up here.
void TForm1::endAsCancelled() {
    Abbruch = true;
    close();
}

// ---- the document list ----

void TForm1::NewNumberBtnClick(bool withSender) {
    const Nomenclature rules = nomenclature();
    if (isDrawing() || !rules.preNumber) {
        setPreNumberText(QString());
    } else if (EditPartNumber1->currentText().isEmpty()) {
        mark(EditPartNumber1);
        if (withSender)
            message("Please enter Pre Number first.", "Number Generator",
                    paperella::MessageKind::Warning);
        return;
    }
    const std::filesystem::path file = listFileOf(EditPartNumber1->currentText());
    DocListFile = QString::fromStdString(file.string());
    if (isDrawing()) return;

    LockPatience patience;
    patience.giveUpAfterFailures = kFetchFailures;
    // A document that keeps its number takes none: the list is only read, and its locked number
    // box keeps the number the document has.
    const bool writeBack = !keepsItsNumber(mode_);
    // The fetch may wait for a locked file. The cursor is restored directly after it, before any
    // message box can open, so the user never answers a question under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FetchResult result = fetchNextNumber(file, iPartNumberMin, writeBack, patience);
    QApplication::restoreOverrideCursor();

    if (result.kind == FetchResult::Kind::Missing) {
        if (!withSender) {
            // A document that keeps its number loses nothing when its list is missing. In the
            // other modes the old number is cleared, because it may belong to a different list.
            if (!writeBack) return;
            EditPartNumber2->clear();
            mark(EditPartNumber2);
            setTextColour(NewNumberBtn, WindowsColor(kMarkedColour));
            return;
        }
        const QString quoted = "\"" + DocListFile + "\"";
        if (message("Document list file " + quoted +
                        " does not exists. \n\r\n\rWould you like to create a new document "
                        "list?\n\r\n\rIf you want to point to a specific document list file "
                        "(resp. folder) then click [No] and use \"Extras/Setup part number "
                        "generator\" of the main menu.",
                    "Document list not accessible", paperella::MessageKind::Warning,
                    true) != MyFunctions::mrYes)
            return;
        std::string error;
        if (!createList(file, &error)) {
            message("Could not create file " + quoted, "Error!", paperella::MessageKind::Error);
            endAsCancelled();
            return;
        }
        // The file was created a moment ago, so a failure now is not worth a long wait: one is
        // enough to give up.
        patience.giveUpAfterFailures = 1;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = fetchNextNumber(file, iPartNumberMin, writeBack, patience);
        QApplication::restoreOverrideCursor();
    }

    switch (result.kind) {
        case FetchResult::Kind::Number:
            break;
        // Missing can reach this point only from the second fetch, when the newly created file is
        // already gone; the first one was dealt with above. It is treated like a file that stays
        // locked.
        case FetchResult::Kind::Missing:
        case FetchResult::Kind::GaveUp:
            // The waiting macro is woken as after a cancel: the program ends without a number.
            message(
                "Error occurred while generating new part number. The part number definition "
                "file might be locked by another program or user. Please try again later.",
                "Number Generator", paperella::MessageKind::Warning);
            endAsCancelled();
            return;
        // A list without a usable counter leaves the dialog open, unlike a locked one, so that the
        // user can correct the file or choose another pre-number.
        case FetchResult::Kind::BadCounter:
            message("The document list \"" + DocListFile +
                        "\" holds no valid number in its first line. Please check the file.",
                    "Number Generator", paperella::MessageKind::Error);
            return;
        case FetchResult::Kind::Failed:
            message("Could not use the document list \"" + DocListFile + "\":\n\r" +
                        QString::fromStdString(result.error),
                    "Error!", paperella::MessageKind::Error);
            return;
    }
    // The "New #" rule compares with the counter the number came from; the copy then keeps the
    // new counter.
    ListBox1.lines = result.lines;
    // The list was only read, so its lines are kept for later comparisons and the number box is
    // not touched.
    if (!writeBack) return;
    EditPartNumber2->setText(QString::fromStdString(result.number));
    if (!ListBox1.lines.empty()) ListBox1.lines[0] = result.number;
    NewNumberBtn->setPalette(QPalette());  // the caption of a found list: the button's own
}

std::filesystem::path TForm1::listFileOf(const QString& preNumber) const {
    // Named as the designation writes the pre-number, so that a number is fetched from the list
    // that Apply records it in.
    return listFileName(DocumentListPfad.toStdString(), nomenclature().preNumber,
                        SanitizeDesignation(preNumber.toStdString()), edition_);
}

// Writes the checked entry into DocListFile, which the findList callback of ApplyBtnClick has set
// for the pre-number in use. It returns true only when the entry stands in the file; after each
// other result the dialog stays open with the boxes as they are.
bool TForm1::recordInList(const ApplyOutcome& outcome) {
    LockPatience patience;
    patience.giveUpAfterFailures = kRecordFailures;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RecordResult result =
        recordEntry(DocListFile.toStdString(), outcome.entry, mode_ != Mode::Mondrel, patience);
    QApplication::restoreOverrideCursor();
    switch (result.kind) {
        case RecordResult::Kind::Recorded:
            ListBox1.lines = result.lines;
            return true;
        case RecordResult::Kind::Duplicate: {
            ListBox1.lines = result.lines;
            mark(EditRevision);
            mark(EditVariant);
            // The suffix box is locked in this mode, so a mark there would point to something the
            // user cannot change.
            if (mode_ != Mode::Quintaro) mark(CBSa);
            NewNumberBtn->setEnabled(true);
            if (message("Document number with the same Suffix, Revision and Variant already "
                        "exists. Please change Part Number, Suffix, Revision or Variant.\n\r\n\r"
                        "Would you like to see a list of all used constellations?",
                        "Error!", paperella::MessageKind::Error, true) == MyFunctions::mrYes) {
                // The lines have to be set before exec(), because the window fills its list when
                // it is shown. They come from the file content returned by this attempt, so
                // entries made meanwhile by other users are included.
                FormList->setLines(usedCombinations(result.lines, outcome.numberAndSuffix));
                FormList->exec();
            }
            return false;
        }
        case RecordResult::Kind::GaveUp:
            message(
                "Error occurred while generating new part number. The part number definition "
                "file might be locked by another program or user. Please try again later.",
                "Number Generator", paperella::MessageKind::Warning);
            return false;
        case RecordResult::Kind::Missing:
            message("Document list file \"" + DocListFile +
                        "\" does not exists. Please press [New #] to create it.",
                    "Document list not accessible", paperella::MessageKind::Error);
            return false;
        case RecordResult::Kind::Failed:
            message("Could not use the document list \"" + DocListFile + "\":\n\r" +
                        QString::fromStdString(result.error),
                    "Error!", paperella::MessageKind::Error);
            return false;
    }
    return false;
}

// ---- Apply ----

bool TForm1::validateToolInputs() {
    return ApplyBtnClick();
}

// Collects the form into an ApplyInput, lets runApplyChecks judge it, and acts on the outcome.
// True comes back only when the entry has been recorded, or for an accepted drawing, which has no
// designation and is not recorded. Each false leaves a reason on the screen or has already closed
// the dialog.
bool TForm1::ApplyBtnClick() {
    ApplyInput in;
    in.mode = mode_;
    in.edition = edition_;
    in.type = docType();
    in.rules = nomenclature();
    LoadMethod = insertPressed_ ? "InsertToProduct" : "InNewWindow";
    const std::optional<QString> startUp =
        FormStartupDocs->pathAt(startUpListOf(in.type), ComboBoxStartUp->currentIndex());
    in.startUpIndexValid = startUp.has_value();
    if (startUp) StartUpDocumentPfad = *startUp;
    in.projectDirChecked = CBProjectDir->isChecked();
    in.placeholderShown = EditSameAsTopProduct->isVisibleTo(this);
    in.projectDir = ComboBoxProjectDir->currentText().toStdString();
    in.boxes = designationBoxes();
    in.shown = shownBoxes_;
    in.comment = Comment->toPlainText().toStdString();
    in.oldDesignation = AlteBauteilBenennung.toStdString();
    const QDate today = QDate::currentDate();
    in.today = dateVariant(today.year(), today.month(), today.day());
    in.folderExists = [](const std::string& folder) {
        // QDir would take an empty path as the current directory and report that it exists, so the
        // empty text is refused first.
        return !folder.empty() && QDir(QString::fromStdString(folder)).exists();
    };
    in.folderWritable = [](const std::string& folder) {
        return MyFunctions::IsDirectoryWritable(folder);
    };
    // The entry goes into the list of the pre-number that the designation names, whatever list
    // the number was fetched from.
    in.findList = [this](Designation& d) {
        DocListFile =
            QString::fromStdString(listFileOf(QString::fromStdString(d.preNumber)).string());
        // If the list exists, the designation stays as it is. If not, it goes into the boxes and a
        // silent fetch runs, whose results are read back into d. A list that is still missing then
        // leaves the number empty, except in the modes that keep their number, where the box is
        // not cleared.
        if (std::filesystem::exists(DocListFile.toStdString())) return;
        setDesignationBoxes(d);
        NewNumberBtnClick(false);
        d.preNumber = EditPartNumber1->currentText().toStdString();
        d.partNumber = EditPartNumber2->text().toStdString();
    };

    const ApplyOutcome outcome = runApplyChecks(in);
    if (closing_) return false;  // the silent fetch gave up and ended the dialog
    // Has to come before the marks below: a changed text runs the change handlers of the boxes,
    // and these paint the boxes in the normal colour again. An accepted drawing does not use the
    // boxes.
    if (outcome.kind != ApplyOutcome::Kind::DrawingAccepted) setDesignationBoxes(in.boxes);
    if (outcome.kind == ApplyOutcome::Kind::Stopped) {
        for (Box box : outcome.marked)
            mark(boxOf(box));
        if (outcome.enableNewNumber) NewNumberBtn->setEnabled(true);
        const int answer = message(QString::fromStdString(outcome.message.text),
                                   QString::fromStdString(outcome.message.title),
                                   outcome.message.kind, outcome.message.yesNo);
        if (outcome.offerSettings && answer == MyFunctions::mrYes) Settings1Click();
        return false;
    }
    if (outcome.kind == ApplyOutcome::Kind::Passed) {
        BauteilBenennung = QString::fromStdString(outcome.designation);
        // The entry is recorded before the run counts as accepted. A duplicate or a locked list
        // thus keeps the dialog open, and the macro never gets a designation that is not in the
        // list.
        if (!recordInList(outcome)) return false;
        if (CBProjectDir->isChecked()) {
            // The text is copied first, because rebuilding the items replaces what stands in the
            // edit field. The blocked signals keep these passing values out of the remembered
            // folder.
            const QString folder = ComboBoxProjectDir->currentText();
            MyFunctions::UpdateRecentFolders(recentProjectDirs_, folder.toStdString());
            const QSignalBlocker quiet(ComboBoxProjectDir);
            ComboBoxProjectDir->clear();
            for (const std::string& recent : recentProjectDirs_)
                ComboBoxProjectDir->addItem(QString::fromStdString(recent));
            ComboBoxProjectDir->setEditText(folder);
        }
    } else {
        // An empty designation is the answer for a drawing; this also removes one left from an
        // earlier Apply whose recording failed.
        BauteilBenennung.clear();
    }
    Abbruch = false;
    return true;
}

// ---- closing ----

void TForm1::closeEvent(QCloseEvent* event) {
    if (!closing_ &&
        (state() == tooldialog::DialogState::Shown || state() == tooldialog::DialogState::Open)) {
        // Set before FormClose, which can open a message box and so lets further events in. A
        // second close event then skips this block, and the answer is written once.
        closing_ = true;
        FormClose();
    }
    ToolDialog::closeEvent(event);
}

PaperellaSettings TForm1::settingsToStore() const {
    PaperellaSettings s;
    s.documentListPfad = DocumentListPfad.toStdString();
    s.documentType = ComboBoxDocType->currentIndex();
    // Takes the remembered row rather than that of the box, which is -1 whenever no frame size
    // applies.
    s.drawingSize = DrawingSizePos;
    s.startUpDocPos = {ComboBoxStartUp0, ComboBoxStartUp1, ComboBoxStartUp2};
    s.autoArchive = FormSetup->AutoArchive->isChecked();
    s.nomenclature = nomenclature();
    s.useProjectDir = CBProjectDir->isChecked();
    s.projectDirText = ComboBoxProjectDir->currentText().toStdString();
    s.recentProjectDirs = recentProjectDirs_;
    s.sameAsTopProduct = CBSameAsTopProduct->isChecked();
    s.startUpDocuments = FormStartupDocs->lists();
    // Saved in two forms because the editions read different ones: Velmora the row, the others the
    // text. findText gives -1 for a typed pre-number that is not among the items.
    s.preNumberItemIndex = EditPartNumber1->findText(EditPartNumber1->currentText());
    s.preNumberText = EditPartNumber1->currentText().toStdString();
    return s;
}

// The settings, then what the macro reads: the result values and hs.dat. The base dialog then
// posts the Escape keys that wake the macro (after a cancel three times and once more, after a
// result once), so the macro never finds the previous run's answer when it wakes.
void TForm1::FormClose() {
    WriteConditions conditions;
    // Twinnel forces the type to Part in FormActivate, so the box does not show a choice of the
    // user there.
    conditions.documentType = mode_ != Mode::Twinnel;
    // A drawing clears the check mark by itself, and the modes that take an existing designation
    // lock it; in both cases it does not reflect what the user wants for the next document.
    conditions.useProjectDir = isCreatingMode(mode_) && !isDrawing();
    conditions.projectDir = CBProjectDir->isChecked();
    writeSettings(settingsToStore(), conditions);

    std::string error;
    std::filesystem::path temp = platform::tempFolder(&error);
    const std::filesystem::path handBack =
        temp.empty() ? std::filesystem::path() : temp / kHandBackFile;
    std::vector<std::string> handBackLines;
    if (Abbruch) {
        writeCancelledResult();
        handBackLines = cancelledLines();
    } else {
        // Up to here LoadMethod holds "InsertToProduct" or "InNewWindow" from Apply. Quintaro
        // sends its archive setting in the same field instead, and a drawing that is not
        // associated always sends "false".
        if (mode_ == Mode::Quintaro)
            LoadMethod = FormSetup->AutoArchive->isChecked() ? "true" : "false";
        else if (!takesExistingDesignation(mode_) && docType() == DocType::DrawingNotAssociated)
            LoadMethod = "false";
        AcceptedHandBack h;
        h.mode = mode_;
        h.argument1 = argument(1).toStdString();
        h.argument2 = argument(2).toStdString();
        h.typeWord = kDocTypeWords[size_t(docType())];
        // An enabled box is the sign that a frame size applies: a drawing type with the default
        // start-up document. Otherwise the field is empty.
        h.drawingSize = ComboBoxDrawingSize->isEnabled()
                            ? ComboBoxDrawingSize->currentText().toStdString()
                            : std::string();
        h.startUpPath = StartUpDocumentPfad.toStdString();
        h.designation = BauteilBenennung.toStdString();
        h.projectDir = ComboBoxProjectDir->currentText().toStdString();
        h.loadMethod = LoadMethod.toStdString();
        // Read once, so that date and time belong to the same moment. Separate readings around
        // midnight could join the old date to the new time.
        const QDateTime now = QDateTime::currentDateTime();
        h.stamp = handBackStamp(now.date().year(), now.date().month(), now.date().day(),
                                now.time().hour(), now.time().minute(), now.time().second());
        h.userName = MyFunctions::GetWindowsUserName();
        h.comment = lines(Comment->toPlainText());
        h.oldComment = OldCommentLines;
        handBackLines = acceptedLines(h);
    }
    if (handBack.empty() || !writeHandBack(handBack, handBackLines, &error))
        message("Could not write the hand-back file \"" +
                    QString::fromStdString(handBack.string()) + "\":\n\r" +
                    QString::fromStdString(error),
                "Error!", paperella::MessageKind::Error);
    // After a cancel the result values in the registry are not written here; writeCancelledResult
    // has already run above.
    if (!Abbruch) {
        ResultValues v;
        v.projectDir = ComboBoxProjectDir->currentText().toStdString();
        v.documentType = kDocTypeWords[size_t(docType())];
        v.drawingSize = ComboBoxDrawingSize->isEnabled()
                            ? ComboBoxDrawingSize->currentText().toStdString()
                            : std::string();
        v.startUpDocumentPfad = StartUpDocumentPfad.toStdString();
        v.bauteilBenennung = BauteilBenennung.toStdString();
        // Here the number means both parts together: the pre-number "12" and the number "3456"
        // give "123456".
        v.partNumber = (EditPartNumber1->currentText() + EditPartNumber2->text()).toStdString();
        v.revision = EditRevision->text().toStdString();
        v.name = EditName->text().toStdString();
        v.variant = EditVariant->text().toStdString();
        writeResultValues(v);
    }
}

// ---- the designation boxes ----

Designation TForm1::designationBoxes() const {
    Designation d;
    d.preNumber = EditPartNumber1->currentText().toStdString();
    d.partNumber = EditPartNumber2->text().toStdString();
    d.suffix = CBSa->currentText().toStdString();
    d.revision = EditRevision->text().toStdString();
    d.name = EditName->text().toStdString();
    d.variant = EditVariant->text().toStdString();
    return d;
}

// Writes only the boxes whose text differs. Setting a text moves the caret and can run the change
// handlers, which repaint boxes and filter the text, so a box that is already right is left alone.
void TForm1::setDesignationBoxes(const Designation& d) {
    auto set = [](QLineEdit* box, const std::string& text) {
        const QString value = QString::fromStdString(text);
        if (box->text() != value) box->setText(value);
    };
    if (EditPartNumber1->currentText().toStdString() != d.preNumber)
        setPreNumberText(QString::fromStdString(d.preNumber));
    set(EditPartNumber2, d.partNumber);
    if (CBSa->currentText().toStdString() != d.suffix)
        CBSa->setEditText(QString::fromStdString(d.suffix));
    set(EditRevision, d.revision);
    set(EditName, d.name);
    set(EditVariant, d.variant);
}

void TForm1::setPreNumberText(const QString& text) {
    if (EditPartNumber1->isEditable())
        EditPartNumber1->setEditText(text);
    else
        EditPartNumber1->setCurrentIndex(EditPartNumber1->findText(text));
}

QWidget* TForm1::boxOf(Box box) const {
    switch (box) {
        case Box::PreNumber:
            return EditPartNumber1;
        case Box::PartNumber:
            return EditPartNumber2;
        case Box::Suffix:
            return CBSa;
        case Box::Revision:
            return EditRevision;
        case Box::Name:
            return EditName;
        case Box::Variant:
            return EditVariant;
        case Box::ProjectDir:
            break;
    }
    return ComboBoxProjectDir;
}

// The inner line edit of a combo box draws its own background, so the colour has to be set on
// both. For a plain line edit lineEditOf returns the box itself, and the second step is skipped.
void TForm1::paintBox(QWidget* box, const QColor& colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
    if (QLineEdit* line = lineEditOf(box); line && line != box) line->setPalette(palette);
}

void TForm1::normal(QWidget* box) {
    // Leaves a disabled box alone, so that boxes locked by the mode keep the form colour when a
    // change handler runs.
    if (box->isEnabled()) paintBox(box, WinCol);
}

void TForm1::mark(QWidget* box) {
    paintBox(box, WindowsColor(kMarkedColour));
}

void TForm1::disableWithFormColour(QWidget* box) {
    box->setEnabled(false);
    paintBox(box, WindowsColor(kFormColour));
}

// Replaces a typed text by its cleaned form without sending the user to the end of it. The blocked
// signals keep the change handler from calling itself. If "AB 12" with the caret at 5 becomes
// "AB12", the caret is limited to 4. A null pointer is accepted and does nothing.
void TForm1::setCaretKeepingText(QLineEdit* edit, const QString& text) {
    if (!edit || edit->text() == text) return;
    const int caret = edit->cursorPosition();
    const QSignalBlocker quiet(edit);
    edit->setText(text);
    edit->setCursorPosition(std::min(caret, int(text.size())));
}

void TForm1::EditPartNumber1Change() {
    // The closed list has no text to clean; there only the colours are reset. All three boxes are
    // repainted because together they make up the number, and a correction in one can settle a
    // complaint about the others.
    if (QLineEdit* line = EditPartNumber1->lineEdit())
        setCaretKeepingText(line,
                            QString::fromStdString(preNumberAfterEdit(line->text().toStdString())));
    normal(EditPartNumber1);
    normal(EditPartNumber2);
    normal(CBSa);
}

void TForm1::EditPartNumber1Select() {
    // Another code means another list file, so the number is fetched anew; no question is asked if
    // that list is missing.
    NewNumberBtnClick(false);
}

void TForm1::EditPartNumber2Change() {
    if (EditPartNumber2->text().isEmpty())
        mark(EditPartNumber2);
    else
        normal(EditPartNumber2);
    normal(EditPartNumber1);
    normal(CBSa);
    if (keepsItsNumber(mode_)) return;  // "New #" stays locked
    // Before a list has been read there is no counter line, and the rule gets an empty text.
    // NewNumberBtnClick keeps the counter in lines[0] for this comparison.
    NewNumberBtn->setEnabled(newNumberEnabled(EditPartNumber2->text().toStdString(),
                                              ListBox1.lines.empty() ? "" : ListBox1.lines[0]));
}

void TForm1::CBSaChange() {
    normal(EditPartNumber1);
    normal(EditPartNumber2);
    normal(CBSa);
    setCaretKeepingText(
        CBSa->lineEdit(),
        QString::fromStdString(suffixAfterEdit(CBSa->lineEdit()->text().toStdString())));
}

void TForm1::EditNameChange() {
    setCaretKeepingText(EditName,
                        QString::fromStdString(nameAfterEdit(EditName->text().toStdString())));
    normal(EditName);
}

// Serves the revision and the variant, but filters only the revision; a variant is left as typed
// until Apply. Both are repainted, since a duplicate entry marks both and changing one of them may
// be enough.
void TForm1::EditRevisionChange() {
    setCaretKeepingText(EditRevision, QString::fromStdString(
                                          revisionAfterEdit(EditRevision->text().toStdString())));
    normal(EditRevision);
    normal(EditVariant);
}

void TForm1::applyKeyRules() {
    // The rule copies edition_ by value, so later changes of the member do not reach it. That is
    // why FormShow calls this method again after it has read the customer.
    auto rule = [this](InputBox box) {
        return [box, edition = edition_](char32_t c) { return typedText(box, c, edition); };
    };
    // Pre-number, name and variant: a pasted text goes in as it is; Apply cleans it. The
    // pre-number, number and suffix boxes take nothing by Ctrl+V, nor does a Velmora revision.
    MyFunctions::SetKeyRule(EditPartNumber1, rule(InputBox::PreNumber),
                            {.rulePastedText = false, .pasteKeys = false});
    MyFunctions::SetKeyRule(EditPartNumber2, rule(InputBox::Number), {.pasteKeys = false});
    MyFunctions::SetKeyRule(CBSa, rule(InputBox::Suffix), {.pasteKeys = false});
    MyFunctions::SetKeyRule(EditRevision, rule(InputBox::Revision),
                            {.pasteKeys = edition_ != Edition::Velmora});
    MyFunctions::SetKeyRule(EditName, rule(InputBox::Name), {.rulePastedText = false});
    MyFunctions::SetKeyRule(EditVariant, rule(InputBox::Variant), {.rulePastedText = false});
}

// Key events may arrive for a combo box or for its inner line edit, so either object counts as the
// box.
bool TForm1::isDesignationBox(QObject* watched) const {
    for (QWidget* box :
         {static_cast<QWidget*>(EditPartNumber1), static_cast<QWidget*>(EditPartNumber2),
          static_cast<QWidget*>(CBSa), static_cast<QWidget*>(EditRevision),
          static_cast<QWidget*>(EditName), static_cast<QWidget*>(EditVariant)})
        if (watched == box || watched == lineEditOf(box)) return true;
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Logo && event->type() == QEvent::MouseButtonDblClick) {
        LogoDblClick();
        return true;
    }
    QLineEdit* pre = EditPartNumber1->lineEdit();
    const bool preNumber = pre && (watched == pre || watched == EditPartNumber1);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Notes the text before the key takes effect. On release it is compared: if "12" has
        // become "123", the number no longer fits and is cleared. Changes made by the program come
        // without keys and leave the number in place.
        if (preNumber) EditPartNumber1Text = pre->text();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            isDesignationBox(watched)) {
            // Enter means a plain Apply, never an insertion. Returning true ends the event here,
            // so the key cannot go on to press a button of the dialog as well.
            insertPressed_ = false;
            ApplyBtn->click();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && preNumber) {
        // A key that changed the pre-number leaves the number of the old one behind.
        if (pre->text() != EditPartNumber1Text) {
            EditPartNumber2->clear();
            mark(EditPartNumber2);
        }
    }
    return ToolDialog::eventFilter(watched, event);
}

// Returns the button that was pressed. Without yesNo there is only OK, so a comparison with mrYes
// makes sense only for a yes/no question.
int TForm1::message(const QString& text, const QString& title, paperella::MessageKind kind,
                    bool yesNo) {
    return MyFunctions::ShowMessageAtCursor(
        text, title, dialogType(kind),
        yesNo ? MyFunctions::mbYes | MyFunctions::mbNo : MyFunctions::mbOK);
}

}  // namespace paperella
