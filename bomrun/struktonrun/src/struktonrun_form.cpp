/*
 * Builds the options dialog, fills it from the stored settings and acts on its two ways out. The
 * constructor creates the widgets for both layouts and hides the group the current one does not
 * use. Stored values pass through an Options struct into the buttons and, on Apply, back out of
 * them into the settings and the run's folders. Apply is refused while the unpacked Strukton runs,
 * whereas "Open App" starts Strukton and stores no options.
 */
#include "struktonrun_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "myfunctions/settings.h"

namespace struktonrun {
namespace {

// Returns the same pointer, so a widget can be created, named and assigned in one expression;
// findChild finds it by that name.
template <typename Button>
Button* named(Button* button, const char* name) {
    button->setObjectName(name);
    return button;
}

constexpr int kWidth = 400;

// A group's rows, close together as designed.
QVBoxLayout* rows(QGroupBox* group) {
    auto* box = new QVBoxLayout(group);
    box->setContentsMargins(8, 2, 8, 4);
    box->setSpacing(1);
    return box;
}

}  // namespace

// The layout comes from the CurrentRegKey setting, not from the arguments. The span only refers to
// the carried files, so their table must outlive the dialog.
OptionFormTB::OptionFormTB(const QStringList& arguments,
                           std::span<const resources::Resource> carried)
    : ToolDialog(struktonrun::parameters(), arguments),
      carried_(carried),
      layout_(currentLayout()) {
    setWindowTitle("Strukton");
    QWidget* area = contentArea();

    ViewModeGroup = new QGroupBox("View Mode ", area);
    ViewModeGroup->setObjectName("ViewModeGroup");
    // Radio buttons with the same parent exclude each other, so the parent group given here
    // decides which buttons form one choice.
    RBSingleBOM = named(new QRadioButton("Single Level BOM", ViewModeGroup), "RBSingleBOM");
    RBMultiBOM = named(new QRadioButton("Multi Level BOM", ViewModeGroup), "RBMultiBOM");
    auto* viewBox = rows(ViewModeGroup);
    viewBox->addWidget(RBSingleBOM, 0, Qt::AlignLeft);
    viewBox->addWidget(RBMultiBOM, 0, Qt::AlignLeft);

    DataGroup = new QGroupBox(" Data ", area);
    DataGroup->setObjectName("DataGroup");
    CBox3DData = named(new QCheckBox("Generate 3D-Data", DataGroup), "CBox3DData");
    RBtnv5native = named(new QRadioButton("V5 native", DataGroup), "RBtnv5native");
    RBstl = named(new QRadioButton("STL", DataGroup), "RBstl");
    RBtn3dxml = named(new QRadioButton("3dxml", DataGroup), "RBtn3dxml");
    RBtnvzk3d = named(new QRadioButton("Tessa3D", DataGroup), "RBtnvzk3d");
    // Hidden, but still one of the exclusive formats and still read and stored, so a saved vzk3d
    // choice survives Apply.
    RBtnvzk3d->hide();
    CBox2DData = named(new QCheckBox("Generate 2D-Data", DataGroup), "CBox2DData");
    CBox2DData->setToolTip(
        "First Sheet only\nDrawing must be open or in same directory as linked Part/Product");
    auto* dataBox = rows(DataGroup);
    dataBox->addWidget(CBox3DData, 0, Qt::AlignLeft);
    auto* formats = new QHBoxLayout;
    // The left margin indents the formats beneath the check box that enables them.
    formats->setContentsMargins(16, 0, 0, 0);
    for (QRadioButton* button : {RBtnv5native, RBstl, RBtn3dxml, RBtnvzk3d})
        formats->addWidget(button);
    formats->addStretch();
    dataBox->addLayout(formats);
    dataBox->addWidget(CBox2DData, 0, Qt::AlignLeft);

    auto* optionsGroup = new QGroupBox(" Options ", area);
    CBoxComment = named(new QCheckBox("Read Comment out of...", optionsGroup), "CBoxComment");
    RBtnDescription = named(new QRadioButton("Description", optionsGroup), "RBtnDescription");
    RBtnNomenclature = named(new QRadioButton("Nomenclature", optionsGroup), "RBtnNomenclature");
    CBKorvex = named(
        new QCheckBox("Interpret Korvex-Material entry (Pelnor Weight Management)", optionsGroup),
        "CBKorvex");
    CBKorvex->hide();
    CBoxIgnoreHiddens =
        named(new QCheckBox("Ignore hidden Parts and Products", optionsGroup), "CBoxIgnoreHiddens");
    auto* optionsBox = rows(optionsGroup);
    auto* comment = new QHBoxLayout;
    comment->addWidget(CBoxComment);
    comment->addWidget(RBtnDescription);
    comment->addWidget(RBtnNomenclature);
    comment->addStretch();
    optionsBox->addLayout(comment);
    optionsBox->addWidget(CBKorvex, 0, Qt::AlignLeft);
    optionsBox->addWidget(CBoxIgnoreHiddens, 0, Qt::AlignLeft);

    BitBtn1 = named(new QPushButton("Open App", area), "BitBtn1");

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The groups sit on the bottom edge and move up into the place the hidden group frees.
    layout->addStretch();
    layout->addWidget(ViewModeGroup);
    layout->addWidget(DataGroup);
    layout->addWidget(optionsGroup);
    layout->addWidget(BitBtn1, 0, Qt::AlignLeft);

    // Both boxes share one handler, which works out every dependent button from the current
    // states.
    connect(CBox3DData, &QCheckBox::toggled, this, [this] { CBox3DDataClick(); });
    connect(CBoxComment, &QCheckBox::toggled, this, [this] { CBox3DDataClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    if (layout_ == Layout::Struktonrun) {
        ViewModeGroup->hide();
        setDesignedClientSize(kWidth, 293);
    } else {
        DataGroup->hide();
        setDesignedClientSize(kWidth, 285);
    }
}

void OptionFormTB::readToolOptions() {
    const Options options = struktonrun::readOptions(settings().toolKey());
    // Exclusive buttons: the one stored as chosen wins.
    if (options.singleBOM) RBSingleBOM->setChecked(true);
    // When several are stored as true, the last one checked here stays: with v5native and stl both
    // true, STL ends up chosen.
    if (options.multiBOM) RBMultiBOM->setChecked(true);
    if (options.v5native) RBtnv5native->setChecked(true);
    if (options.stl) RBstl->setChecked(true);
    if (options.x3dxml) RBtn3dxml->setChecked(true);
    if (options.vzk3d) RBtnvzk3d->setChecked(true);
    if (options.description) RBtnDescription->setChecked(true);
    if (options.nomenclature) RBtnNomenclature->setChecked(true);
    CBox3DData->setChecked(options.data3D);
    CBox2DData->setChecked(options.data2D);
    CBoxComment->setChecked(options.comment);
    CBKorvex->setChecked(options.korvexMat);
    CBoxIgnoreHiddens->setChecked(options.ignoreHiddens);
    // Called directly because toggled fires only on a change: a box that starts unchecked and is
    // stored as false sends no signal, and its radio buttons would stay enabled.
    CBox3DDataClick();
    // Kept until Apply, where it decides whether the logo files go into the working folder.
    customerId_ = MyFunctions::ReadRegString(tooldialog::kProductRoot, "CustomerID", "");
}

// Disabling a radio button does not uncheck it, so the chosen format returns when 3D data is
// switched on again.
void OptionFormTB::CBox3DDataClick() {
    const bool comment = CBoxComment->isChecked();
    RBtnDescription->setEnabled(comment);
    RBtnNomenclature->setEnabled(comment);
    const bool data3D = CBox3DData->isChecked();
    for (QRadioButton* button : {RBtnv5native, RBstl, RBtn3dxml, RBtnvzk3d})
        button->setEnabled(data3D);
}

// Reads hidden and disabled buttons too. A format can therefore be true while data3D is false,
// which is why workingFolderFiles tests both before adding a viewer.
Options OptionFormTB::shownOptions() const {
    Options o;
    o.singleBOM = RBSingleBOM->isChecked();
    o.multiBOM = RBMultiBOM->isChecked();
    o.data3D = CBox3DData->isChecked();
    o.v5native = RBtnv5native->isChecked();
    o.stl = RBstl->isChecked();
    o.x3dxml = RBtn3dxml->isChecked();
    o.vzk3d = RBtnvzk3d->isChecked();
    o.data2D = CBox2DData->isChecked();
    o.comment = CBoxComment->isChecked();
    o.description = RBtnDescription->isChecked();
    o.nomenclature = RBtnNomenclature->isChecked();
    o.korvexMat = CBKorvex->isChecked();
    o.ignoreHiddens = CBoxIgnoreHiddens->isChecked();
    return o;
}

// Returning false keeps the dialog open with nothing written, so the user can close Strukton and
// press Apply again.
bool OptionFormTB::validateToolInputs() {
    if (!struktonRunning()) return true;
    showMessage(kStruktonRunning, kStruktonTitle, MessageKind::Information);
    return false;
}

// Must run only after validateToolInputs has agreed, since prepareFolders deletes the previous
// export. One snapshot of the options serves both calls, so the stored settings and the unpacked
// viewers match.
void OptionFormTB::writeToolOptions() {
    const Options options = shownOptions();
    struktonrun::writeOptions(settings().toolKey(), options);
    prepareFolders(carried_, options, customerId_);
}

// Closes the dialog whether or not Strukton started; on failure the message with the reason comes
// first.
void OptionFormTB::BitBtn1Click() {
    std::string error;
    if (!openApp(carried_, &error))
        showMessage(QString::fromStdString("Strukton could not be started: " + error),
                    kStruktonTitle, MessageKind::Error);
    close();
}

}  // namespace struktonrun
