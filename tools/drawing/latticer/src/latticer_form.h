#pragma once
// Latticer's dialog: grid pitch, layer and the orientation of the grid labels.

#include <QStringList>
#include <array>
#include <string>

#include "tooldialog/tool_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace latticer {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    void RBXYClick();
    void ImageXYClick() { imageClick(0); }
    void ImageYXClick() { imageClick(1); }
    void ImageZXClick() { imageClick(2); }
    void ImageZYClick() { imageClick(3); }

    QComboBox* CBGridDimension = nullptr;
    QLineEdit* EditLayer = nullptr;
    // In the order xy, yx, zx, zy.
    std::array<QLabel*, 4> Images{};
    std::array<QRadioButton*, 4> Orientations{};

protected:
    void readToolOptions() override;
    bool validateToolInputs() override;
    void writeToolOptions() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void imageClick(int index);
    void showOrientationPictures();
    int checkedOrientation() const;

    std::string storedLayer_;  // the layer as the tool key held it
};

}  // namespace latticer
