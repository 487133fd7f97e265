/*
 * Builds the dialog for the PDF macro and keeps its layout in step with the chosen mode. Stored
 * options are read into the controls, and RBFolderClick then shows or hides the source folder and
 * sets the matching height. The event filter puts a warning in front of the folder mode, and the
 * two folder buttons share one picker routine. On Apply the folder texts are completed and checked
 * first; what is then stored is read from the controls again, so they are the only place where the
 * dialog's state lives.
 */
#include "pagesmith_form.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "myfunctions/colors.h"
#include "outlookbtn/outlookbtn.h"
#include "pagesmith_options.h"

namespace pagesmith {

namespace {

// Makes one titled row of a text box and a picker button. The two pointers are passed by reference
// and filled in here, so the form's members are set on return. The name builds the object names:
// "Source" gives "EditSource" and "SourceBtn". Qt's parent chain owns the widgets, so nothing has
// to be deleted.
QGroupBox* folderGroup(const QString& title, const QString& name, QLineEdit*& edit,
                       TOutlookBtn*& button, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    edit = new QLineEdit(group);
    edit->setObjectName("Edit" + name);
    button = new TOutlookBtn(group);
    button->setObjectName(name + "Btn");
    button->setStyle(TOutlookBtn::bsNone);
    button->setBitmap(QImage(":/pagesmith/folder.bmp"));
    button->setFixedSize(24, 22);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(8, 4, 8, 6);
    // The stretch of 1 gives the spare width to the text box, while the button keeps its fixed
    // size.
    row->addWidget(edit, 1);
    row->addWidget(button);
    return group;
}

}  // namespace

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(pagesmith::parameters(), arguments) {
    auto* modes = new QGroupBox(contentArea());
    QPalette blue = modes->palette();
    blue.setColor(QPalette::WindowText, MyFunctions::WindowsColor(0xFF0000));
    modes->setPalette(blue);
    RBActiveOnly = new QRadioButton("Active drawing only", modes);
    RBActiveOnly->setObjectName("RBActiveOnly");
    RBAll = new QRadioButton("All drawings in session", modes);
    RBAll->setObjectName("RBAll");
    RBFolder = new QRadioButton("All drawings within a folder", modes);
    RBFolder->setObjectName("RBFolder");
    RBActiveOnly->setChecked(true);
    auto* modeBox = new QVBoxLayout(modes);
    modeBox->setContentsMargins(8, 4, 8, 4);
    modeBox->setSpacing(2);
    for (QRadioButton* button : {RBActiveOnly, RBAll, RBFolder}) {
        modeBox->addWidget(button, 0, Qt::AlignLeft);  // the button ends where its text ends
        // All three buttons need the handler, because leaving the folder mode has to hide the
        // source folder again. The signal comes from a click and not from setChecked, so code that
        // sets a button itself must call RBFolderClick afterwards.
        connect(button, &QRadioButton::clicked, this, [this] { RBFolderClick(); });
    }
    // The warning comes before the folder mode takes effect, on the press itself.
    RBFolder->installEventFilter(this);

    SourceGroup =
        folderGroup("  Source Directory ", "Source", EditSource, SourceBtn, contentArea());
    SourceGroup->setObjectName("SourceGroup");
    // Matches the mode checked above. From here on RBFolderClick decides whether the group shows.
    SourceGroup->hide();
    QGroupBox* targetGroup =
        folderGroup("  Target Directory  ", "Target", EditTarget, TargetBtn, contentArea());
    connect(SourceBtn, &TOutlookBtn::clicked, this, [this] { TargetBtnClick(SourceBtn); });
    connect(TargetBtn, &TOutlookBtn::clicked, this, [this] { TargetBtnClick(TargetBtn); });

    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(modes);
    layout->addWidget(SourceGroup);
    layout->addWidget(targetGroup);
    layout->addStretch();
    setDesignedClientSize(457, kHeight);
}

void OptionFormTB::readToolOptions() {
    const Options options = pagesmith::readOptions(settings().toolKey());
    // Exclusive buttons: the one stored as chosen wins; with none stored, the designed one stays.
    if (options.rbActiveOnly) RBActiveOnly->setChecked(true);
    // The order matters. When only RBFolder is stored as true, RBActiveOnly still reads as its
    // default true and is checked first; the later line then takes the choice over.
    if (options.rbAll) RBAll->setChecked(true);
    if (options.rbFolder) RBFolder->setChecked(true);
    EditSource->setText(QString::fromStdString(options.sourceDir));
    EditTarget->setText(QString::fromStdString(options.targetDir));
    // setChecked sends no clicked signal, so the source group and the height are brought into line
    // here.
    RBFolderClick();
}

// Works from the state of the button alone, so it can be called at any time and gives the same
// result when repeated: 320 high with the source folder, 256 without.
void OptionFormTB::RBFolderClick() {
    const bool folderMode = RBFolder->isChecked();
    SourceGroup->setVisible(folderMode);
    setDesignedClientSize(457, folderMode ? kFolderHeight : kHeight);
}

// Sees the press before the button does, which is what allows the warning to appear while the old
// mode is still chosen. Once the folder mode is checked, the first condition fails and further
// presses go through without a message.
bool OptionFormTB::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RBFolder && !RBFolder->isChecked() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        showMessage(kFolderWarning, kFolderWarningTitle, MessageKind::Warning);
        // The message took the release of the press: a mouse press or the space bar chooses the
        // folder mode itself, after the warning; other keys go on as they are.
        const bool chooses = event->type() == QEvent::MouseButtonPress
                                 ? static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
                                 : static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (chooses) {
            // click() checks the button and sends its clicked signal, so RBFolderClick runs as for
            // a normal click. Returning true then keeps the original press from the button, which
            // would otherwise be left waiting for a release.
            RBFolder->click();
            return true;
        }
    }
    return ToolDialog::eventFilter(watched, event);
}

void OptionFormTB::setStaysOnTop(bool on) {
    // Changing the flag hides the window and makes a new one, so nothing is done when it already
    // has the wanted state.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    // Has to be read before the flag changes, since setWindowFlag hides the window.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);  // a new native window: shown again
    if (visible) show();
}

// Serves both buttons: the source button fills the source box, any other sender the target box.
void OptionFormTB::TargetBtnClick(TOutlookBtn* sender) {
    QLineEdit* edit = sender == SourceBtn ? EditSource : EditTarget;
    // A window that stays on top could cover the picker, so the flag is taken off for as long as
    // the picker runs.
    setStaysOnTop(false);
    QFileDialog browse(this);
    browse.setObjectName("JamBrowseForFolder1");
    browse.setFileMode(QFileDialog::Directory);
    browse.setOption(QFileDialog::ShowDirsOnly, true);
    browse.setOption(QFileDialog::DontUseNativeDialog, true);
    // The picker opens at the folder already entered; with an empty box it keeps its own starting
    // folder.
    if (!edit->text().isEmpty()) browse.setDirectory(edit->text());
    // Cancelling leaves the box as it was.
    if (browse.exec() == QDialog::Accepted && !browse.selectedFiles().isEmpty())
        edit->setText(browse.selectedFiles().constFirst());
    // Reached after a choice and after a cancel alike, so the dialog is on top again either way.
    setStaysOnTop(true);
}

// The texts are completed in the boxes before the check, because checkFolders expects the final
// separator. The user therefore sees "/data/pdf" turn into "/data/pdf/" even when Apply is
// refused. An empty box stays empty and is refused as a missing folder.
bool OptionFormTB::validateToolInputs() {
    EditSource->setText(
        QString::fromStdString(withFinalSeparator(EditSource->text().toStdString())));
    EditTarget->setText(
        QString::fromStdString(withFinalSeparator(EditTarget->text().toStdString())));
    const std::string message = checkFolders(
        RBFolder->isChecked(), EditSource->text().toStdString(), EditTarget->text().toStdString());
    if (message.empty()) return true;
    showMessage(QString::fromStdString(message), kCheckTitle, MessageKind::Information);
    return false;
}

// Stores the boxes as they stand and relies on validateToolInputs for the final separators. The
// values are given by position, so their order must follow the fields of Options.
void OptionFormTB::writeToolOptions() {
    pagesmith::writeOptions(settings().toolKey(),
                            {RBActiveOnly->isChecked(), RBAll->isChecked(), RBFolder->isChecked(),
                             EditSource->text().toStdString(), EditTarget->text().toStdString()});
}

}  // namespace pagesmith
