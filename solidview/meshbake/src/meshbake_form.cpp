/*
 * Lets the user pick one of three file kinds and a destination folder, and moves these choices
 * between the widgets and the tool's stored settings. The constructor builds and wires the
 * widgets, readToolOptions fills them from the store, and shownOptions gathers them again for both
 * the check and the write. The check box governs the path field and the two folder buttons. The
 * path field's background shows its state: white when unused, tinted when editable, red after a
 * refused destination.
 */
#include "meshbake_form.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "myfunctions/controls.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"

namespace meshbake {
namespace {

const QColor kEditColour(244, 247, 245);
const QColor kErrorColour(255, 81, 81);
const QColor kTeal(0, 128, 128);

// The font and palette are changed on local copies, so each has to be set back on the label to
// take effect.
QLabel* headLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kTeal);
    label->setPalette(palette);
    return label;
}

// Both folder buttons come from here with the same fixed size, so swapping one for the other does
// not shift the row.
TOutlookBtn* folderButton(const char* name, QWidget* parent) {
    auto* button = new TOutlookBtn(parent);
    button->setObjectName(name);
    button->setStyle(TOutlookBtn::bsNone);
    button->setBitmap(QImage(":/meshbake/folder.bmp"));
    button->setFixedSize(24, 22);
    return button;
}

}  // namespace

// The span does not own the carried files: their table is read only at Apply and has to outlive
// the dialog.
OptionFormTB::OptionFormTB(const QStringList& arguments,
                           std::span<const resources::Resource> carried)
    : ToolDialog(meshbake::parameters(), arguments), carried_(carried) {
    setWindowTitle("Meshbake");
    QWidget* area = contentArea();
    EditDocName = new QLineEdit(area);
    EditDocName->setObjectName("EditDocName");
    EditDocName->setReadOnly(true);
    QPalette grey = EditDocName->palette();
    grey.setColor(QPalette::Text, Qt::gray);
    EditDocName->setPalette(grey);

    // Radio buttons with one parent are exclusive in Qt by default, so checking one clears the
    // other two.
    RBBinary = new QRadioButton("Binary   (smaller file size)", area);
    RBBinary->setObjectName("RBBinary");
    RBAscii = new QRadioButton("ASCII  (readable in text editor, large file size)", area);
    RBAscii->setObjectName("RBAscii");
    RBVZK3D = new QRadioButton("VZK3D (special internal format)", area);
    RBVZK3D->setObjectName("RBVZK3D");

    CBSameAsSource = new QCheckBox("Use same directory as source document", area);
    CBSameAsSource->setObjectName("CBSameAsSource");
    STLPath = new QLineEdit(area);
    STLPath->setObjectName("STLPath");
    STLPath->setAutoFillBackground(true);
    // The disabled button takes the folder button's place while that one is hidden.
    InactiveBtn = folderButton("InactiveBtn", area);
    InactiveBtn->setEnabled(false);
    SaveBtn = folderButton("SaveBtn", area);

    // Qt emits clicked for a user's click but not for setChecked, so code that sets the box has to
    // call CBSameAsSourceClick itself, as readToolOptions does.
    connect(CBSameAsSource, &QCheckBox::clicked, this, [this] { CBSameAsSourceClick(); });
    connect(STLPath, &QLineEdit::textChanged, this, [this] { STLPathChange(); });
    connect(SaveBtn, &TOutlookBtn::clicked, this, [this] { SaveBtnClick(); });

    auto* folderRow = new QGridLayout;
    folderRow->addWidget(STLPath, 0, 0);
    folderRow->addWidget(InactiveBtn, 0, 1);
    folderRow->addWidget(SaveBtn, 0, 1);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(EditDocName);
    layout->addWidget(headLabel("STL Options", "Label1", area));
    for (QWidget* w : {RBBinary, RBAscii, RBVZK3D})
        layout->addWidget(w, 0, Qt::AlignLeft);
    layout->addWidget(headLabel("Destination: ", "Label7", area));
    layout->addWidget(CBSameAsSource, 0, Qt::AlignLeft);
    layout->addLayout(folderRow);
    layout->addStretch();
    RBBinary->setChecked(true);
    setDesignedClientSize(433, 262);
}

void OptionFormTB::readToolOptions() {
    MyFunctions::WriteRegBool(tooldialog::kProductRoot, "UserAbbort", true);
    EditDocName->setText(QString::fromStdString(documentName(settings().toolKey())));
    const Options options = meshbake::readOptions(settings().toolKey());
    // Exclusive buttons: the one stored as chosen wins; with none stored, the designed one stays.
    if (options.binary) RBBinary->setChecked(true);
    // Each later check clears the earlier one: with Binary and Ascii both stored as true, the
    // dialog shows ASCII.
    if (options.ascii) RBAscii->setChecked(true);
    if (options.vzk3d) RBVZK3D->setChecked(true);
    CBSameAsSource->setChecked(options.sameAsSource);
    STLPath->setText(QString::fromStdString(options.stlPath));
    // Comes last, so that the field's colour and the visible button follow the loaded box and not
    // the text change just before.
    CBSameAsSourceClick();
}

void OptionFormTB::colourPath(const QColor& colour) {
    QPalette palette = STLPath->palette();
    palette.setColor(QPalette::Base, colour);
    STLPath->setPalette(palette);
}

// The path's text is left alone, so unticking the box brings back the folder entered before.
void OptionFormTB::CBSameAsSourceClick() {
    const bool same = CBSameAsSource->isChecked();
    STLPath->setEnabled(!same);
    colourPath(same ? QColor(Qt::white) : kEditColour);
    SaveBtn->setVisible(!same);
    InactiveBtn->setVisible(same);
}

// Runs for typed text and for setText alike, so a folder taken from the browser clears the red
// mark too.
void OptionFormTB::STLPathChange() {
    if (STLPath->isEnabled()) colourPath(kEditColour);
}

void OptionFormTB::SaveBtnClick() {
    // A dialog kept on top could cover the browser, which blocks here until it is closed.
    MyFunctions::SetStayOnTop(this, false);
    QFileDialog browse(this);
    browse.setFileMode(QFileDialog::Directory);
    browse.setOption(QFileDialog::ShowDirsOnly, true);
    browse.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!STLPath->text().isEmpty()) browse.setDirectory(STLPath->text());
    if (browse.exec() == QDialog::Accepted && !browse.selectedFiles().isEmpty())
        STLPath->setText(browse.selectedFiles().constFirst());
    // Back on top also after a cancelled browse: the dialog must not vanish behind CATIA.
    MyFunctions::SetStayOnTop(this, true);
}

// The path is included even when the box is ticked, so it is stored and shown again at the next
// start.
Options OptionFormTB::shownOptions() const {
    return {RBBinary->isChecked(), RBAscii->isChecked(), RBVZK3D->isChecked(),
            CBSameAsSource->isChecked(), STLPath->text().toStdString()};
}

bool OptionFormTB::validateToolInputs() {
    if (destinationValid(shownOptions())) return true;
    // The field is marked before the message appears, and stays red until its text changes or the
    // box is clicked.
    colourPath(kErrorColour);
    showMessage(kDestinationMessage, kDestinationTitle, MessageKind::Error);
    return false;
}

// Unpacking gives no result back, so the options are stored even when a converter could not be
// written.
void OptionFormTB::writeToolOptions() {
    unpackConverters(carried_);
    meshbake::writeOptions(settings().toolKey(), shownOptions());
}

}  // namespace meshbake
