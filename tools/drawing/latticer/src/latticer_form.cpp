/*
 * Lets the user choose a grid pitch, a layer and one of four orientations, and keeps them in the
 * tool key. The constructor builds the widgets with provisional values, readToolOptions replaces
 * these with the stored ones, validateToolInputs checks the layer and writeToolOptions stores all
 * three. The orientation is also stored at the moment it is clicked. One index from 0 to 3 links a
 * picture, its radio button and its entry in kOrientations, so their orders must stay the same.
 */
#include "latticer_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "latticer_options.h"
#include "myfunctions/key_rule_field.h"

namespace latticer {

namespace {

// Builds the resource path from the kOrientations entry, with "_active" added for the chosen one;
// a new orientation therefore needs two pictures.
QPixmap picture(int index, bool chosen) {
    return QPixmap(QString(":/latticer/grid_%1%2.png")
                       .arg(kOrientations[size_t(index)])
                       .arg(chosen ? "_active" : ""));
}

}  // namespace

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(latticer::parameters(), arguments) {
    auto* options = new QGroupBox(" Options ", contentArea());
    CBGridDimension = new QComboBox(options);
    CBGridDimension->setObjectName("CBGridDimension");
    // The position in this list is what gets stored as gridOffset, so reordering kPitches changes
    // the meaning of values already stored.
    for (const char* pitch : kPitches)
        CBGridDimension->addItem(pitch);
    EditLayer = new QLineEdit("999", options);
    EditLayer->setObjectName("EditLayer");
    // EditLayerKeyPress: digits only, by whichever way the text comes (typed, pasted from the
    // menu or the selection, dropped); EditLayerKeyDown: nothing is pasted with the keyboard.
    MyFunctions::SetKeyRule(EditLayer, layerKey, {.pasteKeys = false});
    auto* grid = new QGridLayout(options);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->addWidget(new QLabel("Grid pitch", options), 0, 0);
    grid->addWidget(CBGridDimension, 0, 1);
    grid->addWidget(new QLabel("mm", options), 0, 2);
    grid->addWidget(new QLabel("Put all grid elements on layer:", options), 1, 0);
    grid->addWidget(EditLayer, 1, 1);
    grid->setColumnStretch(3, 1);

    auto* orientation = new QGroupBox(" Orientation Label ", contentArea());
    auto* row = new QHBoxLayout(orientation);
    row->setContentsMargins(8, 4, 8, 4);
    const char* names[] = {"XY", "YX", "ZX", "ZY"};
    for (int i = 0; i < 4; ++i) {
        Images[size_t(i)] = new QLabel(orientation);
        Images[size_t(i)]->setObjectName(QString("Image") + names[i]);
        Images[size_t(i)]->setFixedSize(41, 40);
        // A QLabel has no clicked signal, so presses on the picture are caught in eventFilter.
        Images[size_t(i)]->installEventFilter(this);
        // The four buttons share one parent, which makes them exclusive: checking one unchecks the
        // others.
        Orientations[size_t(i)] = new QRadioButton(orientation);
        Orientations[size_t(i)]->setObjectName(QString("RB") + names[i]);
        // clicked, unlike toggled, is not emitted by setChecked, so restoring the stored
        // orientation does not write to the tool key.
        connect(Orientations[size_t(i)], &QRadioButton::clicked, this, [this] { RBXYClick(); });
        auto* column = new QVBoxLayout;
        column->addWidget(Images[size_t(i)], 0, Qt::AlignHCenter);
        column->addWidget(Orientations[size_t(i)], 0, Qt::AlignHCenter);
        row->addLayout(column);
    }
    Orientations[0]->setChecked(true);
    showOrientationPictures();

    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(options);
    layout->addWidget(orientation);
    setDesignedClientSize(305, 233);
}

void OptionFormTB::readToolOptions() {
    const Options options = latticer::readOptions(settings().toolKey());
    EditLayer->setText(QString::fromStdString(options.layer));
    // Kept so that validateToolInputs can tell an untouched stored layer from one the user
    // entered.
    storedLayer_ = options.layer;
    CBGridDimension->setCurrentIndex(options.gridOffset);
    // The stored orientation is shown, so that the macro never draws another one than this.
    Orientations[size_t(orientationIndex(options.orientation))]->setChecked(true);
    showOrientationPictures();
}

int OptionFormTB::checkedOrientation() const {
    for (size_t i = 0; i < Orientations.size(); ++i)
        if (Orientations[i]->isChecked()) return int(i);
    // Falls back to the first orientation, so callers can use the result as an index without a
    // check.
    return 0;
}

// Sets all four pictures again, so that the previously chosen one loses its active look.
void OptionFormTB::showOrientationPictures() {
    const int chosen = checkedOrientation();
    for (int i = 0; i < 4; ++i)
        Images[size_t(i)]->setPixmap(picture(i, i == chosen));
}

void OptionFormTB::RBXYClick() {
    showOrientationPictures();
    writeOrientation(settings().toolKey(), kOrientations[size_t(checkedOrientation())]);
}

// setChecked emits no clicked signal, so the handler is called directly to redraw the pictures and
// store the choice.
void OptionFormTB::imageClick(int index) {
    Orientations[size_t(index)]->setChecked(true);
    RBXYClick();
}

// A press of any mouse button on a picture selects its orientation and is consumed; other events
// go on to the base class.
bool OptionFormTB::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 4; ++i)
            if (watched == Images[size_t(i)]) {
                imageClick(i);
                return true;
            }
    }
    return ToolDialog::eventFilter(watched, event);
}

bool OptionFormTB::validateToolInputs() {
    // A layer the user entered is a number; the stored one stays as it came.
    if (MyFunctions::EnteredTextFollowsKeyRule(EditLayer->text().toStdString(), storedLayer_,
                                               layerKey))
        return true;
    // For example, a stored "12" changed to "12x" ends here, and the message names the rule before
    // the input is refused.
    showMessage("The layer may hold digits only.", "Latticer", MessageKind::Error);
    return false;
}

void OptionFormTB::writeToolOptions() {
    // An emptied layer becomes "0" in the field too, so the dialog shows the value that is stored.
    if (EditLayer->text().isEmpty()) EditLayer->setText("0");
    // The braces fill the options by position: pitch index, layer, orientation.
    latticer::writeOptions(settings().toolKey(),
                           {CBGridDimension->currentIndex(), EditLayer->text().toStdString(),
                            kOrientations[size_t(checkedOrientation())]});
}

}  // namespace latticer
