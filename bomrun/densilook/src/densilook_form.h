#pragma once
// Densilook's window: the material of one part, found by the key in its file, with the part's
// mass and wetted surface from the command line.

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "material_table.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TColorButton;

namespace densilook {

// Part files larger than this are not scanned (a sparse or runaway file would fill the memory).
inline constexpr uint64_t kMaxPartFileBytes = uint64_t(4) << 30;

// The top left corner of a window of `size` under the launcher window `launcher`: 10 pixels
// below it and centred on it, held on `screen` (the primary monitor, its offset included): 25
// pixels inside its right edge where it would stand beyond it, 25 inside its left edge, and 30
// above its bottom.
QPoint placeUnderLauncher(const QRect& launcher, const QSize& size, const QRect& screen);

class TForm1 : public QWidget {
public:
    // arguments: the command line without the program (part file, mass, surface; all optional).
    TForm1(const QStringList& arguments, MaterialTable table);

    void FormShow();
    void GetMatClick();
    void HelpBtnClick();
    void copyCell();

    QLineEdit* Material = nullptr;
    QLineEdit* Masse = nullptr;
    QLineEdit* Oberflaeche = nullptr;
    TColorButton* ColorButton1 = nullptr;
    TColorButton* ColorButton2 = nullptr;
    TColorButton* ColorButton3 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QLabel* LabelMatListDate = nullptr;
    QPushButton* GetMat = nullptr;
    QPushButton* HelpBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QGroupBox* MaterialGroup = nullptr;
    QGroupBox* MassGroup = nullptr;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // Shows the text whole in the material box, the window grown for it where it needs room:
    // wider up to the screen's width, then with the mass and surface below the material.
    void showMaterial(const QString& text);
    void showLookup(const Lookup& lookup);

    QGridLayout* top_ = nullptr;
    MaterialTable table_;
    QString partFile_;
    QString mass_;
    QString surface_;
    bool startedWithFile_ = false;
    bool shown_ = false;
    bool stacked_ = false;
};

}  // namespace densilook
