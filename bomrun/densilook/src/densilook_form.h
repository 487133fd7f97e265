#pragma once
// Densilook's window: the material of one part, found by the key in its file, with the part's
// mass and wetted surface from the command line.

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "material_table.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TColorButton;

namespace densilook {

// Part files larger than this are not scanned (a sparse or runaway file would fill the memory).
inline constexpr uint64_t kMaxPartFileBytes = uint64_t(4) << 30;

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
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // Shows the text whole in the material box, the window grown for it where it needs room.
    void showMaterial(const QString& text);
    void showLookup(const Lookup& lookup);

    MaterialTable table_;
    QString partFile_;
    QString mass_;
    QString surface_;
    bool startedWithFile_ = false;
    bool shown_ = false;
};

}  // namespace densilook
