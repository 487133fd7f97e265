/*
 * Builds the viewer's window in code and ties its buttons, mouse, timers and options to the
 * camera, the renderer and the part list. The constructor makes the controls and starts three
 * timers; the part is loaded by the single tick of the third. Actions change shared state, above
 * all renderer_ and camera_, and then ask for a repaint through drawFrame. Sizes come from
 * layoutControls, which has to run after a change of window size, options panel or section mode.
 * Sectioning goes through Schnittchen to the clip plane, and measuring goes from measureRelease to
 * measuringChanged.
 */
#include "form_main.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWheelEvent>
#include <new>

#include "gl_view.h"
#include "myfunctions/messages.h"
#include "platform/screens.h"
#include "platform/window_class.h"
#include "qt_clock.h"
#include "solidview/scope/edges.h"
#include "solidview/scope/screenshot.h"
#include "solidview/scope/settings.h"

namespace solidscope {
namespace {

using namespace solidview::scope;

// Timer 1 repaints the view every 25 ms, timer 2 ends that after 10 s and clears the status text,
// and timer 3 loads the part once after 1 s.
constexpr uint32_t kTimer1Ms = 25;
constexpr uint32_t kTimer2Ms = 10000;
constexpr uint32_t kTimer3Ms = 1000;

// The form's sizes: the client area at design, and the Panel2 margins that the form's width and
// height (with the frame of the platform the form was designed on: 16 wide, 39 high) leave.
constexpr int kClientWidth = 882, kClientHeight = 601;
// The design sizes count the window frame while Qt's width() and height() do not, so
// layoutControls adds these before it subtracts the margins.
constexpr int kFrameWidth = 16, kFrameHeight = 39;
constexpr int kMinWidth = 888, kMinHeight = 532;
constexpr int kPanelLeft = 7, kPanelTop = 62;
// Taken from the outer size to get Panel2. At design size that gives 898 - 30 = 868 by 640 - 133 =
// 507; open options leave 684 of the width and the section bar leaves 455 of the height.
constexpr int kViewWidthLess = 30, kViewWidthLessWithOptions = 214, kViewHeightLess = 133;
constexpr int kViewHeightLessWithSection = 185;
constexpr int kSectionBarHeight = 48;
constexpr int kStatusHeight = 34;
// The options panel: its three groups end 216 pixels down, its close button below them.
constexpr int kOptionsWidth = 180, kOptionsHeight = 262;
const QColor kFormColour(247, 231, 198);

// A made-up picture of a view button: a small cube with the face looked at filled, on the
// transparent colour (the bottom-left pixel).
QImage viewPicture(ViewDirection view) {
    const QColor transparent(255, 0, 255);
    QImage image(26, 26, QImage::Format_RGB32);
    image.fill(transparent);
    QPainter p(&image);
    // Smoothed edges would mix the drawing with the transparent colour, and those mixed pixels
    // would no longer count as transparent.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon front({QPoint(4, 9), QPoint(16, 9), QPoint(16, 21), QPoint(4, 21)});
    const QPolygon top({QPoint(4, 9), QPoint(10, 3), QPoint(22, 3), QPoint(16, 9)});
    const QPolygon right({QPoint(16, 9), QPoint(22, 3), QPoint(22, 15), QPoint(16, 21)});
    const QColor face(70, 120, 200), plain(235, 235, 235);
    auto faceColour = [&](bool looked) { return looked ? face : plain; };
    // The iso views fill all three faces. The other views fill one, which opposite views share:
    // Front and Rear both fill the front face, and the dot tells them apart.
    const bool iso = view == ViewDirection::Iso1 || view == ViewDirection::Iso2;
    p.setPen(QColor(40, 40, 40));
    p.setBrush(faceColour(iso || view == ViewDirection::Front || view == ViewDirection::Rear));
    p.drawPolygon(front);
    p.setBrush(faceColour(iso || view == ViewDirection::Top || view == ViewDirection::Bottom));
    p.drawPolygon(top);
    p.setBrush(faceColour(iso || view == ViewDirection::Left || view == ViewDirection::Right));
    p.drawPolygon(right);
    // Views from the hidden sides carry a dot: bottom, rear, left; the second iso view a "2".
    p.setBrush(QColor(200, 40, 40));
    p.setPen(Qt::NoPen);
    if (view == ViewDirection::Bottom || view == ViewDirection::Rear || view == ViewDirection::Left)
        p.drawEllipse(QPoint(10, 15), 3, 3);
    if (view == ViewDirection::Iso2) {
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(4, 9, 12, 12), Qt::AlignCenter, "2");
    }
    return image;
}

// The reframe button: a frame with a cross in its middle.
QImage reframePicture() {
    QImage image(26, 26, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawRect(4, 4, 18, 18);
    p.setPen(QPen(QColor(70, 120, 200), 2));
    p.drawLine(13, 8, 13, 18);
    p.drawLine(8, 13, 18, 13);
    return image;
}

// The pictures of the other tool buttons, made up on the same transparent colour.
enum class ToolPicture {
    Measure,
    DeleteMeasures,
    Section,
    EndSection,
    Options,
    Clipboard,
    File,
    Folder,
    Close
};

QImage toolPicture(ToolPicture tool) {
    QImage image(26, 26, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    const QColor dark(40, 40, 40), blue(70, 120, 200), red(200, 40, 40);
    // Shared by three pictures: alone it stands for closing or ending, over the measuring line it
    // stands for deleting.
    auto cross = [&](QColor colour) {
        p.setPen(QPen(colour, 3));
        p.drawLine(7, 7, 19, 19);
        p.drawLine(19, 7, 7, 19);
    };
    switch (tool) {
        case ToolPicture::Measure:
            p.setPen(QPen(dark, 2));
            p.drawLine(5, 20, 21, 6);
            p.setBrush(red);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPoint(5, 20), 3, 3);
            p.drawEllipse(QPoint(21, 6), 3, 3);
            break;
        case ToolPicture::DeleteMeasures:
            p.setPen(QPen(dark, 2));
            p.drawLine(5, 20, 21, 6);
            cross(red);
            break;
        case ToolPicture::Section:
            p.setPen(dark);
            p.setBrush(QColor(235, 235, 235));
            p.drawRect(4, 8, 14, 14);
            p.setBrush(QColor(125, 186, 166));
            p.drawPolygon(QPolygon({QPoint(11, 3), QPoint(22, 3), QPoint(15, 24), QPoint(4, 24)}));
            break;
        case ToolPicture::EndSection:
        case ToolPicture::Close:
            cross(red);
            break;
        case ToolPicture::Options:
            p.setPen(QPen(dark, 2));
            for (int y : {7, 13, 19})
                p.drawLine(5, y, 21, y);
            p.setBrush(blue);
            p.setPen(Qt::NoPen);
            p.drawRect(14, 5, 4, 4);
            p.drawRect(8, 11, 4, 4);
            p.drawRect(16, 17, 4, 4);
            break;
        case ToolPicture::Clipboard:
            p.setPen(dark);
            p.setBrush(QColor(200, 160, 100));
            p.drawRect(5, 5, 16, 18);
            p.setBrush(Qt::white);
            p.drawRect(8, 9, 10, 11);
            p.setBrush(dark);
            p.drawRect(10, 3, 6, 4);
            break;
        case ToolPicture::File:
            p.setPen(dark);
            p.setBrush(blue);
            p.drawRect(4, 4, 18, 18);
            p.setBrush(Qt::white);
            p.drawRect(8, 4, 10, 7);
            p.drawRect(7, 15, 12, 7);
            break;
        case ToolPicture::Folder:
            p.setPen(dark);
            p.setBrush(QColor(230, 190, 80));
            p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(10, 7), QPoint(12, 9), QPoint(23, 9),
                                    QPoint(23, 21), QPoint(3, 21)}));
            break;
    }
    return image;
}

QImage logoPicture() {
    QImage image(70, 30, QImage::Format_RGB32);
    // Format_RGB32 has no transparency, so the logo is painted on the colour that showEvent gives
    // the form.
    image.fill(kFormColour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(70, 120, 200));
    p.drawText(image.rect(), Qt::AlignCenter, "VZK 3D");
    return image;
}

}  // namespace

// The order of the steps counts: clock_ has to be set before timers are added, createToolBar has
// to run before the other create methods, and layoutControls needs all the controls to exist.
TForm1::TForm1(StartOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName("Form1");
    setWindowTitle("Single Part Viewer - Quillmast");
    platform::desktop::setFormClassName(this, "TForm1");
    QFont font("Tahoma");
    // Pixel sizes keep the text in step with the fixed pixel geometry; point sizes would change
    // with the screen's resolution.
    font.setPixelSize(11);
    setFont(font);
    // The form is still hidden, so Qt holds the resize event back until it is shown. resizeEvent
    // therefore does not reach controls that do not exist yet.
    resize(kClientWidth, kClientHeight);
    // Qt's minimum is for the client area, so the frame comes off: 872 by 493.
    setMinimumSize(kMinWidth - kFrameWidth, kMinHeight - kFrameHeight);
    // Centred on the screen: the primary monitor, wherever it stands. A window larger than the
    // screen is fitted to it when it shows (platform/screens.h).
    const platform::desktop::Rect screen = platform::desktop::formPrimaryScreen();
    // Centres the window with its frame. On a screen 1920 wide that starts at 0, the left edge is
    // 960 - 449 = 511.
    move(screen.left + screen.width / 2 - (kClientWidth + kFrameWidth) / 2,
         screen.top + screen.height / 2 - (kClientHeight + kFrameHeight) / 2);

    // A clock handed in stays the caller's and has to outlive the form. Otherwise ownClock_ holds
    // a QtClock and clock_ merely points to it.
    if (options_.clock) {
        clock_ = options_.clock;
    } else {
        ownClock_ = std::make_unique<QtClock>(this);
        clock_ = ownClock_.get();
    }
    settingsFile_ = options_.settingsFile.empty() ? SettingsFile() : options_.settingsFile;

    createToolBar();

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    // Under the view: it only takes the keyboard focus after each tool action. It is never seen,
    // so it takes no room: neither its face nor its caption, cut short, can show anywhere.
    Button6 = new QPushButton("zum focus catchen button", this);
    Button6->setObjectName("Button6");
    Button6->setGeometry(kPanelLeft + 10, kPanelTop + 10, 0, 0);
    Button6->lower();

    view_ = new TglPanel(renderer_, Panel2);
    view_->setObjectName("TglPanel");
    // Presses and releases carry the time of clock_, the same clock that drives the timers, so a
    // clock passed in the options governs both.
    view_->onMouseDown = [this](MouseButton button, MouseButtons held, int x, int y) {
        navigator_.mouseDown(button, held, x, y, clock_->now());
    };
    view_->onMouseMove = [this](MouseButtons held, int x, int y) {
        navigator_.mouseMove(held, x, y);
    };
    view_->onMouseUp = [this](MouseButton button, MouseButtons held, int x, int y) {
        navigator_.mouseUp(button, held, x, y, clock_->now());
    };
    view_->onCaption = [this](const QString& caption) { setWindowTitle(caption); };

    GroupBox5 = new QGroupBox(" System Messages ", this);
    GroupBox5->setObjectName("GroupBox5");
    Label3 = new QLabel(kWelcome, GroupBox5);
    Label3->setObjectName("Label3");
    QFont heavy = font;
    heavy.setBold(true);
    Label3->setFont(heavy);
    Label3->setStyleSheet("color: red");
    CloseButton = new TColorButton(GroupBox5);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setText("Close");
    CloseButton->setToolTip("close VZK3d Viewer");
    CloseButton->setGlyph(toolPicture(ToolPicture::Close));
    CloseButton->setColor(kFormColour);
    QPalette closePalette = CloseButton->palette();
    closePalette.setColor(QPalette::ButtonText, Qt::black);
    CloseButton->setPalette(closePalette);
    connect(CloseButton, &QPushButton::clicked, this, &TForm1::Button7Click);

    // Hidden: it holds the information lines for informationLines(), while the renderer gets its
    // own copy of them.
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->hide();

    createOptionsPanel();
    createSectionBar();

    timer1_ = clock_->addTimer([this] { Timer1Timer(); });
    timer2_ = clock_->addTimer([this] { Timer2Timer(); });
    timer3_ = clock_->addTimer([this] { Timer3Timer(); });
    clock_->setTimer(timer1_, true, kTimer1Ms);
    clock_->setTimer(timer2_, true, kTimer2Ms);
    // Loading waits for this timer, so the window and its welcome text can appear before reading
    // the part blocks the event loop.
    clock_->setTimer(timer3_, true, kTimer3Ms);

    ResetCamera(camera_);
    LoadOverlayFonts();
    layoutControls();
}

TForm1::~TForm1() = default;

// Builds the groups from left to right, each starting from the right edge of the one before. These
// places are provisional, as layoutToolBar moves the groups again, but the widths set here stay.
void TForm1::createToolBar() {
    GroupBox12 = new QGroupBox(this);
    GroupBox12->setObjectName("GroupBox12");
    GroupBox12->setGeometry(kPanelLeft, 2, 84, 56);
    auto* logo = new QLabel(GroupBox12);
    logo->setPixmap(QPixmap::fromImage(logoPicture()));
    logo->setGeometry(7, 16, 70, 30);

    GroupBox2 = new QGroupBox(" View Directions ", this);
    GroupBox2->setObjectName("GroupBox2");
    // Eight buttons of 32 pixels with 6 at either end: 268 pixels.
    GroupBox2->setGeometry(kPanelLeft + 90, 2, 8 * 32 + 12, 56);
    struct ViewButton {
        const char* name;
        const char* hint;
        ViewDirection view;
        // The pointer to the click method sits in the table, so one loop can make and connect all
        // eight buttons. A further view needs a row, a method and a wider group.
        void (TForm1::*click)();
    } buttons[] = {
        {"SB1AVO", "Top View", ViewDirection::Top, &TForm1::SB1AVOClick},
        {"SB2AVU", "bottom View", ViewDirection::Bottom, &TForm1::SB2AVUClick},
        {"SB3AVL", "Left View", ViewDirection::Left, &TForm1::SB3AVLClick},
        {"SB4AVR", "Right View", ViewDirection::Right, &TForm1::SB4AVRClick},
        {"SB5AVV", "Front View", ViewDirection::Front, &TForm1::SB5AVVClick},
        {"SB6AVH", "Rear View", ViewDirection::Rear, &TForm1::SB6AVHClick},
        {"SB7ISO1", "ISO View", ViewDirection::Iso1, &TForm1::SB7ISO1Click},
        {"SB8ISO2", "ISO View", ViewDirection::Iso2, &TForm1::SB8ISO2Click},
    };
    int left = 6;
    for (const ViewButton& b : buttons) {
        auto* button = new TOutlookBtn(GroupBox2);
        button->setObjectName(b.name);
        button->setStyle(TOutlookBtn::bsMSOffice);
        button->setBitmap(viewPicture(b.view));
        button->setToolTip(b.hint);
        button->setGeometry(left, 18, 32, 32);
        button->setChecked(b.view == ViewDirection::Iso2);
        connect(button, &TOutlookBtn::clicked, this, b.click);
        viewButtons.push_back(button);
        left += 32;
    }

    GroupBox6 = new QGroupBox(" Reframe ", this);
    GroupBox6->setObjectName("GroupBox6");
    // QRect's right() is the last pixel inside, so adding 6 leaves a gap of 5.
    GroupBox6->setGeometry(GroupBox2->geometry().right() + 6, 2, 56, 56);
    auto* reframe = new TOutlookBtn(GroupBox6);
    reframe->setObjectName("SpeedButton1");
    reframe->setStyle(TOutlookBtn::bsMSOffice);
    reframe->setBitmap(reframePicture());
    reframe->setToolTip("center on part");
    reframe->setGeometry(12, 18, 32, 32);
    connect(reframe, &TOutlookBtn::clicked, this, &TForm1::SpeedButton1Click);
    viewButtons.push_back(reframe);
    // Assigned, not appended: buttons that addToolButton put in earlier would be lost. The calls
    // that add more therefore follow this line, here and in the later create methods.
    toolButtons = viewButtons;

    auto group = [this](const char* name, const char* caption, int left, int buttons) {
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(name);
        // Wide enough for the buttons and the caption.
        const int captionWidth = box->fontMetrics().horizontalAdvance(caption) + 16;
        // Three buttons need 108 pixels and one needs 44; a caption that is longer than its
        // buttons decides the width instead.
        box->setGeometry(left, 2, std::max(buttons * 32 + 12, captionWidth), 56);
        return box;
    };
    GroupBox3 = group("GroupBox3", " Measure / Sectioning", GroupBox6->geometry().right() + 6, 3);
    addToolButton(GroupBox3, "Button4", toolPicture(ToolPicture::Measure), "Measure",
                  {6, 18, 32, 32}, &TForm1::SpeedButton2Click);
    addToolButton(GroupBox3, "Button5", toolPicture(ToolPicture::DeleteMeasures),
                  "Delete all Measures", {38, 18, 32, 32}, &TForm1::SpeedButton4Click);
    addToolButton(GroupBox3, "Button1", toolPicture(ToolPicture::Section), "Define Section",
                  {70, 18, 32, 32}, &TForm1::Button1Click);

    GroupBox4 = group("GroupBox4", " Take a Snapshot ", GroupBox3->geometry().right() + 6, 3);
    addToolButton(GroupBox4, "SpeedButton3", toolPicture(ToolPicture::Clipboard),
                  "Screenshot to Clipboard", {6, 18, 32, 32}, &TForm1::SpeedButton3Click);
    addToolButton(GroupBox4, "SpeedButton10", toolPicture(ToolPicture::File), "Screenshot to File",
                  {38, 18, 32, 32}, &TForm1::SpeedButton10Click);
    addToolButton(GroupBox4, "SpeedButton11", toolPicture(ToolPicture::Folder),
                  "Screenshot to predefined Folder", {70, 18, 32, 32}, &TForm1::SpeedButton11Click);

    GroupBox8 = group("GroupBox8", " Options", GroupBox4->geometry().right() + 6, 1);
    addToolButton(GroupBox8, "SpeedButton6", toolPicture(ToolPicture::Options),
                  "show further option", {6, 18, 32, 32}, &TForm1::SpeedButton6Click);
}

// Makes a button, connects it and records it in toolButtons. The group is its Qt parent and
// deletes it, so the returned pointer must not be deleted by the caller. The place is relative to
// the group.
TOutlookBtn* TForm1::addToolButton(QWidget* group, const char* name, const QImage& picture,
                                   const char* hint, QRect place, void (TForm1::*click)()) {
    auto* button = new TOutlookBtn(group);
    button->setObjectName(name);
    button->setStyle(TOutlookBtn::bsMSOffice);
    button->setBitmap(picture);
    button->setToolTip(hint);
    button->setGeometry(place);
    connect(button, &TOutlookBtn::clicked, this, click);
    toolButtons.push_back(button);
    return button;
}

void TForm1::createSectionBar() {
    GroupBox10 = new QGroupBox(" Define Section", this);
    GroupBox10->setObjectName("GroupBox10");
    GroupBox10->hide();
    ComboBoxEx1 = new QComboBox(GroupBox10);
    ComboBoxEx1->setObjectName("ComboBoxEx1");
    ComboBoxEx1->addItems({" X", " Y", " Z"});
    ComboBoxEx1->setGeometry(8, 18, 50, 22);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, GroupBox10);
    ScrollBar1->setObjectName("ScrollBar1");
    // The range has to come first: a new scroll bar ends at 99, and setValue would cut 100 down to
    // that.
    ScrollBar1->setRange(0, kSectionSteps);
    ScrollBar1->setValue(100);
    CheckBox3 = new QCheckBox("invert ", GroupBox10);
    CheckBox3->setObjectName("CheckBox3");
    CheckBox4 = new QCheckBox("show section plane", GroupBox10);
    CheckBox4->setObjectName("CheckBox4");
    // Its x of 0 is provisional. layoutControls looks the button up by the name "Button8" and
    // moves it to the right end, so the name has to stay the same in both places.
    auto* end = addToolButton(GroupBox10, "Button8", toolPicture(ToolPicture::EndSection),
                              "end sectioning", {0, 12, 32, 32}, &TForm1::Button8Click);
    end->setChecked(true);

    // Connected after the start values are set, so building the bar does not compute a section or
    // write over the welcome text.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(ComboBoxEx1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBoxEx1Change);
    connect(CheckBox3, &QCheckBox::toggled, this, &TForm1::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::toggled, this, &TForm1::CheckBox4Click);
}

void TForm1::createOptionsPanel() {
    GroupBox7 = new QGroupBox(" Options", this);
    GroupBox7->setObjectName("GroupBox7");
    GroupBox7->hide();

    auto* information = new QGroupBox(" Information", GroupBox7);
    information->setObjectName("GroupBox9");
    information->setGeometry(8, 18, 164, 62);
    CheckBox1 = new QCheckBox("Part Name", information);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(10, 16, 140, 18);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox("Axis System", information);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setGeometry(10, 36, 140, 18);
    CheckBox2->setChecked(true);

    auto* control = new QGroupBox(" 3D control", GroupBox7);
    control->setObjectName("GroupBox1");
    control->setGeometry(8, 86, 164, 62);
    RadioButton1 = new QRadioButton("typical", control);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setGeometry(10, 16, 140, 18);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("as CATIA ", control);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setGeometry(10, 36, 140, 18);

    auto* visualisation = new QGroupBox(" Visualisation", GroupBox7);
    visualisation->setObjectName("GroupBox11");
    visualisation->setGeometry(8, 154, 164, 62);
    CheckBox5 = new QCheckBox("Show Edges", visualisation);
    CheckBox5->setObjectName("CheckBox5");
    CheckBox5->setGeometry(10, 16, 140, 18);
    CheckBox5->setChecked(true);
    CheckBox6 = new QCheckBox("Show Rotation Ball", visualisation);
    CheckBox6->setObjectName("CheckBox6");
    CheckBox6->setGeometry(10, 36, 140, 18);

    // The boxes get their start state before they are connected, so these handlers run only for
    // later changes.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        renderer_.overlays.partName = on;
        focusCatcher();
        drawFrame();
    });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        renderer_.overlays.axisSystem = on;
        drawFrame();
    });
    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) {
        // Feature edges are a flag of the part and not of the overlays, so without a part in the
        // list there is nothing to switch.
        if (TCW3D* first = parts_.first()) first->showFeatureEdges = on;
        drawFrame();
    });
    connect(CheckBox6, &QCheckBox::toggled, this, [this](bool on) {
        renderer_.overlays.rotationBall = on;
        drawFrame();
    });
    // One connection serves both buttons. They exclude each other within their group, so choosing
    // RadioButton1 switches RadioButton2 off and arrives here with on as false.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        navigator_.style = on ? NavigationStyle::AsCatia : NavigationStyle::Typical;
    });
    // Works out to x 140 and y 224, just below the groups, which end at 216.
    addToolButton(GroupBox7, "Button9", toolPicture(ToolPicture::EndSection),
                  "close extended options!",
                  {kOptionsWidth - 8 - 32, kOptionsHeight - 6 - 32, 32, 32}, &TForm1::Button9Click);
}

// Returns the top edge for the view, 62 with one row and 122 with two. It also leaves in
// lowerToolRowsEnd_ how far right the lower rows reach, or 0 when there is just one row;
// layoutControls uses that for the options panel.
int TForm1::layoutToolBar() {
    // The groups side by side as designed; a group that would reach past the form's right edge
    // (a form fitted to a small screen at a high display scale) begins a second row, so that
    // every tool stays on the screen.
    int left = kPanelLeft, top = 2;
    lowerToolRowsEnd_ = 0;
    for (QGroupBox* group : {GroupBox12, GroupBox2, GroupBox6, GroupBox3, GroupBox4, GroupBox8}) {
        // The first test keeps a group that is wider than the form at the start of its row;
        // wrapping it again would only leave an empty row above.
        if (left > kPanelLeft && left + group->width() > width() - kPanelLeft) {
            left = kPanelLeft;
            top += kPanelTop - 2;
        }
        group->move(left, top);
        if (top > 2) lowerToolRowsEnd_ = std::max(lowerToolRowsEnd_, group->geometry().right());
        // The logo is 84 wide and its neighbour was designed 90 further on; the usual step would
        // come out one pixel short.
        left = group == GroupBox12 ? left + 90 : group->geometry().right() + 6;
    }
    return top + kPanelTop - 2;
}

// Each step builds on earlier ones: the tool rows give the top of the view, the status bar gives
// the place of the section bar, and the options panel decides how wide that bar may be. Only
// geometry is set, so it can be called as often as needed.
void TForm1::layoutControls() {
    const int formWidth = width() + kFrameWidth, formHeight = height() + kFrameHeight;
    const int panelTop = layoutToolBar();
    const int panelWidth = formWidth - (optionsShown_ ? kViewWidthLessWithOptions : kViewWidthLess);
    // Each further tool row takes 60 pixels from the view's height; with one row the last term is
    // 0.
    const int panelHeight = formHeight -
                            (sectionMode_ ? kViewHeightLessWithSection : kViewHeightLess) -
                            (panelTop - kPanelTop);
    // The floor of 10 keeps the sizes positive on a very small form, also for the view inside,
    // which is a few pixels smaller.
    Panel2->setGeometry(kPanelLeft, panelTop, std::max(panelWidth, 10), std::max(panelHeight, 10));
    Button6->move(kPanelLeft + 10, panelTop + 10);
    view_->setGeometry(2, 2, Panel2->width() - 4, Panel2->height() - 2);
    GroupBox5->setGeometry(kPanelLeft, height() - kStatusHeight, width() - 2 * kPanelLeft,
                           kStatusHeight - 2);
    // The close button keeps to the right end of the status bar.
    CloseButton->setGeometry(GroupBox5->width() - 88, 6, 80, 24);
    Label3->setGeometry(10, 13, CloseButton->x() - 20, 16);
    // The options panel right of the tool bar's lower row where that leaves room for it: the
    // panel is as high as it was designed.
    const int optionsLeft = width() - kPanelLeft - kOptionsWidth;
    // At design width optionsLeft is 882 - 7 - 180 = 695. A lower tool row that ends before that
    // lets the panel start at kPanelTop beside it; one that reaches further pushes the panel down
    // to panelTop.
    GroupBox7->setGeometry(optionsLeft, lowerToolRowsEnd_ < optionsLeft ? kPanelTop : panelTop,
                           kOptionsWidth, kOptionsHeight);
    // The section bar between the view and the status bar, left of the options panel where a
    // low window brings the two level; its end button keeps to the right.
    const int barTop = GroupBox5->y() - kSectionBarHeight - 2;
    // If the open options panel reaches down past the top of the bar, the bar ends 4 pixels left
    // of it, as the two would otherwise overlap.
    const bool besideOptions = optionsShown_ && barTop < GroupBox7->geometry().bottom();
    GroupBox10->setGeometry(kPanelLeft, barTop,
                            besideOptions ? optionsLeft - 4 - kPanelLeft : width() - 2 * kPanelLeft,
                            kSectionBarHeight);
    const int barWidth = GroupBox10->width();
    // The axis box takes the 66 pixels on the left, and the check boxes and end button the 300 on
    // the right. A bar 868 wide leaves 502 for the slider, a narrow one at least 40.
    ScrollBar1->setGeometry(66, 20, std::max(barWidth - 66 - 300, 40), 18);
    CheckBox3->setGeometry(ScrollBar1->geometry().right() + 10, 20, 70, 18);
    CheckBox4->setGeometry(CheckBox3->geometry().right() + 6, 20, 140, 18);
    if (auto* end = GroupBox10->findChild<TOutlookBtn*>("Button8"))
        end->move(barWidth - 8 - end->width(), kSectionBarHeight - 4 - end->height());
}

// The flag is set before the layout runs, because layoutControls takes the view's width from it.
void TForm1::setOptionsPanelShown(bool shown) {
    optionsShown_ = shown;
    GroupBox7->setVisible(shown);
    layoutControls();
    focusCatcher();
}

// Takes the keyboard away from the control last used, so that the arrow keys or the space bar do
// not go on working it.
void TForm1::focusCatcher() {
    Button6->setFocus();
}

// Only queues a repaint. Several calls before control returns to the event loop end in one, so
// callers need not avoid repeated calls.
void TForm1::drawFrame() {
    view_->update();
}

void TForm1::showError(const std::string& message) {
    // Without a parent: a dialog that belongs to a window with an OpenGL view would be composed
    // through that window's OpenGL surface, which a plain dialog does not have.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(message), QMessageBox::Ok);
    platform::desktop::setFormClassName(&box, MyFunctions::kMessageFormClass);
    // Blocks the caller until the box is closed, but runs an event loop meanwhile, so timers can
    // tick and the form's methods can be entered again.
    box.exec();
}

void TForm1::LoadOverlayFonts() {
    const QString file = QString::fromStdString((options_.programFolder / kFontFile).string());
    int id = -1;
    // Tries twice at most and stops at the first valid id. fontLoadAttempts_ counts the tries
    // made.
    for (int attempt = 0; attempt < 2 && id < 0; ++attempt) {
        ++fontLoadAttempts_;
        id = QFontDatabase::addApplicationFont(file);
    }
    QString family;
    // A font may load and still name no family, which is treated like a font that did not load.
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
        family = QFontDatabase::applicationFontFamilies(id).first();
    if (family.isEmpty()) {
        // The overlays then use the form's font.
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(), kFontFailed,
                        QMessageBox::Ok);
        platform::desktop::setFormClassName(&box, MyFunctions::kMessageFormClass);
        box.exec();
        family = font().family();
    }
    // Sizes in pixels: the information lines stand 15 pixels apart.
    largeFont_ = QFont(family);
    largeFont_.setPixelSize(24);
    smallFont_ = QFont(family);
    smallFont_.setPixelSize(12);
    view_->setOverlayFont(smallFont_);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The rest runs for the first showing only. Reading the settings again on a later one would
    // put back the stored navigation style over the one chosen since.
    if (shownOnce_) return;
    shownOnce_ = true;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kFormColour);
    setPalette(palette);
    setAutoFillBackground(true);
    getinistuff();
}

void TForm1::getinistuff() {
    // Checking RadioButton2 fires its toggled signal, which sets the navigator's style.
    // RadioButton1 is checked from the start, so a stored "typical" normally changes nothing.
    const bool asCatia = ReadNavigationStyle(settingsFile_);
    (asCatia ? RadioButton2 : RadioButton1)->setChecked(true);
}

// Besides the layout this starts the steady repaints again, together with the timer that ends
// them. With ManualClock a timer 2 that is already running keeps its due time, so a series of
// resizes does not put off the end.
void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
    clock_->setTimer(timer1_, true, kTimer1Ms);
    clock_->setTimer(timer2_, true, kTimer2Ms);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Stops the timers so that no tick works on a closed form. A part that has not been loaded by
    // then is not loaded any more.
    for (int timer : {timer1_, timer2_, timer3_})
        clock_->setTimer(timer, false, 0);
    QWidget::closeEvent(event);
}

// The wheel event arrives here when the child under the cursor has not accepted it. Qt counts in
// eighths of a degree, so one notch of a common wheel gives 120, with the sign for the direction.
void TForm1::wheelEvent(QWheelEvent* event) {
    navigator_.wheel(event->angleDelta().y());
    event->accept();
}

void TForm1::Timer1Timer() {
    drawFrame();
}

// Switches itself off and so ticks once each time it is set. It clears whatever text the label
// holds at that moment, not just the text it was started for.
void TForm1::Timer2Timer() {
    clock_->setTimer(timer2_, false, kTimer2Ms);
    clock_->setTimer(timer1_, false, kTimer1Ms);
    Label3->clear();
}

void TForm1::Timer3Timer() {
    // Comes first because the error boxes below run an event loop, in which a timer still running
    // could tick again and load the part a second time.
    clock_->setTimer(timer3_, false, kTimer3Ms);
    std::string loadError;
    FickrigesLaden(&loadError);

    const StartArguments start = ParseStartArguments(options_.arguments);
    const WeightArgument weight = ParseWeightArgument(start.weight);
    // Set after the load, so that nothing done while reading the file can replace the values from
    // the arguments. current() gives null when there is no part.
    if (TCW3D* part = parts_.current()) {
        part->material = start.material;
        part->weight = weight.weight;
    }
    const auto lines = InformationLines(start.partName, start.material, weight.weight);
    ListBox1->clear();
    for (const std::string& line : lines)
        ListBox1->addItem(QString::fromStdString(line));
    renderer_.informationLines = lines;
    focusCatcher();
    drawFrame();
    // Sent after a failed load too, and before the error boxes, since those hold this method up
    // until they are closed. A receiver cannot take it as a sign of success.
    emit partLoaded();

    if (!loadError.empty()) showError(loadError);
    if (weight.error) showError(*weight.error);
}

// Adds the part to the list before reading it, so a failed load leaves an entry without usable
// data. The steps after reading depend on their order: the part's own box comes before the bounds
// of the whole list, and the camera is fitted to those bounds last. The caller learns of a failure
// through the error text.
void TForm1::FickrigesLaden(std::string* error) {
    const StartArguments start = ParseStartArguments(options_.arguments);
    const std::filesystem::path file = PartFileToLoad(start, options_.programFolder);
    // Override cursors stack, so each one set needs one restore. The restore at the end is reached
    // after success, after a failed read and after the memory error caught here.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TCW3D& part = parts_.add(std::make_unique<TCW3D>(file.filename().string()));
    part.visible = true;
    part.showFeatureEdges = true;
    part.showOpenEdges = false;
    try {
        if (ReadPartFile(part, file, error)) {
            BuildIndexArray(part);
            ApplyPartColor(parts_, part);
            renderer_.loaded = true;
            ComputePartBox(part);
            renderer_.bounds = ComputeBounds(parts_);
            ExtractFeatureEdges(part);
            FitAll(camera_, renderer_.bounds);
        }
    } catch (const std::bad_alloc&) {
        // A part too large for the memory left is reported like a file that cannot be read: it
        // stays in the list without data and the view stays empty.
        const size_t facets = part.entryCount() / 3;
        // Swapping with an empty temporary gives the memory back at once, where clear() would keep
        // it reserved; the message and the error box need some. The facet count is taken before
        // the arrays are emptied.
        for (std::vector<float>* floats : {&part.vertices, &part.normals})
            std::vector<float>().swap(*floats);
        std::vector<uint32_t>().swap(part.indices);
        for (std::vector<int32_t>* edges : {&part.featureEdges, &part.openEdges})
            std::vector<int32_t>().swap(*edges);
        // It may already be true, as memory can also run out in the steps that follow the setting
        // of the flag. The reframe and section buttons rely on it before they compute bounds.
        renderer_.loaded = false;
        if (error)
            *error = file.string() + ": there is not enough memory to show its " +
                     std::to_string(facets) + " facets";
    }
    QApplication::restoreOverrideCursor();
}

QStringList TForm1::informationLines() const {
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines << ListBox1->item(i)->text();
    return lines;
}

// The view buttons all end here. Only the direction is set; no bounds are computed and FitAll is
// not called.
void TForm1::setView(ViewDirection view) {
    SetViewDirection(camera_, view);
    drawFrame();
}

void TForm1::SB1AVOClick() {
    setView(ViewDirection::Top);
}
void TForm1::SB2AVUClick() {
    setView(ViewDirection::Bottom);
}
void TForm1::SB3AVLClick() {
    setView(ViewDirection::Left);
}
void TForm1::SB4AVRClick() {
    setView(ViewDirection::Right);
}
void TForm1::SB5AVVClick() {
    setView(ViewDirection::Front);
}
void TForm1::SB6AVHClick() {
    setView(ViewDirection::Rear);
}
void TForm1::SB7ISO1Click() {
    setView(ViewDirection::Iso1);
}
void TForm1::SB8ISO2Click() {
    setView(ViewDirection::Iso2);
}

void TForm1::SpeedButton1Click() {
    // Computes the bounds afresh from the list before fitting. Without a loaded part the camera
    // stays as it is.
    if (renderer_.loaded) {
        renderer_.bounds = ComputeBounds(parts_);
        FitAll(camera_, renderer_.bounds);
    }
    drawFrame();
}

// Texts shown this way disappear when timer 2 ticks. Prompts that should stay, such as those for
// sectioning and measuring, are set on Label3 directly, though a timer 2 still running clears
// those as well.
void TForm1::showStatus(const QString& text) {
    Label3->setText(text);
    clock_->setTimer(timer2_, true, kTimer2Ms);
}

// The same button enters and leaves section mode. Entering shows the bar, starts on the x axis,
// turns to the first iso view and fits the part into the now lower view.
void TForm1::Button1Click() {
    if (sectionMode_) {
        leaveSectionMode();
        return;
    }
    sectionMode_ = true;
    GroupBox10->show();
    layoutControls();
    {
        // The axis is set, not chosen: nothing is cut yet.
        const QSignalBlocker quiet(ComboBoxEx1);
        // Signals are blocked until the closing brace, so ComboBoxEx1Change does not run and
        // section_.axis has to be set by hand.
        ComboBoxEx1->setCurrentIndex(0);
        section_.axis = 0;
    }
    // If the box was off, this runs CheckBox4Click, which turns on the drawing of the plane.
    // leaveSectionMode switches it off the same way.
    CheckBox4->setChecked(true);
    // Takes the plane that the last Schnittchen call left, or the initial one. The next change of
    // slider, axis or direction replaces it.
    renderer_.clipPlane = clipPlane_;
    SetViewDirection(camera_, ViewDirection::Iso1);
    if (renderer_.loaded) {
        renderer_.bounds = ComputeBounds(parts_);
        FitAll(camera_, renderer_.bounds);
    }
    Label3->setText(kMoveSection);
    drawFrame();
}

void TForm1::Button8Click() {
    if (sectionMode_) leaveSectionMode();
}

// The flag changes first because layoutControls takes the view's height from it. Only the
// renderer's plane is dropped: clipPlane_, the slider and the direction keep their values for the
// next time.
void TForm1::leaveSectionMode() {
    sectionMode_ = false;
    renderer_.clipPlane.reset();
    GroupBox10->hide();
    layoutControls();
    CheckBox4->setChecked(false);
    Label3->clear();
    drawFrame();
}

// Recomputes the section after a change. Callers put the axis or direction into section_ first;
// the position is read from the slider here. The plane is kept in clipPlane_ in any case but
// reaches the renderer only in section mode, so moving a control outside it does not cut the part.
void TForm1::Schnittchen() {
    section_.position = ScrollBar1->value();
    const Section section = ComputeSection(renderer_.bounds, section_);
    clipPlane_ = section.plane;
    if (sectionMode_) renderer_.clipPlane = clipPlane_;
    if (TCW3D* part = parts_.current()) part->sectionQuad = section.quad;
    Label3->setText(QString::fromStdString(section.status));
}

void TForm1::ScrollBar1Change() {
    Schnittchen();
    focusCatcher();
    drawFrame();
}

void TForm1::ComboBoxEx1Change() {
    // A combo box without a choice reports -1, which would be an invalid index in ComputeSection,
    // so it counts as x.
    section_.axis = std::max(ComboBoxEx1->currentIndex(), 0);
    Schnittchen();
    // Choosing an axis shows the plane again even if the user had switched it off; moving the
    // slider or inverting leaves that choice alone.
    CheckBox4->setChecked(true);
    focusCatcher();
    drawFrame();
}

void TForm1::CheckBox3Click() {
    section_.inverted = CheckBox3->isChecked();
    Schnittchen();
    drawFrame();
}

void TForm1::CheckBox4Click() {
    renderer_.overlays.sectionPlane = CheckBox4->isChecked();
    drawFrame();
}

// Only begins the measuring and asks for the first point; the points themselves arrive through
// measureRelease.
void TForm1::SpeedButton2Click() {
    measuring_.start();
    Label3->setText(Measuring::kClickFirst);
    measuringChanged();
    focusCatcher();
}

void TForm1::SpeedButton4Click() {
    measuring_.deleteAll();
    measuringChanged();
    focusCatcher();
}

bool TForm1::awaitsMeasurePoint() const {
    return measuring_.awaited() != Measuring::Awaited::None;
}

void TForm1::measureRelease(MouseButton released, int x, int y, uint32_t msSinceLeftPress) {
    // Only a short left click picks a point. A press of kQuickClickMs or longer is ignored here,
    // so dragging the view while measuring does not set one.
    if (released != LeftButton || msSinceLeftPress >= kQuickClickMs) return;
    // A negative number means that no part lies under the cursor, and the measuring goes on
    // waiting for the same point.
    if (view_->PickPart(x, y) < 0) return;
    const Vec3d point = view_->UnprojectCursor(x, y);
    // The label changes only when pick returns a text; the display is brought up to date in either
    // case.
    if (auto status = measuring_.pick(point, renderer_.bounds))
        Label3->setText(QString::fromStdString(*status));
    measuringChanged();
}

// What the view shows of the measuring: the cursor, the first point and the measurements.
void TForm1::measuringChanged() {
    if (measuring_.measuring())
        view_->setCursor(Qt::CrossCursor);
    else
        view_->unsetCursor();
    renderer_.firstMeasurePoint = measuring_.firstPoint();
    // The renderer's list is rebuilt in full each time, so deleted measurements vanish without
    // further steps. Texts and measurements are matched by index and have to be equally many.
    renderer_.measurements.clear();
    const auto& measurements = measuring_.measurements();
    for (size_t i = 0; i < measurements.size(); ++i)
        renderer_.measurements.push_back(
            {measurements[i].first, measurements[i].second, measuring_.distanceTexts()[i]});
    drawFrame();
}

void TForm1::SpeedButton6Click() {
    setOptionsPanelShown(!optionsShown_);
}

// This close button is what stores the navigation style. Hiding the panel with SpeedButton6 only
// hides it, and the style chosen then lasts until the program ends.
void TForm1::Button9Click() {
    setOptionsPanelShown(false);
    std::string error;
    if (!WriteNavigationStyle(settingsFile_, RadioButton2->isChecked(), &error))
        showStatus(QString::fromStdString("The navigation style could not be stored: " + error));
}

// Gives a copy of the view's picture that no longer depends on Qt. Both screenshot buttons start
// from it.
platform::image::Image TForm1::CopyScreenshot() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    focusCatcher();
    // The view's own framebuffer, drawn afresh: what the view shows, whatever buffer the
    // window system presents.
    const QImage frame = view_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    platform::image::Image image;
    image.width = frame.width();
    image.height = frame.height();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        // The conversion to Format_RGB32 makes each pixel one QRgb, which is what allows the cast.
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        // The top byte is set to ff whatever it held: 0x00123456 becomes 0xff123456, a fully
        // opaque pixel.
        for (int x = 0; x < image.width; ++x)
            image.pixel(x, y) = 0xff000000u | (row[x] & 0xffffffu);
    }
    QApplication::restoreOverrideCursor();
    return image;
}

void TForm1::SpeedButton3Click() {
    const platform::image::Image shot = CopyScreenshot();
    // This QImage only borrows the pixels of shot, and the row length of width * 4 bytes expects
    // rows without gaps. copy() below gives the clipboard its own data, as shot is gone when the
    // method ends.
    const QImage picture(reinterpret_cast<const uchar*>(shot.pixels.data()), shot.width,
                         shot.height, shot.width * 4, QImage::Format_RGB32);
    QGuiApplication::clipboard()->setImage(picture.copy());
    showStatus(kInClipboard);
}

void TForm1::SpeedButton10Click() {
    // Taken before the dialog opens, so the file shows the view as it was at the click. Cancelling
    // just discards the picture.
    const platform::image::Image shot = CopyScreenshot();
    // Without a parent, as the error boxes: see showError.
    QFileDialog dialog;
    dialog.setObjectName("SavePictureDialog2");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({"JPEG-Grafikdatei (*.jpg)", "Bitmaps (*.bmp)"});
    // SaveScreenshot chooses the format by the extension alone, not by the filter picked, so a
    // name typed without one is written as a bitmap.
    dialog.setDefaultSuffix("bmp");
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const std::filesystem::path file = dialog.selectedFiles().constFirst().toStdString();
        showStatus(QString::fromStdString(SaveScreenshot(file, shot)));
    } else {
        showStatus(kUserAbort);
    }
}

void TForm1::SpeedButton11Click() {
    // Without a parent, as the error boxes: see showError.
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), kNotYetAvailable,
                    QMessageBox::Ok);
    platform::desktop::setFormClassName(&box, MyFunctions::kMessageFormClass);
    box.exec();
}

// Goes through closeEvent, so the timers are stopped just as when the window's own close button is
// used.
void TForm1::Button7Click() {
    close();
}

int TForm1::viewHeight() const {
    return view_->height();
}

// The position is handed on unchanged, so it counts from the view's corner and not from the
// form's. The same holds for UnprojectCursor.
int TForm1::PickPart(int x, int y) {
    return view_->PickPart(x, y);
}

Vec3d TForm1::UnprojectCursor(int x, int y) {
    return view_->UnprojectCursor(x, y);
}

}  // namespace solidscope
