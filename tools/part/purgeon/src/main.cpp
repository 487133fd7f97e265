// Purgeon: the option dialog of the macro that deletes elements of the chosen kinds from a part.

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "purgeon_options.h"
#include "tooldialog/tool_program.h"

namespace {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments)
        : ToolDialog(purgeon::parameters(), arguments) {
        auto* group = new QGroupBox(" Element typ ", contentArea());
        auto* grid = new QGridLayout(group);
        auto add = [&](QCheckBox*& box, const char* name, const char* caption, int row, int col) {
            box = new QCheckBox(caption, group);
            box->setObjectName(name);
            box->setChecked(true);  // all ticked as designed
            grid->addWidget(box, row, col);
        };
        add(line_, "CBLine", "Line and Curve", 0, 0);
        add(point_, "CBPoint", "Point", 1, 0);
        add(plane_, "CBPlane", "Plane", 2, 0);
        add(sketch_, "CBSketch", "Sketch", 3, 0);
        add(axis_, "CBAxis", "Axis", 0, 1);
        add(emptyBody_, "CBEmptyBody", "Empty Bodies", 1, 1);
        add(emptyGeoSet_, "CBEmptyGeoSet", "Empty GeoSets", 2, 1);
        add(surface_, "CBSurface", "Surface", 3, 1);
        auto* layout = new QVBoxLayout(contentArea());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(group);
        setDesignedClientSize(419, 208);
    }

protected:
    void readToolOptions() override {
        const purgeon::Options o = purgeon::readOptions(settings().toolKey());
        line_->setChecked(o.line);
        point_->setChecked(o.point);
        plane_->setChecked(o.plane);
        sketch_->setChecked(o.sketch);
        axis_->setChecked(o.axis);
        emptyBody_->setChecked(o.emptyBody);
        emptyGeoSet_->setChecked(o.emptyGeoSet);
        surface_->setChecked(o.surface);
    }
    bool validateToolInputs() override {
        if (options().anyTicked()) return true;
        showMessage(purgeon::kNothingChosen, "Purgeon", MessageKind::Error);
        return false;
    }
    void writeToolOptions() override { purgeon::writeOptions(settings().toolKey(), options()); }

private:
    purgeon::Options options() const {
        purgeon::Options o;
        o.line = line_->isChecked();
        o.point = point_->isChecked();
        o.plane = plane_->isChecked();
        o.sketch = sketch_->isChecked();
        o.axis = axis_->isChecked();
        o.emptyBody = emptyBody_->isChecked();
        o.emptyGeoSet = emptyGeoSet_->isChecked();
        o.surface = surface_->isChecked();
        return o;
    }

    QCheckBox *line_ = nullptr, *point_ = nullptr, *plane_ = nullptr, *sketch_ = nullptr;
    QCheckBox *axis_ = nullptr, *emptyBody_ = nullptr, *emptyGeoSet_ = nullptr, *surface_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, purgeon::parameters(),
        [](const QStringList& args) { return std::make_unique<OptionFormTB>(args); });
}
