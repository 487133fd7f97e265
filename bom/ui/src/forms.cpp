/*
 * Builds five dialogs in code and runs the logic behind their buttons, while other work goes out
 * through signals, a callback or an entry list handed in and back. The caller prepares a window,
 * shows it and then looks at what it left behind: the edited conflicts, a stored comment, or the
 * Abbruch flag, which a show sets to true and a confirmed choice to false. In the version check
 * and the comment window, closing passes through an overridden done(), which may ask a question
 * and keep the window open.
 */
#include "bom_ui/forms.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include "bom/part_number.h"
#include "bom/text_file.h"
#include "bom_ui/pictures.h"
#include "colorbutton/colorbutton.h"
#include "form_parts.h"
#include "myfunctions/messages.h"
#include "platform/shell.h"
#include "platform/window_class.h"
#include "strukton_build_info.h"

namespace strukton {
namespace {

// The label belongs to parent, so the caller has nothing to delete.
QLabel* logoLabel(QWidget* parent) {
    auto* logo = new QLabel(parent);
    logo->setPixmap(QPixmap::fromImage(StruktonPicture("Logo")));
    return logo;
}

}  // namespace

// ---- TFormDetails ----

TFormDetails::TFormDetails(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormDetails");
    setWindowTitle("Details");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Image1 = new QLabel(this);
    // The label keeps this size whatever fill() gives it, so the texts beside it stay in place.
    // The picture is not scaled: a larger one is cut off at 54 x 41.
    Image1->setFixedSize(54, 41);
    Label1 = new QLabel("Part:", this);
    ModellName = new QLabel(this);
    QFont bold = ModellName->font();
    bold.setBold(true);
    ModellName->setFont(bold);
    top->addWidget(Image1);
    top->addWidget(Label1);
    top->addWidget(ModellName, 1);
    layout->addLayout(top);

    QuantityBox = new QGroupBox(" Quantity ", this);
    auto* quantities = new QVBoxLayout(QuantityBox);
    Label2 = new QLabel(QuantityBox);
    Label3 = new QLabel(QuantityBox);
    quantities->addWidget(Label2);
    quantities->addWidget(Label3);
    layout->addWidget(QuantityBox);

    auto* buttons = new QHBoxLayout;
    EnlargeImageBtn = colorButton("Enlarge Image", this);
    View2DBtn = colorButton("View 2D-Drawing", this);
    View3DBtn = colorButton("View 3D-Data", this);
    ViewCommentBtn = colorButton("View Comment", this);
    OKBtn = colorButton("OK", this);
    for (TColorButton* b : {EnlargeImageBtn, View2DBtn, View3DBtn, ViewCommentBtn, OKBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Each command hides the window, runs, and closes it.
    auto hideRunClose = [this](void (TFormDetails::*signal)()) {
        // The inner lambda runs long after this constructor has ended, so it holds copies of this
        // and signal; a reference to signal would be dangling by then. With directly connected
        // slots, the emit returns only when the command is done, and accept() follows.
        return [this, signal] {
            hide();
            emit(this->*signal)();
            accept();
        };
    };
    connect(EnlargeImageBtn, &QPushButton::clicked, this,
            hideRunClose(&TFormDetails::enlargeImage));
    connect(View2DBtn, &QPushButton::clicked, this, hideRunClose(&TFormDetails::view2D));
    connect(View3DBtn, &QPushButton::clicked, this, hideRunClose(&TFormDetails::view3D));
    connect(ViewCommentBtn, &QPushButton::clicked, this, hideRunClose(&TFormDetails::viewComment));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// A null picture leaves the image area blank, which also clears the one from an earlier call.
void TFormDetails::fill(const bom::DetailsTexts& texts, const QImage& picture) {
    Image1->setPixmap(QPixmap::fromImage(picture));
    Label1->setText(fromStd(texts.kind));
    ModellName->setText(fromStd(texts.name));
    Label2->setText(fromStd(texts.inParent));
    Label3->setText(fromStd(texts.overall));
}

// Reuses the two quantity labels for the summary texts and leaves picture, kind and name alone. It
// overwrites what fill() put there, so where both are used the later call wins.
void TFormDetails::setSummary(const bom::ProductSummary& summary) {
    Label2->setText(fromStd(summary.different));
    Label3->setText(fromStd(summary.total));
}

// ---- TFormVersionCheck ----

TFormVersionCheck::TFormVersionCheck(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormVersionCheck");
    setWindowTitle("Version Check");
    resize(520, 360);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel("Version Mismatch !", this);
    QFont big = header->font();
    big.setBold(true);
    // The size follows the desktop font: 9 points there give a heading of 13.
    big.setPointSize(big.pointSize() + 4);
    header->setFont(big);
    header->setStyleSheet("color: rgb(200, 0, 0);");
    layout->addWidget(header);
    layout->addWidget(
        new QLabel("Double click to edit name and version. Refer help for more details.", this));
    ListBox1 = new QListWidget(this);
    // Without this policy the list does not emit customContextMenuRequested, and the right button
    // would not open PopupMenu1.
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ListBox1, 1);
    auto* bottom = new QHBoxLayout;
    Logo = logoLabel(this);
    CloseBtn = colorButton("Close", this);
    bottom->addWidget(Logo);
    bottom->addStretch(1);
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction("Edit Name and Version"), &QAction::triggered, this,
            &TFormVersionCheck::ListBox1DblClick);
    // This covers keyboard moves as well as clicks on another row, but it stays silent when the
    // current row is clicked again; itemClicked below covers that. A click on a new row can
    // therefore reach selectEntry() twice, so slots on rowKeySelected must put up with repeats.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFormVersionCheck::selectEntry);
    connect(ListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectEntry(ListBox1->row(item)); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    // Right button: the entry under the mouse is chosen and the menu opens beside it.
    connect(ListBox1, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The position is in viewport coordinates, as itemAt() expects. A right click below the
        // last entry finds no item and opens no menu.
        QListWidgetItem* item = ListBox1->itemAt(at);
        if (!item) return;
        ListBox1->setCurrentItem(item);
        // setCurrentItem() changes nothing if the entry was current already, so the selection is
        // reported by hand as well.
        selectEntry(ListBox1->row(item));
        // With the list 9 pixels from the left edge of the window, the menu opens 9 pixels right
        // of the mouse and 10 below it.
        PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at) + QPoint(ListBox1->x(), 10));
    });
    // reject() ends in the virtual done(), so this button meets the same question as Escape.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Works on a copy in entries_ and writes it back however the window was closed, so unresolved
// entries return to the caller too, with their names in the displayed form. An empty list shows no
// window. customerId_ must be set before exec(), since RefreshList() builds its part number rules
// from it.
void TFormVersionCheck::run(bom::VersionConflicts& conflicts, const std::string& customerId) {
    entries_ = conflicts;
    customerId_ = customerId;
    // The entries as the window shows them: decimal points, and in the Taldor edition the
    // left-hand version of mirrored numbers.
    std::string lower = QString::fromStdString(customerId).toLower().toStdString();
    for (std::string& name : entries_.names) {
        std::replace(name.begin(), name.end(), ',', '.');
        // The comma goes first: A+5+B,2 becomes A+5+B.2, and for this customer then A+4+B.2. The
        // search resumes at the replaced place and not behind it, because two matches can share a
        // plus sign: +5+5+ turns into +4+5+ and then into +4+4+. It comes to an end since the new
        // text no longer matches.
        if (lower == "taldor")
            for (size_t at = name.find("+5+"); at != std::string::npos; at = name.find("+5+", at))
                name.replace(at, 3, "+4+");
    }
    showEntries();
    if (!entries_.empty()) exec();
    conflicts = entries_;
}

// Row n of the list must stay entry n of names, because the double click writes the new name back
// by row number. selectEntry() uses the same number for rowKeys.
void TFormVersionCheck::showEntries() {
    ListBox1->clear();
    for (const auto& name : entries_.names)
        ListBox1->addItem(fromStd(name));
}

// Row -1, Qt's value for no current row, ends here without a signal, and so does a row beyond
// rowKeys. Keys without ID in them are passed over too; the test is case-sensitive.
void TFormVersionCheck::selectEntry(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.rowKeys.size())) return;
    const std::string& key = entries_.rowKeys[index];
    if (key.find("ID") != std::string::npos) emit rowKeySelected(key);
}

void TFormVersionCheck::RefreshList() {
    bom::refreshVersionConflicts(entries_, bom::PartNumberRules(customerId_));
    showEntries();
}

// Serves the double click and the menu command, and does nothing while no callback is set. If the
// callback returns no name, the entry keeps its old one, but the list is refreshed all the same.
// Once no entry is left the window closes by itself.
void TFormVersionCheck::ListBox1DblClick() {
    const int index = ListBox1->currentRow();
    if (index < 0 || !editNameAndVersion) return;
    if (auto name = editNameAndVersion()) entries_.names[index] = *name;
    RefreshList();
    if (entries_.empty()) QDialog::done(QDialog::Accepted);
}

// Only the answer No keeps the window open; whatever else the box returns closes it with the given
// result.
void TFormVersionCheck::done(int result) {
    if (!entries_.empty()) {
        const auto answer = MyFunctions::ShowMessageAtCursor(
            "There are still version issues. In order to get a usefull BOM, it is necessary to "
            "fix this issues! Refer help for more detail.\n\r \n\rWould you like to continue "
            "anyway?",
            "Version Check failed", MyFunctions::mtConfirmation,
            MyFunctions::mbYes | MyFunctions::mbNo);
        if (answer == MyFunctions::mrNo) return;
    }
    QDialog::done(result);
}

// ---- TFormComment ----

TFormComment::TFormComment(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormComment");
    // Changing a window flag hides a window that is already visible, so this belongs before the
    // first show.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(460, 300);
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    layout->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    DeleteBtn = colorButton("Delete", this);
    CancelBtn = colorButton("  Cancel", this);
    SaveBtn = colorButton("  Accept  ", this);
    buttons->addWidget(DeleteBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(SaveBtn);
    layout->addLayout(buttons);

    // Text set by the program counts as a change here as well. showEvent() resets both the flag
    // and the button, so Memo1 should be filled before the window is shown.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        Geaendert = true;
        CancelBtn->setEnabled(true);
    });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(SaveBtn); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(CancelBtn); });
    connect(DeleteBtn, &QPushButton::clicked, this, &TFormComment::DeleteBtnClick);
}

// Reads locked and CancelBtnEnabled, so both must be set before the window is shown. A locked
// comment can be read but neither edited nor deleted, and its SaveBtn only closes.
void TFormComment::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Abbruch = true;
    CancelBtn->setEnabled(CancelBtnEnabled);
    Geaendert = false;
    if (locked) {
        SaveBtn->setText("   Close  ");
        DeleteBtn->hide();
        Memo1->setReadOnly(true);
    } else {
        Memo1->setReadOnly(false);
    }
}

// Returns false after showing the error, so that callers can keep the window open with the text
// still in it. Empty lines survive the split: an "a" followed by a line break gives two lines, "a"
// and an empty one.
bool TFormComment::store() {
    const QString text = Memo1->toPlainText();
    std::vector<std::string> lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(line.toStdString());
    std::string error;
    // Written back as it was read, unless a character typed needs an encoding that holds it.
    if (!bom::writeCommentLines(commentFile, lines, encoding, &error)) {
        MyFunctions::ShowMessageAtCursor(fromStd(error), "Strukton", MyFunctions::mtError,
                                         MyFunctions::mbOK);
        return false;
    }
    emit commentStored();
    return true;
}

void TFormComment::SaveBtnClick(TColorButton* pressed) {
    // Both buttons come here and are told apart by caption, so changing the word Accept would turn
    // saving into leaving. Leaving can still bring up the question in done().
    if (locked || !pressed->text().contains("Accept")) {
        done(QDialog::Rejected);
        return;
    }
    if (Memo1->toPlainText().isEmpty()) {
        MyFunctions::ShowMessageAtCursor("Please enter comment text!.", "Pictolist",
                                         MyFunctions::mtInformation, MyFunctions::mbOK);
        return;
    }
    // Lowered before store(), so that slots run directly by commentStored already find it false; a
    // failed write raises it again.
    Abbruch = false;
    if (!store()) {
        Abbruch = true;
        return;
    }
    Geaendert = false;
    done(QDialog::Accepted);
}

// A slot on removeComment can call the deletion off by setting Abbruch to true, and the window
// then stays open. It must be connected directly, since a queued slot would run after the test.
void TFormComment::DeleteBtnClick() {
    Abbruch = false;
    emit removeComment();
    if (Abbruch) return;
    // The comment is gone: closing must not offer to write the edited text back.
    Geaendert = false;
    done(QDialog::Accepted);
}

void TFormComment::done(int result) {
    // With CancelBtnEnabled set, closing drops changes without a question. Otherwise Yes stores
    // the text, and a failed write keeps the window open, while No closes without writing. The
    // result passed in is kept even after Yes, so a rejected window may still have stored its
    // text; commentStored is the sure sign.
    if (!CancelBtnEnabled && Geaendert && !locked) {
        const auto answer = MyFunctions::ShowMessageAtCursor(
            "Apply changes ?", "Strukton", MyFunctions::mtConfirmation,
            MyFunctions::mbYes | MyFunctions::mbNo);
        if (answer != MyFunctions::mrNo && !store()) return;
        Geaendert = false;
    }
    QDialog::done(result);
}

// ---- TFormSaveOptions ----

TFormSaveOptions::TFormSaveOptions(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormSaveOptions");
    setWindowTitle("Save as...");
    auto* layout = new QVBoxLayout(this);
    Options = new QGroupBox(" Options ", this);
    auto* options = new QVBoxLayout(Options);
    RadioButton1 = new QRadioButton("Save BOM container + BOM viewer (Windows only)", Options);
    RadioButton2 = new QRadioButton("Save BOM container file only", Options);
    // Both radio buttons share the parent Options, so Qt keeps just one of them checked and
    // withViewer() needs to ask only the first. Later shows keep the user's last choices, as
    // showEvent() resets nothing but Abbruch.
    RadioButton2->setChecked(true);
    CheckBoxLockBOM = new QCheckBox("Lock BOM", Options);
    CheckBoxLockBOM->setChecked(true);
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
    options->addWidget(CheckBoxLockBOM);
    layout->addWidget(Options);
    auto* buttons = new QHBoxLayout;
    ColorButton1 = colorButton("OK", this);
    ColorButton2 = colorButton("Cancel", this);
    ColorButton1->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ColorButton1);
    buttons->addWidget(ColorButton2);
    layout->addLayout(buttons);
    // OK only records the choice: the lock marker is written by Save as once a file is chosen.
    connect(ColorButton1, &QPushButton::clicked, this, [this] {
        Abbruch = false;
        accept();
    });
    connect(ColorButton2, &QPushButton::clicked, this, &QDialog::reject);
}

// Raised at each show, so that a false left by an earlier OK cannot pass for a new one when the
// user cancels.
void TFormSaveOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Abbruch = true;
}

bool TFormSaveOptions::withViewer() const {
    return RadioButton1->isChecked();
}

bool TFormSaveOptions::lockBom() const {
    return CheckBoxLockBOM->isChecked();
}

// ---- TFormAbout ----

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormAbout");
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel("Strukton", this);
    QFont big = name->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 8);
    name->setFont(big);
    layout->addWidget(name);
    layout->addWidget(new QLabel("v1.1b", this));
    layout->addWidget(new QLabel(QString("%1 Tessarix").arg(STRUKTON_RELEASE_YEAR), this));

    auto link = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setCursor(Qt::PointingHandCursor);
        label->setStyleSheet("color: rgb(0, 0, 200); text-decoration: underline;");
        // An empty address hides its label instead of leaving a blank line that can be clicked.
        label->setVisible(!text.isEmpty());
        return label;
    };
    WebLabel = link(STRUKTON_WEB_ADDRESS);
    MailLabel = link(STRUKTON_MAIL_ADDRESS);
    layout->addWidget(WebLabel);
    layout->addWidget(MailLabel);
    // A label is a link: a click opens the web address or starts a new e-mail.
    struct Opener : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            // Other events go on to the label, which needs them to paint itself. A release of any
            // mouse button counts as a click.
            if (event->type() != QEvent::MouseButtonRelease) return false;
            // The cast holds only because the filter is installed on labels alone. A text with an
            // @ but no :// gets the mailto: prefix; a full web address with an @ in its path goes
            // to the shell unchanged.
            const QString text = static_cast<QLabel*>(watched)->text();
            if (text.contains('@') && !text.contains("://"))
                QDesktopServices::openUrl(QUrl("mailto:" + text));
            else
                platform::shell::open(text.toStdString());
            return true;
        }
    };
    auto* opener = new Opener;
    // The window owns the filter, so no other code has to delete it.
    opener->setParent(this);
    WebLabel->installEventFilter(opener);
    MailLabel->installEventFilter(opener);

    auto* disclaimer = new QPlainTextEdit(this);
    disclaimer->setReadOnly(true);
    disclaimer->setPlainText(
        "This program is provided as it is, without warranty of any kind, express or implied, "
        "including but not limited to the warranties of merchantability, fitness for a "
        "particular purpose and noninfringement. Check every bill of materials it produces "
        "before you rely on it. In no event shall the maker be liable for any claim, damages or "
        "other liability arising from the use of this program.");
    layout->addWidget(disclaimer, 1);
    auto* close = colorButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(380, 320);
}

}  // namespace strukton
