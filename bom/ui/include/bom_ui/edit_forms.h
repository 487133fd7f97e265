#pragma once
// The dialogs of the BOM edits: a part's name, material, weight and density, the merge of a
// product, the removal of a part used more than once, the deletion of none-volume records, and the
// value list of one record. The modal ones set `Abbruch` when shown and clear it only on their
// Apply, Continue or Delete.

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "bom/edits.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TColorButton;

namespace strukton {

// Keys of an edit whose text ends up in a ";" record: ";" is refused.
void refuseSemicolon(QLineEdit* edit);
// Keys of a number edit: digits, backspace, "," (typed as ".") and "." only.
void acceptDecimalKeys(QLineEdit* edit);

// A one-line text dialog: "Change Part / Product Name" and "Change Material Name".
class TFormTextValue : public QDialog {
    Q_OBJECT
public:
    TFormTextValue(const char* formClass, const QString& caption, const QString& group,
                   QWidget* parent = nullptr);

    // Runs modally with the text; Abbruch false when applied.
    void run(const std::string& text);
    // The text as applied (";" made "_").
    virtual std::string value() const;

    bool Abbruch = true;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TColorButton* ApplyBtn = nullptr;
    TColorButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

class TFormPartProductName : public TFormTextValue {
    Q_OBJECT
public:
    explicit TFormPartProductName(QWidget* parent = nullptr);
    // Also "+5+" made "+4+".
    std::string value() const override;
};

class TFormMaterialName : public TFormTextValue {
    Q_OBJECT
public:
    explicit TFormMaterialName(QWidget* parent = nullptr);
};

// "Change Weight / Density".
class TFormWeightDensity : public QDialog {
    Q_OBJECT
public:
    explicit TFormWeightDensity(QWidget* parent = nullptr);

    // Fills the edits, the volume and the check box without their reactions.
    void prepare(const bom::WeightDialogValues& values);

    bool Abbruch = true;
    QLineEdit* Edit1 = nullptr;  // weight
    QLineEdit* Edit2 = nullptr;  // density
    QCheckBox* CheckBoxNoWeight = nullptr;
    QLabel* Volumen = nullptr;  // hidden: the part's volume
    TColorButton* ApplyBtn = nullptr;
    TColorButton* CancelBtn = nullptr;

    void ApplyBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Merge Products".
class TFormMerge : public QDialog {
    Q_OBJECT
public:
    explicit TFormMerge(QWidget* parent = nullptr);

    void prepare(const bom::MergePlan& plan);
    bom::MergeValues values() const;

    bool Abbruch = true;
    std::string ProductName;
    QListWidget* ListBox1 = nullptr;
    std::vector<std::string> ListBoxRowID;
    QLineEdit* EditNewName = nullptr;
    QLineEdit* EditNewMaterial = nullptr;
    QLineEdit* EditNewWeight = nullptr;
    QLineEdit* EditNewDensity = nullptr;
    TColorButton* ContinueBtn = nullptr;
    TColorButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// "Remove Part": one use or all uses in the parent.
class TFormRemovePart : public QDialog {
    Q_OBJECT
public:
    explicit TFormRemovePart(QWidget* parent = nullptr);

    void prepare(const std::string& shortName, const std::string& count);

    // "non" (shown, cancelled), "one" or "all".
    std::string Antwort = "non";
    QLabel* Label1 = nullptr;
    TColorButton* OneBtn = nullptr;
    TColorButton* AllBtn = nullptr;
    TColorButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// "Delete None Volume Parts/Products".
class TFormDeleteNoneVolumes : public QDialog {
    Q_OBJECT
public:
    explicit TFormDeleteNoneVolumes(QWidget* parent = nullptr);

    void prepare(const std::vector<bom::NoneVolumeEntry>& entries);
    // The row keys of the checked entries.
    std::vector<std::string> checkedKeys() const;

    bool Abbruch = true;
    QListWidget* CheckListBox1 = nullptr;
    std::vector<std::string> ListBox2;
    TColorButton* DeleteBtn = nullptr;
    TColorButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// "Value List": the fields of one record, not modal, on top.
class TFormValueList : public QDialog {
    Q_OBJECT
public:
    explicit TFormValueList(QWidget* parent = nullptr);

    // The boxes of a record read (`ReadValuesClick`); only the positions when none was found.
    void fill(const bom::ValueList& values);
    // The boxes as a value list (the grid and list positions included).
    bom::ValueList values() const;

    QLineEdit* EditGridPos = nullptr;
    QLineEdit* EditListPos = nullptr;
    // EditImage, EditEbene, EditAnzahl, EditGespiegelt, EditName, EditPGewicht, EditBGewicht,
    // EditMaterial, EditDichte, Edit2D, Edit3D, EditComment, EditHinweis.
    std::array<QLineEdit*, bom::kFieldCount> fieldEdits{};
    QLineEdit* EditROWID = nullptr;
    TColorButton* CloseBtn = nullptr;
};

}  // namespace strukton
