/*
 * Builds the settings window from the view's current state and carries the user's choices back to
 * the view, the scene and the stored settings. A colour edit changes the scene's entries and goes
 * through Apply at once, and choosing a mouse profile makes it active in the view at once. The
 * wheel direction, the profile's name and the language are stored in accept, when OK is pressed.
 * Rows of the colour and language lists share their index with the vectors behind them, so the
 * order of filling matters. A second, read-only window shows the renderer's information text.
 */
#include "settings_dialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "meshview/app/translate_window_texts.h"
#include "meshview/core/settings_store.h"
#include "meshview/model/scene.h"

namespace meshview {
namespace {

constexpr const wchar_t* kNavigationKey = L"Preferences\\MouseNavigation";
constexpr const wchar_t* kLanguageKey = L"Language";
// The longest language name shown whole, in average letters.
constexpr int kLanguageNameLetters = 40;

// Null when there is no service registry; TranslateWindowTexts takes null and then leaves the
// texts as they are.
stTranslationService* TranslationService() {
    IServiceRegistry* registry = GetServiceRegistry();
    return registry ? registry->FindTranslationService(L"Localisation") : nullptr;
}

// The groups of the window, as high as they are where the screen has room, with a scroll bar
// where it has not; never narrower than the groups.
class GroupsArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The scroll bar's width is added even when no bar is needed, so its appearance takes no room
    // from the groups. With groups of 500 by 700, a bar of 16 and no frame, the result is 516 by
    // 700.
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        return widget()->sizeHint() + QSize(barWidth(), 0) +
               QSize(2 * frameWidth(), 2 * frameWidth());
    }
    // The width must hold the groups and the bar, because the horizontal bar is switched off and
    // anything wider could not be reached. The height may shrink to three text lines, which lets
    // the layout keep the buttons visible on a low screen.
    QSize minimumSizeHint() const override {
        if (!widget()) return QScrollArea::minimumSizeHint();
        return {widget()->minimumSizeHint().width() + barWidth() + 2 * frameWidth(),
                3 * fontMetrics().height()};
    }

private:
    int barWidth() const { return verticalScrollBar()->sizeHint().width(); }
};

QLabel* Label(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

}  // namespace

// `view` must not be null and must outlive the window: it is the parent when none is given, and
// the methods use it without a check. The steps run in a fixed order: widgets, translation,
// filling from the current state, then the signal connections.
CColorSettingsDialog::CColorSettingsDialog(C3DView* view,
                                           const std::filesystem::path& programFolder,
                                           QWidget* parent)
    : QDialog(parent ? parent : view), view_(view) {
    setWindowTitle(QStringLiteral("Software Personalization"));
    // The groups scroll above the buttons where the screen is lower than they are (at a high
    // display scale), so that no row is squeezed and OK and Cancel stay on the screen.
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* mouse = new QGroupBox(this);
    auto* mouseGrid = new QGridLayout(mouse);
    mouseGrid->addWidget(Label("Mouse Navigation", mouse), 0, 0, 1, 2);
    mouseGrid->addWidget(Label("I prefer to use mouse buttons similar to", mouse), 1, 0);
    profileList_ = new QComboBox(mouse);
    profileList_->setObjectName(QStringLiteral("ProfileList"));
    mouseGrid->addWidget(profileList_, 1, 1);
    mouseGrid->addWidget(Label("Rotation", mouse), 2, 0);
    rotationText_ = Label("Static", mouse);
    mouseGrid->addWidget(rotationText_, 2, 1);
    mouseGrid->addWidget(Label("Pan", mouse), 3, 0);
    panText_ = Label("", mouse);
    mouseGrid->addWidget(panText_, 3, 1);
    mouseGrid->addWidget(Label("Zoom", mouse), 4, 0);
    zoomText_ = Label("", mouse);
    mouseGrid->addWidget(zoomText_, 4, 1);
    mouseGrid->addWidget(Label("Mouse wheel", mouse), 5, 0);
    reverseWheel_ = new QCheckBox(QStringLiteral("Reverse zoom direction on mouse wheel"), mouse);
    mouseGrid->addWidget(reverseWheel_, 5, 1);
    layout->addWidget(mouse);

    auto* colours = new QGroupBox(this);
    auto* colourGrid = new QGridLayout(colours);
    colourGrid->addWidget(Label("Colors", colours), 0, 0, 1, 3);
    colourList_ = new CListBoxColorPickerST(colours);
    colourGrid->addWidget(colourList_, 1, 0, 3, 1);
    colourButton_ = new CColorButton(colours);
    colourButton_->setMinimumSize(64, 48);
    colourGrid->addWidget(colourButton_, 1, 1, 1, 2);
    auto* defaultButton = new QPushButton(QStringLiteral("Default"), colours);
    defaultButton->setObjectName(QStringLiteral("DefaultButton"));
    auto* allDefaults = new QPushButton(QStringLiteral("All To defaults"), colours);
    allDefaults->setObjectName(QStringLiteral("AllToDefaultsButton"));
    colourGrid->addWidget(defaultButton, 2, 1);
    colourGrid->addWidget(allDefaults, 2, 2);
    layout->addWidget(colours);

    auto* language = new QGroupBox(this);
    auto* languageGrid = new QGridLayout(language);
    languageGrid->addWidget(Label("Language", language), 0, 0);
    languageList_ = new QComboBox(language);
    languageList_->setObjectName(QStringLiteral("LanguageList"));
    languageGrid->addWidget(languageList_, 0, 1);
    layout->addWidget(language);

    auto* groups = new GroupsArea(this);
    groups->setObjectName(QStringLiteral("Groups"));
    groups->setFrameShape(QFrame::NoFrame);
    groups->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content follow the area's width; otherwise it would keep its own size when the
    // window is widened.
    groups->setWidgetResizable(true);
    groups->setWidget(content);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->addWidget(groups);
    windowLayout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CColorSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Needs the widgets above to exist, since it walks the window's children. It runs before
    // ProfileChanged fills the rotation, pan and zoom labels, so the profile's texts do not pass
    // through the translator here.
    TranslateWindowTexts(TranslationService(), this);

    // The colours of the scene's list, the first one chosen.
    if (cBase3DScene* scene = Scene()) {
        const std::vector<stColourEntry>& entries = scene->ColourEntries();
        for (size_t i = 0; i < entries.size(); ++i) {
            // Rows are added in the order of the scene's entries, because the other methods use
            // the current row directly as the index into ColourEntries. Sorting or filtering this
            // list would make them edit the wrong colour.
            const int index = colourList_->AddColorItem(
                QString::fromStdWString(entries[i].displayName), entries[i].currentColour);
            colourList_->SetItemSettingId(index, entries[i].id);
        }
        if (!entries.empty()) colourList_->setCurrentRow(0);
        ShowSelectedColour();
    }
    reverseWheel_->setChecked(view_->IsWheelZoomReversed());

    for (const auto& profile : view_->GetProfiles())
        profileList_->addItem(QString::fromStdWString(profile->GetName()));
    // The profiles were added in the view's order, so the view's index is also the combo box's
    // index. Without an active profile the box stays on its first item.
    if (CMouseNavigationProfile* active = view_->GetActiveProfile())
        profileList_->setCurrentIndex(view_->ProfileIndexByName(active->GetName()));
    // Called directly because the signal is not connected yet. It fills the three labels and also
    // activates the profile shown, so the first one becomes active if none was.
    ProfileChanged();

    // A language file may give its language a name of any length: long names are cut short, so
    // that the list and the window keep a width that fits the screen.
    BuildLanguageList(languages_, programFolder);
    const QFontMetrics listFont(languageList_->font());
    // The limit is in pixels of the list's own font: at an average letter width of 7, names wider
    // than 280 pixels end in an ellipsis.
    const int longestName = kLanguageNameLetters * listFont.averageCharWidth();
    for (const stLanguageEntry& entry : languages_)
        languageList_->addItem(listFont.elidedText(QString::fromStdWString(entry.displayName),
                                                   Qt::ElideRight, longestName));
    // Stands for "no language stored" when there are no settings or the value cannot be read. It
    // is set again after a failed read, so the result does not depend on what the read left in the
    // string. accept compares the chosen key with it.
    currentLanguage_ = L"none";
    if (cBase3DScene* scene = Scene(); scene && scene->Settings())
        if (!RegReadString(*scene->Settings(), kLanguageKey, L"Current", currentLanguage_))
            currentLanguage_ = L"none";
    // A stored key that matches no entry leaves the first language selected; if several entries
    // share the key, the last one wins.
    int selected = 0;
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].key == currentLanguage_) selected = int(i);
    languageList_->setCurrentIndex(selected);

    // Connected only after the lists are filled, so that filling them does not run the handlers on
    // a half-built window.
    connect(colourList_, &QListWidget::currentRowChanged, this,
            &CColorSettingsDialog::ShowSelectedColour);
    connect(colourList_, &QListWidget::itemDoubleClicked, this,
            &CColorSettingsDialog::ChooseColour);
    connect(colourButton_, &QPushButton::clicked, this, &CColorSettingsDialog::ChooseColour);
    connect(defaultButton, &QPushButton::clicked, this, &CColorSettingsDialog::DefaultColour);
    connect(allDefaults, &QPushButton::clicked, this, &CColorSettingsDialog::AllToDefaults);
    connect(profileList_, &QComboBox::currentIndexChanged, this,
            &CColorSettingsDialog::ProfileChanged);
    // As large as its groups, not two thirds of the screen at most as windows otherwise open: on
    // a screen too low for it, the rule that keeps windows on the screen makes it as high as the
    // screen allows.
    resize(sizeHint());
}

// Null when the view has no scene or one of another type, so callers check the result. The scene
// is asked for on each call and not kept.
cBase3DScene* CColorSettingsDialog::Scene() const {
    return dynamic_cast<cBase3DScene*>(view_->GetScene());
}

// Copies the selected entry's colour from the scene to its row and to the button. With no valid
// selection the button turns black, as the colour stays 0.
void CColorSettingsDialog::ShowSelectedColour() {
    cBase3DScene* scene = Scene();
    if (!scene) return;
    const int selected = colourList_->currentRow();
    uint32_t colour = 0;
    if (selected >= 0 && size_t(selected) < scene->ColourEntries().size()) {
        colour = scene->ColourEntries()[selected].currentColour;
        colourList_->SetItemColor(selected, colour);
    }
    // Red is in the lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255. The fields are
    // plain values, so the button must be told to repaint.
    colourButton_->red = int(colour & 0xFF);
    colourButton_->green = int((colour >> 8) & 0xFF);
    colourButton_->blue = int((colour >> 16) & 0xFF);
    colourButton_->update();
}

// Does nothing without a scene or a valid row, and leaves the entry unchanged when the colour
// dialog is cancelled.
void CColorSettingsDialog::ChooseColour() {
    cBase3DScene* scene = Scene();
    const int selected = colourList_->currentRow();
    if (!scene || selected < 0 || size_t(selected) >= scene->ColourEntries().size()) return;
    // The reference is used again after the colour dialog closes, so the scene's entries must not
    // be added to or removed while it is open.
    stColourEntry& entry = scene->ColourEntries()[selected];
    const uint32_t old = entry.currentColour;
    QColorDialog chooser(QColor(int(old & 0xFF), int((old >> 8) & 0xFF), int((old >> 16) & 0xFF)),
                         nullptr);
    // Its palette holds every colour, magenta among them.
    chooser.setProperty("showsAnyColour", true);
    if (chooser.exec() != QDialog::Accepted) return;
    const QColor chosen = chooser.selectedColor();
    if (!chosen.isValid()) return;
    // Packs the colour as ShowSelectedColour unpacks it and drops the alpha: red 255, green 128,
    // blue 0 becomes 0x000080FF.
    entry.currentColour =
        uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16);
    ShowSelectedColour();
    Apply();
}

// Resets only the selected entry.
void CColorSettingsDialog::DefaultColour() {
    cBase3DScene* scene = Scene();
    const int selected = colourList_->currentRow();
    if (!scene || selected < 0 || size_t(selected) >= scene->ColourEntries().size()) return;
    stColourEntry& entry = scene->ColourEntries()[selected];
    entry.currentColour = entry.defaultColour;
    ShowSelectedColour();
    Apply();
}

// Needs a selected row although it resets all entries; an empty list has none and ends here. Apply
// runs once after the loop, so the colours are stored and the view redrawn once, not per entry.
void CColorSettingsDialog::AllToDefaults() {
    cBase3DScene* scene = Scene();
    if (!scene || colourList_->currentRow() < 0) return;
    std::vector<stColourEntry>& entries = scene->ColourEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].currentColour = entries[i].defaultColour;
        colourList_->SetItemColor(int(i), entries[i].currentColour);
    }
    ShowSelectedColour();
    colourList_->viewport()->update();
    Apply();
}

// Expects the entries to hold their new values already. The scene must load them before the
// redraw, or the view would still draw the old colours.
void CColorSettingsDialog::Apply() {
    cBase3DScene* scene = Scene();
    if (!scene) return;
    scene->LoadSceneColors();
    view_->WriteColours();
    view_->Redraw(0);
}

// Looks the profile up by the text shown, so profile names must enter the list unshortened, unlike
// the language names. The change reaches the view here, while the stored name is written in
// accept.
void CColorSettingsDialog::ProfileChanged() {
    if (profileList_->currentIndex() < 0) return;
    const std::wstring name = profileList_->currentText().toStdWString();
    const int index = view_->ProfileIndexByName(name);
    if (index >= 0) {
        std::wstring rotate, pan, zoom;
        view_->GetProfiles()[index]->GetButtonTexts(rotate, pan, zoom);
        rotationText_->setText(QString::fromStdWString(rotate));
        panText_->setText(QString::fromStdWString(pan));
        zoomText_->setText(QString::fromStdWString(zoom));
    }
    view_->SetActiveProfile(name);
}

// Applies what is left to the view and writes the choices to the settings. Without a scene there
// are no settings, and the choices then act on the view alone.
void CColorSettingsDialog::accept() {
    // Wheel zooms are immediate from now on; the stored AnimateZooming stays as it is.
    view_->SetAnimatedZooming(false);
    const bool reversed = reverseWheel_->isChecked();
    view_->SetReverseWheelZooming(reversed);
    cBase3DScene* scene = Scene();
    stRegistryKey* settings = scene ? scene->Settings() : nullptr;
    if (settings) RegWriteInt(*settings, kNavigationKey, L"ReverseWheelZooming", reversed ? 1 : 0);
    if (profileList_->currentIndex() >= 0) {
        const std::wstring name = profileList_->currentText().toStdWString();
        view_->SetActiveProfile(name);
        if (settings) RegWriteString(*settings, kNavigationKey, L"ActiveProfile", name);
    }
    const int language = languageList_->currentIndex();
    // The key is found by index because the name shown may have been cut short. With no language
    // selected it is empty.
    const std::wstring key =
        language >= 0 && size_t(language) < languages_.size() ? languages_[language].key : L"";
    // An unchanged language is neither written nor announced. The message is modal and comes
    // before the base call, so the settings window closes only after it is dismissed.
    if (key != currentLanguage_) {
        if (settings) RegWriteString(*settings, kLanguageKey, L"Current", key);
        QMessageBox::information(
            view_, QStringLiteral("FacetraViewer"),
            QString::fromStdWString(
                Localize(L"You need to restart the software for changes to take effect.")),
            QMessageBox::Ok);
    }
    QDialog::accept();
}

// Takes the text once while it is built and does not keep the renderer, so later changes do not
// show. A null renderer leaves the text empty.
cRenderEngineInfoDlg::cRenderEngineInfoDlg(cBase3DRenderer* renderer, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Render engine"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    resize(600, 450);
    std::wstring info;
    if (renderer) renderer->GetEngineInfo(info);
    text_->setPlainText(QString::fromStdWString(info));
}

}  // namespace meshview
