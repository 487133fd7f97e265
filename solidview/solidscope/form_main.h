#pragma once
// Solidscope's main form: the tool bar of view buttons, the OpenGL view in Panel2, the status
// bar, the options panel, the timers that load the part and keep drawing for a while, and the
// mouse navigation on the view.

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "colorbutton/colorbutton.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/image.h"
#include "solidview/scope/camera.h"
#include "solidview/scope/measure.h"
#include "solidview/scope/navigation.h"
#include "solidview/scope/part.h"
#include "solidview/scope/render.h"
#include "solidview/scope/section.h"
#include "solidview/scope/start.h"

namespace solidscope {

class TglPanel;

struct StartOptions {
    std::vector<std::string> arguments;   // the command line after the program
    std::filesystem::path programFolder;  // the demo part and the font lie here
    std::filesystem::path settingsFile;   // empty: vzk3d.ini in the user's application data
    // The timers' clock; none: Qt's timers. Not owned.
    solidview::scope::Clock* clock = nullptr;
};

class TForm1 : public QWidget, private solidview::scope::NavigationHost {
    Q_OBJECT
public:
    static constexpr const char* kWelcome = "Welcome to the VZK 3D Part viewer";
    static constexpr const char* kFontFailed = "Initialisierung des Fonts fehlgeschlagen";
    static constexpr const char* kFontFile = "solidscope.ttf";
    static constexpr const char* kMoveSection = "use scrollbar to move section";
    static constexpr const char* kInClipboard =
        "Screenshot is in Clipboard - use Edit/Paste or CTRL+V in your desired target "
        "application to insert";
    static constexpr const char* kUserAbort = "user abort!";
    static constexpr const char* kNotYetAvailable = "This Function is not yet available";

    explicit TForm1(StartOptions options, QWidget* parent = nullptr);
    ~TForm1() override;

    // Draws a frame (on the next paint of the view).
    void drawFrame() override;

    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    // Loads the part named by the first argument (or the demo part); the error, if any, in
    // *error.
    void FickrigesLaden(std::string* error);
    void getinistuff();
    void LoadOverlayFonts();

    void SB1AVOClick();
    void SB2AVUClick();
    void SB3AVLClick();
    void SB4AVRClick();
    void SB5AVVClick();
    void SB6AVHClick();
    void SB7ISO1Click();
    void SB8ISO2Click();
    void SpeedButton1Click();  // centre on the part

    // The options panel over the right edge of the view.
    void setOptionsPanelShown(bool shown);
    bool optionsPanelShown() const { return optionsShown_; }

    // Sectioning.
    void Button1Click();  // "Define Section": in and out of section mode
    void Button8Click();  // "end sectioning"
    void Schnittchen();
    void ScrollBar1Change();
    void ComboBoxEx1Change();
    void CheckBox3Click();
    void CheckBox4Click();
    bool sectionMode() const { return sectionMode_; }

    // Measuring.
    void SpeedButton2Click();  // "Measure"
    void SpeedButton4Click();  // "Delete all Measures"
    const solidview::scope::Measuring& measuring() const { return measuring_; }

    // Options, screenshots and closing.
    void SpeedButton6Click();  // toggles the options panel
    void Button9Click();       // closes it and stores the navigation style
    // The last frame of the view as a picture of the viewport's size, top row first.
    platform::image::Image CopyScreenshot();
    void SpeedButton3Click();   // to the clipboard
    void SpeedButton10Click();  // to a file
    void SpeedButton11Click();  // to a predefined folder: not yet available
    void Button7Click();        // closes the program

    // What the form holds, for its tools and tests.
    TglPanel* view() const { return view_; }
    solidview::scope::Camera& camera() { return camera_; }
    solidview::scope::PartList& parts() { return parts_; }
    solidview::scope::SceneRenderer& renderer() { return renderer_; }
    solidview::scope::Navigator& navigator() { return navigator_; }
    solidview::scope::Clock& clock() { return *clock_; }
    bool viewLoaded() const override { return renderer_.loaded; }
    int fontLoadAttempts() const { return fontLoadAttempts_; }
    QStringList informationLines() const;
    int timer1() const { return timer1_; }
    int timer2() const { return timer2_; }
    int timer3() const { return timer3_; }

    QWidget* Panel2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;         // " View Directions "
    QGroupBox* GroupBox3 = nullptr;         // " Measure / Sectioning"
    QGroupBox* GroupBox4 = nullptr;         // " Take a Snapshot "
    QGroupBox* GroupBox5 = nullptr;         // " System Messages "
    QGroupBox* GroupBox6 = nullptr;         // " Reframe "
    QGroupBox* GroupBox7 = nullptr;         // " Options" (the panel)
    QGroupBox* GroupBox8 = nullptr;         // " Options" (the button)
    QGroupBox* GroupBox10 = nullptr;        // " Define Section"
    QGroupBox* GroupBox12 = nullptr;        // the logo
    QLabel* Label3 = nullptr;               // the status text
    QPushButton* Button6 = nullptr;         // takes the focus after each tool action
    QListWidget* ListBox1 = nullptr;        // the three information lines, never shown
    QCheckBox* CheckBox1 = nullptr;         // "Part Name"
    QCheckBox* CheckBox2 = nullptr;         // "Axis System"
    QCheckBox* CheckBox5 = nullptr;         // "Show Edges"
    QCheckBox* CheckBox6 = nullptr;         // "Show Rotation Ball"
    QRadioButton* RadioButton1 = nullptr;   // "typical"
    QRadioButton* RadioButton2 = nullptr;   // "as CATIA "
    QScrollBar* ScrollBar1 = nullptr;       // the section's position, 0..200
    QComboBox* ComboBoxEx1 = nullptr;       // the section's axis: " X", " Y", " Z"
    QCheckBox* CheckBox3 = nullptr;         // "invert "
    QCheckBox* CheckBox4 = nullptr;         // "show section plane"
    TColorButton* CloseButton = nullptr;    // "Close" in the status bar
    std::vector<TOutlookBtn*> viewButtons;  // SB1AVO ... SB8ISO2, then the reframe button
    // Every flat button in the order made, by the name of the button it stands for.
    std::vector<TOutlookBtn*> toolButtons;

signals:
    void partLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int viewHeight() const override;
    int PickPart(int x, int y) override;
    solidview::scope::Vec3d UnprojectCursor(int x, int y) override;
    bool awaitsMeasurePoint() const override;
    void measureRelease(solidview::scope::MouseButton released, int x, int y,
                        uint32_t msSinceLeftPress) override;

    void createToolBar();
    void createOptionsPanel();
    void createSectionBar();
    TOutlookBtn* addToolButton(QWidget* group, const char* name, const QImage& picture,
                               const char* hint, QRect place, void (TForm1::*click)());
    void showStatus(const QString& text);
    void leaveSectionMode();
    void measuringChanged();
    void layoutControls();
    // Places the tool bar's groups; returns where the view's panel begins below them.
    int layoutToolBar();
    void setView(solidview::scope::ViewDirection view);
    void focusCatcher();
    void showError(const std::string& message);

    StartOptions options_;
    std::unique_ptr<solidview::scope::Clock> ownClock_;
    solidview::scope::Clock* clock_ = nullptr;
    solidview::scope::PartList parts_;
    solidview::scope::Camera camera_;
    solidview::scope::SceneRenderer renderer_{parts_, camera_};
    solidview::scope::Navigator navigator_{camera_, *this};
    TglPanel* view_ = nullptr;
    std::filesystem::path settingsFile_;
    QFont largeFont_, smallFont_;
    int fontLoadAttempts_ = 0;
    bool shownOnce_ = false;
    bool optionsShown_ = false;
    bool sectionMode_ = false;
    int lowerToolRowsEnd_ = 0;  // the right end of the tool bar's groups below its first row
    solidview::scope::SectionSettings section_;
    std::array<double, 4> clipPlane_{};  // nothing cut until the first computation
    solidview::scope::Measuring measuring_;
    int timer1_ = -1, timer2_ = -1, timer3_ = -1;
};

}  // namespace solidscope
