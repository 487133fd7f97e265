#pragma once
// "Part Number Generator": where the document lists lie and the rules a designation follows.
// Its controls are the live settings of the designation dialog: the check boxes act at once, the
// lengths on Apply; the designation dialog stores them all when it closes.

#include <QDialog>
#include <QTimer>

#include "paperella_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TOutlookBtn;

namespace paperella {

class TForm1;

class TFormSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetup(TForm1* mainForm);

    // The stored settings into the controls (the designation dialog's start).
    void setRules(const Nomenclature& rules);
    // What the up-downs and check boxes hold.
    Nomenclature rules() const;

    void UpdateViewClick();
    void UpDownPartNumberMinMouseUp();
    void UpDownPreNumberMinMouseUp();
    void Button1Click();
    void ApplyBtnClick();
    void CancelBtnClick();
    void OpenBtnClick();

    QLineEdit* EditDateiPfad = nullptr;
    TOutlookBtn* OpenBtn = nullptr;
    QCheckBox* CustomNomenclatur = nullptr;
    QLabel* LabelPartNumber = nullptr;
    QSpinBox* UpDownPartNumberMin = nullptr;
    QSpinBox* UpDownPartNumberMax = nullptr;
    QCheckBox* PreNumber = nullptr;
    QSpinBox* UpDownPreNumberMin = nullptr;
    QSpinBox* UpDownPreNumberMax = nullptr;
    QCheckBox* Suffix = nullptr;
    QSpinBox* UpDownSuffixMax = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* UpdateView = nullptr;
    QCheckBox* CBPartNumberOnlyNumber = nullptr;
    QCheckBox* AutoArchive = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer Timer1;

    bool bCustomNomenclatur = false;
    bool ShowInfo = false;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // 481 x 350 as designed, or larger where the texts (the list folder too) need it in the
    // desktop's fonts.
    void fitToTexts();
    void maximumNotBelowMinimum(QSpinBox* minimum, QSpinBox* maximum);

    TForm1* main_;
    bool unlockConfirmed_ = false;  // the warning was answered Yes in this opening
};

}  // namespace paperella
