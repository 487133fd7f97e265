#pragma once
// Tintora's picker: the selected colour, sixteen basic and forty custom colour fields from a
// palette, and the options of what the macro colours. Every pick is written at once for the
// macro that runs in CATIA meanwhile; every activation hands the macro to CATIA again.

#include <QTimer>
#include <array>
#include <string>

#include "colour_field.h"
#include "myfunctions/messages.h"
#include "palette_book.h"
#include "palette_dialogs.h"
#include "tintora_settings.h"
#include "tooldialog/tool_dialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace tintora {

inline constexpr const char* kPaletteMissing =
    "Selected color palette does not exist and will be removed out of the selection list.";
inline constexpr const char* kReadOnlyTitle = "Selected color palette is read only";
inline constexpr const char* kReadOnlyText =
    "Please create a custom palette using \"New Palette\" button.";
inline constexpr const char* kLastPalette = "Last color palette can not be deleted!";
inline constexpr const char* kResetAllQuestion =
    "Are you sure to reset all color panels, there is no undo available?";
inline constexpr const char* kFirstCustomField = "Panel17";

std::string deleteQuestion(const std::string& paletteName);

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    // The fields: 1 to 16 basic, 17 to 56 custom.
    ColorField* panel(int number) const { return panels_[size_t(number - 1)]; }
    ColorField* PanelColor = nullptr;
    QLabel* LabelColor = nullptr;
    QRadioButton* BodyOnly = nullptr;
    QRadioButton* BRepOnly = nullptr;
    QCheckBox* InstanceOnly = nullptr;
    QComboBox* CBPalette = nullptr;
    QPushButton* NewPaletteBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* RenameBtn = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // "Clear Color"
    QPushButton* SpeedButton2 = nullptr;  // the system colour dialog
    QPushButton* CancelBtn = nullptr;     // "Exit"
    QMenuBar* MainMenu = nullptr;
    QAction* Loadcolorpalette1 = nullptr;
    QAction* Savecolorpalette1 = nullptr;
    QMenu* PopupMenu = nullptr;  // of the custom fields
    QAction* Setcolor1 = nullptr;
    QAction* Resetthisfield1 = nullptr;
    QAction* Resetallfields1 = nullptr;
    FormCustomColor* FormCustomColor_ = nullptr;
    FormEdit* FormEdit_ = nullptr;
    QTimer Timer1;

    const PaletteBook& book() const { return book_; }
    int activations() const { return activations_; }

    void Panel1Click(ColorField* field);
    void Panel17MouseDown(ColorField* field) { Panel = field; }
    void Panel17DblClick();
    void Resetthisfield1Click();
    void Resetallfields1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BodyOnlyClick();
    void InstanceOnlyClick();
    void CBPaletteChange(int index);
    void NewPaletteBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();
    void Loadcolorpalette1Click();
    void Savecolorpalette1Click();
    void Timer1Timer();

    ColorField* Panel = nullptr;  // the field last pressed with a mouse button

protected:
    void readToolOptions() override;
    void writeToolOptions() override {}  // every choice is written as it is made
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // One of the picker's own dialogs or messages, from opening to its result stored: the
    // picker's window is a normal one meanwhile, activations wait, and they run once when the
    // result is in.
    class OwnDialog {
    public:
        explicit OwnDialog(OptionFormTB& form);
        ~OwnDialog();
        OwnDialog(const OwnDialog&) = delete;
        OwnDialog& operator=(const OwnDialog&) = delete;

    private:
        OptionFormTB& form_;
    };
    friend class OwnDialog;

    void buildControls();
    void FormActivate();
    void queueActivation();
    // Runs a queued activation now, before a result that is not stored is shown.
    void runQueuedActivation();
    void activatedWindow();
    void DoRegistryClick();
    void DoColorFileClick();
    void DoColorsClick();
    void showPaletteList();
    void showSelected();
    void setPaletteButtons();
    // False when the picker ended while a dialog of its own was open.
    bool stillOpen() const;
    MyFunctions::ModalResult message(const QString& text, const QString& caption,
                                     MyFunctions::TMsgDlgType type,
                                     MyFunctions::TMsgDlgButtons buttons = MyFunctions::mbOK,
                                     MyFunctions::TMsgDlgButtons defaultButton = 0);
    void reportFailure(const QString& what);

    std::array<ColorField*, 56> panels_{};
    std::string customerId_;
    PaletteBook book_;
    SelectedColour selected_;

    // The activation bookkeeping.
    int ownDialogs_ = 0;             // open dialogs and messages of the picker
    bool activating_ = false;        // the activation steps are running
    bool activationQueued_ = false;  // a run of the steps is on its way
    bool closeRequested_ = false;    // the abort flag was seen while a dialog was open
    bool windowActive_ = false;      // the picker's window is the active one
    bool programHadFocus_ = false;   // a window of this program had the focus
    bool fromOwnWindow_ = false;     // the last activation came from one of the program's windows
    bool closed_ = false;
    int activations_ = 0;  // runs of the activation steps
};

}  // namespace tintora
