/*
 * Builds the Sheetbinder dialog and handles its events. A new pointed document reaches EDatei from
 * the list, from the file dialog or from the stored options, and both validation and storing read
 * it there. When the dialog is placed, the active document is checked first and the list is then
 * filled from the running CATIA. Filtering narrows that list, and a double click on an entry also
 * presses the apply button.
 */
#include "sheetbinder_form.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "myfunctions/colors.h"
#include "sheetbinder_options.h"

namespace sheetbinder {

namespace {

QLabel* boldCentred(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton* pictureButton(const QString& name, QStyle::StandardPixmap picture, const QString& hint,
                           QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(sheetbinder::parameters(), arguments) {
    auto* options = new QGroupBox(" Options ", contentArea());
    RBViewByView =
        new QRadioButton("Replace pointed document view by view  (recommended)", options);
    RBViewByView->setObjectName("RBViewByView");
    RBAllViews = new QRadioButton("Replace pointed document for all views at once", options);
    RBAllViews->setObjectName("RBAllViews");
    // Holds until readToolOptions() runs, and remains the choice if the stored options have both
    // flags false.
    RBViewByView->setChecked(true);
    auto* optionBox = new QVBoxLayout(options);
    optionBox->setContentsMargins(8, 4, 8, 4);
    optionBox->setSpacing(2);
    optionBox->addWidget(RBViewByView, 0, Qt::AlignLeft);
    optionBox->addWidget(RBAllViews, 0, Qt::AlignLeft);

    auto* filter = new QGroupBox(" Filter ", contentArea());
    EditFilter = new QLineEdit(filter);
    EditFilter->setObjectName("EditFilter");
    // Sends the key presses of this field through eventFilter(), which turns Enter into a filter
    // run.
    EditFilter->installEventFilter(this);
    FilterBtn = pictureButton("FilterBtn", QStyle::SP_FileDialogContentsView,
                              "Apply filter key word", filter);
    ResetBtn =
        pictureButton("ResetBtn", QStyle::SP_DialogResetButton, "Reset filter key word", filter);
    ListBox1 = new QListWidget(filter);
    ListBox1->setObjectName("ListBox1");
    connect(FilterBtn, &QToolButton::clicked, this, [this] { FilterBtnClick(); });
    connect(ResetBtn, &QToolButton::clicked, this, [this] { ResetBtnClick(); });
    // By the mouse or the keyboard, as a click on the list.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(EditFilter, 1);
    filterRow->addWidget(FilterBtn);
    filterRow->addWidget(ResetBtn);
    auto* filterBox = new QVBoxLayout(filter);
    filterBox->setContentsMargins(8, 4, 8, 6);
    filterBox->addLayout(filterRow);
    filterBox->addWidget(ListBox1, 1);

    auto* pointed = new QGroupBox("  New Pointed Document  ", contentArea());
    QPalette blue = pointed->palette();
    // The value is in Windows order, with blue in the high byte, so 0xFF0000 is blue here and not
    // red.
    blue.setColor(QPalette::WindowText, MyFunctions::WindowsColor(0xFF0000));
    pointed->setPalette(blue);
    EDatei = new QLineEdit(pointed);
    EDatei->setObjectName("EDatei");
    EDatei->setEnabled(false);  // chosen from the list or the file dialog, never typed
    OpenBtn =
        pictureButton("OpenBtn", QStyle::SP_DirOpenIcon, "Open new pointed document", pointed);
    connect(OpenBtn, &QToolButton::clicked, this, [this] { OpenBtnClick(); });
    auto* pointedRow = new QHBoxLayout(pointed);
    pointedRow->setContentsMargins(8, 4, 8, 6);
    pointedRow->addWidget(EDatei, 1);
    pointedRow->addWidget(OpenBtn);

    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(options);
    layout->addWidget(boldCentred(
        "choose a new pointed document in the list below by doppel clicking...", contentArea()));
    layout->addWidget(filter, 1);
    layout->addWidget(
        boldCentred("or choose the new pointed document from your hard drive.", contentArea()));
    layout->addWidget(pointed);

    // The minimum equals the designed size, so the dialog can only grow. The extra height goes to
    // the filter group, the one widget added to the layout with a stretch.
    setMinimumSize(464, 390);
    setDesignedClientSize(464, 390);
}

void OptionFormTB::readToolOptions() {
    const Options options = sheetbinder::readOptions(settings().toolKey());
    // Radio buttons with the same parent exclude each other, and Qt ignores unchecking the one
    // that is checked. With false and true stored, this call changes nothing and the next one
    // moves the mark; with both true, RBAllViews wins because it is set last.
    RBViewByView->setChecked(options.viewByView);
    RBAllViews->setChecked(options.allViews);
    EDatei->setText(QString::fromStdString(options.pointedDocumentPath));
}

void OptionFormTB::place() {
    ToolDialog::place();
    // The activation's own steps, once the dialog is in its place, so that their messages show
    // beside it.
    checkActiveDocument();
    // place() may run more than once. The document check is repeated each time, but the list is
    // filled once, so a later call does not undo a filter. The flag is set before the fill, so a
    // failed fill is not repeated here either; the reset button does that.
    if (ending_ || listed_) return;
    listed_ = true;
    ResetBtnClick();
}

void OptionFormTB::checkActiveDocument() {
    if (ending_) return;
    std::string name;
    std::string fullName;
    // Both names are fetched before anything is changed, so a failure in either call leaves
    // openDialogFolder_ as it was.
    try {
        platform::catia::Application catia = platform::catia::Application::running();
        name = catia.activeDocumentName();
        fullName = catia.activeDocumentFullName();
    } catch (const platform::catia::AutomationError&) {
        // No CATIA, no active document: nothing to check, and the file dialog opens in its own
        // default folder. Silent on purpose: the list reports a missing CATIA.
        return;
    }
    if (!isDrawing(name)) {
        // Set before the message is shown, so that a further place() neither repeats the message
        // nor fills the list of a dialog that is about to end.
        ending_ = true;
        showMessage(kNotADrawing, kNotADrawingTitle, MessageKind::Warning);
        endProgram();
        return;
    }
    openDialogFolder_ = QString::fromStdString(folderOf(fullName));
}

void OptionFormTB::ResetBtnClick() {
    // Cleared before CATIA is asked, so after an error the list is empty and shows no outdated
    // names. EditFilter keeps its text, which FilterBtnClick() reads after calling this.
    ListBox1->clear();
    std::vector<std::string> names;
    try {
        platform::catia::Application catia = platform::catia::Application::running();
        names = openPartsAndProducts(catia);
    } catch (const platform::catia::AutomationError& error) {
        showError(error.what());
        return;
    }
    for (const std::string& name : names)
        ListBox1->addItem(QString::fromStdString(name));
}

void OptionFormTB::FilterBtnClick() {
    // Each filter starts from the full list again. Without this, filtering for "bolt" and then for
    // "nut" would search only the names that contain "bolt". If the reload fails, its message has
    // been shown and the list stays empty.
    ResetBtnClick();
    const std::string filter = EditFilter->text().toStdString();
    if (filter.empty()) return;
    std::vector<std::string> names;
    for (int i = 0; i < ListBox1->count(); ++i)
        names.push_back(ListBox1->item(i)->text().toStdString());
    ListBox1->clear();
    for (const std::string& name : filtered(names, filter))
        ListBox1->addItem(QString::fromStdString(name));
}

bool OptionFormTB::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditFilter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FilterBtnClick();
            return true;  // the filter, not Apply
        }
    }
    return ToolDialog::eventFilter(watched, event);
}

void OptionFormTB::ListBox1Click() {
    // The selection signal also comes when an entry is deselected. There may then be no current
    // item, or one that is not selected, and EDatei keeps its last text.
    if (QListWidgetItem* item = ListBox1->currentItem(); item && item->isSelected())
        EDatei->setText(item->text());
}

void OptionFormTB::ListBox1DblClick() {
    // EDatei has to hold the clicked name before the button is pressed, because
    // validateToolInputs() and writeToolOptions() read that field and not the list.
    ListBox1Click();
    applyButton()->click();
}

void OptionFormTB::OpenBtnClick() {
    QFileDialog open(this);
    open.setObjectName("OpenDialog1");
    open.setFileMode(QFileDialog::ExistingFile);
    open.setOption(QFileDialog::DontUseNativeDialog, true);
    open.setNameFilters({"Parts & Products (*.CATPart *.CATProduct)", "All (*)"});
    // CATIA's file names come in every spelling of the extension.
    open.setFilter(open.filter() & ~QDir::CaseSensitive);
    if (!openDialogFolder_.isEmpty()) open.setDirectory(openDialogFolder_);
    // A cancelled dialog leaves EDatei unchanged. A chosen file arrives with its full path,
    // whereas the list supplies the bare name CATIA reports.
    if (open.exec() == QDialog::Accepted && !open.selectedFiles().isEmpty())
        EDatei->setText(open.selectedFiles().constFirst());
}

// Refuses only an empty or all-blank field, after telling the user. Whether the named document is
// open or exists on disk is not checked here.
bool OptionFormTB::validateToolInputs() {
    if (!isBlank(EDatei->text().toStdString())) return true;
    showMessage(kNothingChosen, kNothingChosenTitle, MessageKind::Error);
    return false;
}

void OptionFormTB::writeToolOptions() {
    // The values follow the field order of Options. The two flags have the same type, so swapping
    // them would compile and store the wrong mode.
    sheetbinder::writeOptions(
        settings().toolKey(),
        {RBViewByView->isChecked(), RBAllViews->isChecked(), EDatei->text().toStdString()});
}

}  // namespace sheetbinder
