/*
 * Builds a group of eight tick boxes and moves their states to and from the tool's registry key.
 * Stored options go into the boxes through readToolOptions; on the way back, options() collects
 * the boxes into one Options value, which both the check and the writing use. The boxes themselves
 * hold the choice, with no second copy in the form.
 */
#include "purgeon_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace purgeon {

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(purgeon::parameters(), arguments) {
    auto* group = new QGroupBox(" Element typ ", contentArea());
    auto* grid = new QGridLayout(group);
    // Takes the pointer by reference, so the call sets the form's member itself. The group is the
    // parent and deletes the box with it.
    auto add = [&](QCheckBox*& box, const char* name, const char* caption, int row, int col) {
        box = new QCheckBox(caption, group);
        box->setObjectName(name);
        box->setChecked(true);  // all ticked as designed
        grid->addWidget(box, row, col);
    };
    // The last two numbers are row and column: four boxes go down the left column, then four down
    // the right.
    add(CBLine, "CBLine", "Line and Curve", 0, 0);
    add(CBPoint, "CBPoint", "Point", 1, 0);
    add(CBPlane, "CBPlane", "Plane", 2, 0);
    add(CBSketch, "CBSketch", "Sketch", 3, 0);
    add(CBAxis, "CBAxis", "Axis", 0, 1);
    add(CBEmptyBody, "CBEmptyBody", "Empty Bodies", 1, 1);
    add(CBEmptyGeoSet, "CBEmptyGeoSet", "Empty GeoSets", 2, 1);
    add(CBSurface, "CBSurface", "Surface", 3, 1);
    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    setDesignedClientSize(419, 208);
}

void OptionFormTB::readToolOptions() {
    // These values replace the ticks set in the constructor. With nothing stored, Surface
    // therefore ends up unticked although it was built ticked.
    const Options o = purgeon::readOptions(settings().toolKey());
    CBLine->setChecked(o.line);
    CBPoint->setChecked(o.point);
    CBPlane->setChecked(o.plane);
    CBSketch->setChecked(o.sketch);
    CBAxis->setChecked(o.axis);
    CBEmptyBody->setChecked(o.emptyBody);
    CBEmptyGeoSet->setChecked(o.emptyGeoSet);
    CBSurface->setChecked(o.surface);
}

bool OptionFormTB::validateToolInputs() {
    // Judges the boxes as they stand now, not what is stored; a single tick is enough.
    if (options().anyTicked()) return true;
    showMessage(kNothingChosen, "Purgeon", MessageKind::Error);
    return false;
}

void OptionFormTB::writeToolOptions() {
    purgeon::writeOptions(settings().toolKey(), options());
}

Options OptionFormTB::options() const {
    Options o;
    o.line = CBLine->isChecked();
    o.point = CBPoint->isChecked();
    o.plane = CBPlane->isChecked();
    o.sketch = CBSketch->isChecked();
    o.axis = CBAxis->isChecked();
    o.emptyBody = CBEmptyBody->isChecked();
    o.emptyGeoSet = CBEmptyGeoSet->isChecked();
    o.surface = CBSurface->isChecked();
    return o;
}

}  // namespace purgeon
