/*
 * Builds a modal dialog for the nomenclature settings and carries them between its controls and
 * the main form. The main form is both source and target: each opening reads the list folder from
 * it, Cancel reads the lengths back from it, and Apply and the reset hand new values to it.
 * UpdateViewClick() is the hub: three check boxes, the UpdateView button, setRules() and each
 * opening lead there, and it sets what may be edited and has the main form redo its layout.
 * Whether unlocking asks first depends on ShowInfo, bCustomNomenclatur and unlockConfirmed_, set
 * by the timer, showEvent() and UpdateViewClick().
 */
#include "form_setup.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "form_controls.h"
#include "form_main.h"
#include "myfunctions/controls.h"
#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"
#include "outlookbtn/outlookbtn.h"
#include "pictures.h"
#include "platform/screens.h"
#include "platform/window_class.h"

namespace paperella {

using MyFunctions::ShowMessageAtCursor;

namespace {

// The number stands in a box that only the arrows change.
QSpinBox* upDown(QWidget* parent, const char* name, const char* boxName, int minimum, int maximum) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setMinimumWidth(50);
    // The spin box makes its edit field itself, as a child, so it is looked up here. Read-only is
    // set on that child: set on the spin box it would stop the arrows as well.
    if (auto* box = spin->findChild<QLineEdit*>()) {
        box->setObjectName(boxName);
        box->setReadOnly(true);
    }
    return spin;
}

}  // namespace

// The main form is the Qt parent, which deletes the dialog, and also main_, which the slots use
// without a null check, so it must outlive the dialog. The signals are connected after the
// controls and layouts are complete, so no slot can run into a control that is still null.
TFormSetup::TFormSetup(TForm1* mainForm) : QDialog(mainForm), main_(mainForm) {
    setObjectName("FormSetup");
    setWindowTitle("Part Number Generator");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::desktop::setFormClassName(this, "TFormSetup");
    setModal(true);

    auto* where = new QGroupBox(" location of document List file  ", this);
    EditDateiPfad = new QLineEdit(where);
    EditDateiPfad->setObjectName("EditDateiPfad");
    // The path changes through the folder dialog or when showEvent() fetches it, not by typing.
    EditDateiPfad->setReadOnly(true);
    EditDateiPfad->setMinimumWidth(410);
    OpenBtn = new TOutlookBtn(where);
    OpenBtn->setObjectName("OpenBtn");
    OpenBtn->setStyle(TOutlookBtn::bsMSOffice);
    OpenBtn->setBitmap(picture("open"));
    OpenBtn->setToolTip("Select a document list");
    OpenBtn->setFixedSize(26, 26);
    auto* whereRow = new QHBoxLayout(where);
    whereRow->addWidget(EditDateiPfad, 1);
    whereRow->addWidget(OpenBtn);

    CustomNomenclatur = new QCheckBox("Customize part nomenclatur", this);
    CustomNomenclatur->setObjectName("CustomNomenclatur");

    // Part number, pre-number and suffix: their lengths in columns, the buttons at the right.
    LabelPartNumber = new QLabel("Part Number", this);
    PreNumber = new QCheckBox("Pre Number", this);
    PreNumber->setObjectName("PreNumber");
    Suffix = new QCheckBox("Suffix", this);
    Suffix->setObjectName("Suffix");
    // Minimum and maximum of a part share one range, so maximumNotBelowMinimum() can lift a
    // maximum to its minimum without the spin box clipping the value.
    UpDownPartNumberMin = upDown(this, "UpDownPartNumberMin", "EditPartNumberMin", 3, 8);
    UpDownPartNumberMax = upDown(this, "UpDownPartNumberMax", "EditPartNumberMax", 3, 8);
    UpDownPreNumberMin = upDown(this, "UpDownPreNumberMin", "EditPreNumberMin", 1, 5);
    UpDownPreNumberMax = upDown(this, "UpDownPreNumberMax", "EditPreNumberMax", 1, 5);
    UpDownSuffixMax = upDown(this, "UpDownSuffixMax", "EditSuffixMax", 1, 2);
    Button1 = new QPushButton("Reset to Default", this);
    Button1->setObjectName("Button1");
    Button1->setMinimumWidth(95);
    UpdateView = new QPushButton("UpdateView", this);
    UpdateView->setObjectName("UpdateView");
    UpdateView->setMinimumWidth(95);
    auto* lengths = new QGridLayout;
    lengths->setHorizontalSpacing(8);
    lengths->setVerticalSpacing(6);
    lengths->setColumnMinimumWidth(0, 90);
    // Column 5 stays empty and takes the spare width, which pushes the buttons in column 6 to the
    // right edge.
    lengths->setColumnStretch(5, 1);
    lengths->addWidget(LabelPartNumber, 0, 0);
    lengths->addWidget(PreNumber, 1, 0);
    lengths->addWidget(Suffix, 2, 0);
    // Rows 0, 1 and 2 are part number, pre-number and suffix. The suffix has a maximum alone, so
    // row 2 gets no minimum caption and its columns 1 and 2 stay empty.
    for (int row = 0; row < 3; ++row) {
        if (row < 2) lengths->addWidget(new QLabel("min. length", this), row, 1);
        lengths->addWidget(new QLabel("max. length", this), row, 3);
    }
    lengths->addWidget(UpDownPartNumberMin, 0, 2);
    lengths->addWidget(UpDownPartNumberMax, 0, 4);
    lengths->addWidget(UpDownPreNumberMin, 1, 2);
    lengths->addWidget(UpDownPreNumberMax, 1, 4);
    lengths->addWidget(UpDownSuffixMax, 2, 4);
    lengths->addWidget(Button1, 0, 6);
    lengths->addWidget(UpdateView, 2, 6);

    CBPartNumberOnlyNumber = new QCheckBox("Only display part number in catia tree ", this);
    CBPartNumberOnlyNumber->setObjectName("CBPartNumberOnlyNumber");
    AutoArchive = new QCheckBox("Autoarchive in product subdirectory", this);
    AutoArchive->setObjectName("AutoArchive");

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/tooldialog/logo.png")));
    logo->adjustSize();
    ApplyBtn = new QPushButton("Apply", this);
    ApplyBtn->setObjectName("ApplyBtn");
    ApplyBtn->setMinimumWidth(75);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setMinimumWidth(75);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(logo, 0, Qt::AlignBottom);
    buttons->addStretch();
    buttons->addWidget(ApplyBtn, 0, Qt::AlignBottom);
    buttons->addWidget(CancelBtn, 0, Qt::AlignBottom);

    // A note under its check box, indented.
    auto note = [this](const char* text) {
        auto* row = new QHBoxLayout;
        row->addSpacing(18);
        row->addWidget(new QLabel(text, this), 1);
        return row;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(where);
    layout->addWidget(CustomNomenclatur);
    layout->addLayout(lengths);
    layout->addSpacing(8);
    layout->addWidget(CBPartNumberOnlyNumber);
    layout->addLayout(note("(Cati aPartnumber field just contains the part number)"));
    layout->addSpacing(8);
    layout->addWidget(AutoArchive);
    layout->addLayout(note("(during version change)"));
    layout->addStretch();
    layout->addLayout(buttons);
    for (QPushButton* b : {Button1, UpdateView, ApplyBtn, CancelBtn}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        // Qt's least width lets a long text touch the button's frame: the style's margin for a
        // button's text at either side.
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        // The larger of the two wins: with a margin of 6, a least width of 95 and a hint of 110
        // give 116, while a hint of 60 leaves the 95.
        b->setMinimumWidth(std::max(b->minimumWidth(), b->sizeHint().width() + margin));
    }
    fitToTexts();

    // toggled also fires when the program changes a box, so setRules(), Cancel and the reset run
    // through UpdateViewClick() too. It stays silent when the state does not change.
    for (QCheckBox* box : {CustomNomenclatur, PreNumber, Suffix})
        connect(box, &QCheckBox::toggled, this, &TFormSetup::UpdateViewClick);
    connect(UpdateView, &QPushButton::clicked, this, &TFormSetup::UpdateViewClick);
    connect(Button1, &QPushButton::clicked, this, &TFormSetup::Button1Click);
    connect(ApplyBtn, &QPushButton::clicked, this, &TFormSetup::ApplyBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormSetup::CancelBtnClick);
    connect(OpenBtn, &TOutlookBtn::clicked, this, &TFormSetup::OpenBtnClick);
    // Both boxes of a pair are watched, as either one can break the order of minimum and maximum.
    // The suffix has no minimum to compare with.
    for (QSpinBox* spin :
         {UpDownPartNumberMin, UpDownPartNumberMax, UpDownPreNumberMin, UpDownPreNumberMax})
        spin->installEventFilter(this);

    // Settings set at start are not the user's ticks: no warning for them.
    Timer1.setSingleShot(true);
    Timer1.setInterval(500);
    // The half second counts from construction, not from the first showing, and the flag stays set
    // for later openings.
    connect(&Timer1, &QTimer::timeout, this, [this] { ShowInfo = true; });
    Timer1.start();
}

// The lengths go in before the check boxes, because a box that changes calls UpdateViewClick() at
// once and the main form should then find the new lengths. Values outside a spin box's range are
// clipped: a partNumberMax of 12 becomes 8, and rules() then returns 8.
void TFormSetup::setRules(const Nomenclature& n) {
    UpDownPartNumberMin->setValue(n.partNumberMin);
    UpDownPartNumberMax->setValue(n.partNumberMax);
    UpDownPreNumberMin->setValue(n.preNumberMin);
    UpDownPreNumberMax->setValue(n.preNumberMax);
    UpDownSuffixMax->setValue(n.suffixMax);
    CBPartNumberOnlyNumber->setChecked(n.partNumberOnlyNumber);
    PreNumber->setChecked(n.preNumber);
    Suffix->setChecked(n.suffix);
    CustomNomenclatur->setChecked(n.custom);
    // A box that already had its new state sends no toggled, so the view is brought up to date
    // here in any case.
    UpdateViewClick();
}

// Reads the controls as they stand, including lengths that have not been applied yet. A minimum
// above its maximum is not corrected here; that is the work of the mouse release check.
Nomenclature TFormSetup::rules() const {
    Nomenclature n;
    n.preNumber = PreNumber->isChecked();
    n.suffix = Suffix->isChecked();
    n.partNumberMin = UpDownPartNumberMin->value();
    n.partNumberMax = UpDownPartNumberMax->value();
    n.preNumberMin = UpDownPreNumberMin->value();
    n.preNumberMax = UpDownPreNumberMax->value();
    n.suffixMax = UpDownSuffixMax->value();
    n.custom = CustomNomenclatur->isChecked();
    n.partNumberOnlyNumber = CBPartNumberOnlyNumber->isChecked();
    return n;
}

// Fixes the state this opening starts from. The size is settled before the move because the
// centring uses it: over a main form at left 100 and 900 wide, a dialog 481 wide lands at 100 +
// 419 / 2 = 309.
void TFormSetup::showEvent(QShowEvent* event) {
    // Replaces a folder that was picked in an earlier opening and then cancelled.
    EditDateiPfad->setText(main_->DocumentListPfad);
    // Kept unchanged while the dialog is open: UpdateViewClick() uses it to tell a new tick from
    // an old one, and Cancel puts the box back to it.
    bCustomNomenclatur = CustomNomenclatur->isChecked();
    unlockConfirmed_ = false;
    fitToTexts();
    const QRect main = main_->geometry();
    move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
    QDialog::showEvent(event);
    UpdateViewClick();
}

void TFormSetup::fitToTexts() {
    setFixedSize(MyFunctions::SizeForTexts(this, QSize(481, 350)));
    // Grown for a longer text while it shows: still inside the free part of the screen.
    if (isVisible()) platform::desktop::keepInsideWorkArea(this);
}

// Apply, Cancel and the reset all end by hiding the dialog, so the main form is put back on top
// here for all of them.
void TFormSetup::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    MyFunctions::SetStayOnTop(main_, true);
}

// Applies the state of the check boxes, asking first where a new unlock needs it. It can call
// itself through the toggled signal, so the box must be read afresh after a change.
void TFormSetup::UpdateViewClick() {
    if (CustomNomenclatur->isChecked()) {
        // Only a tick the user has just made asks; a box ticked when the dialog showed does not,
        // nor do the other boxes that apply these rules once the unlock was confirmed.
        if (ShowInfo && !bCustomNomenclatur && !unlockConfirmed_) {
            const auto answer = ShowMessageAtCursor(
                "Please do not change unless you know exactly what you do!\n\rUsualy there is no "
                "need to change this setting since part nomenclature is pre set for your "
                "organisation.\n\r\n\rAre you sure changing this critical settings?",
                "Warning!", MyFunctions::mtWarning, MyFunctions::mbYes | MyFunctions::mbNo);
            if (answer != MyFunctions::mrYes) {
                // Unticking sends toggled, and the nested call takes the else branch, locks the
                // controls and updates the main form. Going on after it would do the same work
                // twice.
                CustomNomenclatur->setChecked(false);
                return;
            }
            unlockConfirmed_ = true;
        }
        CBPartNumberOnlyNumber->setEnabled(true);
        setTextColour(LabelPartNumber, palette().color(QPalette::Active, QPalette::WindowText));
    } else {
        // Ticking again needs a new Yes, unless the box was already ticked when the dialog opened.
        unlockConfirmed_ = false;
        CBPartNumberOnlyNumber->setEnabled(false);
        setTextColour(LabelPartNumber, QColor(Qt::gray));
    }
    const bool unlocked = CustomNomenclatur->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(UpDownPartNumberMin), static_cast<QWidget*>(UpDownPartNumberMax),
          static_cast<QWidget*>(PreNumber), static_cast<QWidget*>(Suffix)})
        w->setEnabled(unlocked);
    // Whatever the lock: the lengths of parts not in use cannot be changed.
    UpDownPreNumberMin->setEnabled(PreNumber->isChecked());
    UpDownPreNumberMax->setEnabled(PreNumber->isChecked());
    UpDownSuffixMax->setEnabled(Suffix->isChecked());
    // Comes last, when the boxes and their enabled states agree with each other.
    main_->applyDesignationLayout();
}

// Equal lengths are allowed. Whichever of the two was changed, the maximum gives way: with minimum
// 6 and maximum 4 the message appears and the maximum becomes 6.
void TFormSetup::maximumNotBelowMinimum(QSpinBox* minimum, QSpinBox* maximum) {
    if (maximum->value() >= minimum->value()) return;
    ShowMessageAtCursor("Minimum length cannot be above maximum length.", "Error!",
                        MyFunctions::mtError, MyFunctions::mbOK);
    maximum->setValue(minimum->value());
}

void TFormSetup::UpDownPartNumberMinMouseUp() {
    maximumNotBelowMinimum(UpDownPartNumberMin, UpDownPartNumberMax);
}

void TFormSetup::UpDownPreNumberMinMouseUp() {
    maximumNotBelowMinimum(UpDownPreNumberMin, UpDownPreNumberMax);
}

// The end of a mouse press starts the check, so a held arrow can run through several values and
// the pair is compared once. The call is queued because the filter sees the release before the
// spin box does: a message opened right here would hold the release back and leave the arrow
// pressed.
bool TFormSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == UpDownPartNumberMin || watched == UpDownPartNumberMax)
            QMetaObject::invokeMethod(this, &TFormSetup::UpDownPartNumberMinMouseUp,
                                      Qt::QueuedConnection);
        if (watched == UpDownPreNumberMin || watched == UpDownPreNumberMax)
            QMetaObject::invokeMethod(this, &TFormSetup::UpDownPreNumberMinMouseUp,
                                      Qt::QueuedConnection);
    }
    // The event is passed on; swallowing it would keep the release from the spin box.
    return QDialog::eventFilter(watched, event);
}

// Puts the chosen folder in the edit field alone. The main form gets it with Apply.
void TFormSetup::OpenBtnClick() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The test for empty text is needed because QDir takes an empty path as the current directory,
    // which exists.
    if (QDir(EditDateiPfad->text()).exists() && !EditDateiPfad->text().isEmpty())
        dialog.setDirectory(EditDateiPfad->text());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    EditDateiPfad->setText(dialog.selectedFiles().constFirst());
    fitToTexts();  // the chosen folder shows whole too
}

// The main form takes the values before accept() hides the dialog and ends its modal run.
void TFormSetup::ApplyBtnClick() {
    main_->takeSettings(EditDateiPfad->text(), rules());
    accept();
}

// The lengths are restored before the custom box, because a change of that box updates the main
// form, which should then find the old lengths.
void TFormSetup::CancelBtnClick() {
    UpDownPartNumberMin->setValue(main_->iPartNumberMin);
    UpDownPartNumberMax->setValue(main_->iPartNumberMax);
    UpDownPreNumberMin->setValue(main_->iPreNumberMin);
    UpDownPreNumberMax->setValue(main_->iPreNumberMax);
    UpDownSuffixMax->setValue(main_->iSuffixMax);
    CBPartNumberOnlyNumber->setChecked(main_->bPartNumberOnlyNumber);
    // Cannot raise the warning: the box is ticked here only if bCustomNomenclatur is true, and
    // UpdateViewClick() does not ask then.
    CustomNomenclatur->setChecked(bCustomNomenclatur);
    // The base class is named on purpose: the reject() of this class calls CancelBtnClick() and
    // would recurse without end.
    QDialog::reject();
}

// Qt calls this for Escape and for the window's close button, so both restore the controls as
// Cancel does.
void TFormSetup::reject() {
    CancelBtnClick();
}

// Any answer but Yes leaves everything as it is. After a Yes the second message just informs, with
// OK as its one button, and the reset goes ahead.
void TFormSetup::Button1Click() {
    if (ShowMessageAtCursor("Sure to reset nomenclature to customer default?\n\r\n\rUndo is not "
                            "possible!",
                            "Reset Nomenclature", MyFunctions::mtWarning,
                            MyFunctions::mbYes | MyFunctions::mbNo) != MyFunctions::mrYes)
        return;
    ShowMessageAtCursor("Tool will close, please restart manually.", "Reset Nomenclature",
                        MyFunctions::mtInformation, MyFunctions::mbOK);
    Nomenclature reset = resetNomenclature(main_->edition());
    // The choice of showing the part number alone is carried over, so the reset does not change
    // it.
    reset.partNumberOnlyNumber = CBPartNumberOnlyNumber->isChecked();
    // The lock goes back on first, so changes of Pre Number and Suffix inside setRules() run
    // through the locked branch of UpdateViewClick().
    CustomNomenclatur->setChecked(false);
    setRules(reset);
    main_->takeResetSettings(reset);
    accept();
}

}  // namespace paperella
