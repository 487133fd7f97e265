#pragma once
// Purgeon's dialog: the kinds of elements its macro deletes from a part.

#include <QStringList>

#include "purgeon_options.h"
#include "tooldialog/tool_dialog.h"

class QCheckBox;

namespace purgeon {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    // The tick boxes, in the order the macro reads them.
    QCheckBox *CBLine = nullptr, *CBPoint = nullptr, *CBPlane = nullptr, *CBSketch = nullptr;
    QCheckBox *CBAxis = nullptr, *CBEmptyBody = nullptr, *CBEmptyGeoSet = nullptr,
              *CBSurface = nullptr;

protected:
    void readToolOptions() override;
    bool validateToolInputs() override;
    void writeToolOptions() override;

private:
    Options options() const;
};

}  // namespace purgeon
