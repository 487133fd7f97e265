#pragma once
// Cartouchier_slave's dialog: the title block of the active drawing and of its linked 3D
// document, as the waiting macro handed it over, with the derivable fields under locks.

#include <QStringList>
#include <array>
#include <map>

#include "title_block.h"
#include "tooldialog/tool_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace cartouchier {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    void GetCurrValuesClick();
    void PartNumberBtnClick() { switchLock(Lock::PartNumber); }
    void SymPartNumberBtnClick() { switchLock(Lock::SymPartNumber); }
    void SurfaceBtnClick() { switchLock(Lock::Surface); }
    void VolumeBtnClick() { switchLock(Lock::Volume); }
    void WeightBtnClick() { switchLock(Lock::Weight); }
    void MaterialBtnClick() { switchLock(Lock::Material); }
    void CreatorBtnClick() { switchLock(Lock::Creator); }
    void ApproverBtnClick() { switchLock(Lock::Approver); }
    void CreatorFillBtnClick();
    void ApproverFillBtnClick();
    void Tessa_DRW_NameSelect(int index);
    void Tessa_DRW_MaterialSelect(int index);
    void Tessa_DRW_TreatmentSelect(int index);

    bool manual(Lock lock) const { return locks_[index(lock)]; }
    int CBNamePos = 0;
    int CBMatPos = 0;
    int CBTreatPos = 0;

    // The field's edit ("Number", "Creator", ...) or combo box ("Name", "Material",
    // "Treatment", "Status").
    QLineEdit* edit(const std::string& field) const { return edits_.at(field); }
    QComboBox* combo(const std::string& field) const { return combos_.at(field); }
    QToolButton* lockButton(Lock lock) const { return lockButtons_[index(lock)]; }
    QToolButton* CreatorFillBtn = nullptr;
    QToolButton* ApproverFillBtn = nullptr;

    // Today's date as the title block shows it: "yyyy/mm/dd" with the locale's date separator.
    static QString today();
    // Who the dialog fills in as creator and approver.
    static QString userName();

protected:
    void readToolOptions() override;
    void writeToolOptions() override;
    void restoreSize() override;
    void storeGeometry() override;
    bool validateToolInputs() override;

private:
    static size_t index(Lock lock);
    QLineEdit* addEdit(const std::string& field, QWidget* parent, bool enabled);
    QComboBox* addCombo(const std::string& field, QWidget* parent, bool editable);
    QToolButton* addLockButton(Lock lock, QWidget* parent);
    void switchLock(Lock lock);
    void showLockLook(Lock lock);
    void fillLockedFields(Lock lock);
    void showNameLook();
    void showMaterialLook();
    void comboEdited(QComboBox* combo, int position, const QString& text);
    void updateReadOnly();

    Exchange exchange_;
    LockStates locks_{};
    std::map<std::string, QLineEdit*> edits_;
    std::map<std::string, QComboBox*> combos_;
    std::array<QToolButton*, 8> lockButtons_{};
    // The number fields as the macro's values filled them.
    std::map<std::string, std::string> shownNumbers_;
};

}  // namespace cartouchier
