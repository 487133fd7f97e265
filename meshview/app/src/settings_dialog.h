#pragma once
// The viewer's settings window ("Software Personalization"): the mouse-navigation profile, the
// wheel direction, the scene colours and the language; and the window that shows the render
// engine's information.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "meshview/core/localisation.h"
#include "meshview/render/colour_controls.h"
#include "meshview/view/view.h"

namespace meshview {

class cScene;

class CColorSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The language list comes from `programFolder`'s "Language" folder.
    CColorSettingsDialog(C3DView* view, const std::filesystem::path& programFolder,
                         QWidget* parent = nullptr);

    CListBoxColorPickerST* ColourList() const { return colourList_; }
    CColorButton* ColourButton() const { return colourButton_; }
    QComboBox* ProfileList() const { return profileList_; }
    QComboBox* LanguageList() const { return languageList_; }
    QCheckBox* ReverseWheel() const { return reverseWheel_; }
    QLabel* RotationText() const { return rotationText_; }
    QLabel* PanText() const { return panText_; }
    QLabel* ZoomText() const { return zoomText_; }

    void ShowSelectedColour();
    void ChooseColour();
    void DefaultColour();
    void AllToDefaults();
    void ProfileChanged();

public slots:
    void accept() override;

private:
    cBase3DScene* Scene() const;
    // The scene takes the colours, they are stored, the view redraws.
    void Apply();

    C3DView* view_;
    std::wstring currentLanguage_;
    std::vector<stLanguageEntry> languages_;
    CListBoxColorPickerST* colourList_;
    CColorButton* colourButton_;
    QComboBox* profileList_;
    QComboBox* languageList_;
    QCheckBox* reverseWheel_;
    QLabel* rotationText_;
    QLabel* panText_;
    QLabel* zoomText_;
};

class cRenderEngineInfoDlg : public QDialog {
    Q_OBJECT
public:
    cRenderEngineInfoDlg(cBase3DRenderer* renderer, QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return text_; }

private:
    QPlainTextEdit* text_;
};

}  // namespace meshview
