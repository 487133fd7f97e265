/*
 * Builds Glyphrelief's dialog and moves its values between the controls and the stored options.
 * The constructor fills the fixed size and thickness lists; the font list stays empty until
 * readToolOptions fills it from the installed families and selects entries by their stored
 * indexes. validateToolInputs refuses a bad thickness or an empty text and marks the control, and
 * writeToolOptions collects the index and the text of each list choice. The three overrides are
 * steps of the base dialog, which holds the settings and shows the messages.
 */
#include "glyphrelief_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "myfunctions/colors.h"

namespace glyphrelief {
namespace {

// The lowest byte is red: 0x5151FF gives red 255, green 81 and blue 81.
const QColor kMarkColour = MyFunctions::WindowsColor(0x5151FF);

// Changes a copy of the control's palette and sets it back, so the other colour roles stay as they
// were.
void setBaseColour(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    control->setPalette(palette);
}

QStringList toQt(const std::vector<std::string>& list) {
    QStringList result;
    for (const std::string& s : list)
        result << QString::fromStdString(s);
    return result;
}

}  // namespace

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(glyphrelief::parameters(), arguments) {
    WinCol = MyFunctions::WindowsColor(0xF5F7F4);

    auto* mode = new QGroupBox(" Mode ", contentArea());
    auto* modeGrid = new QGridLayout(mode);
    const char* pictures[] = {":/glyphrelief/mode_add.png", ":/glyphrelief/mode_remove.png",
                              ":/glyphrelief/mode_single.png"};
    // The three buttons share the parent "mode", which is what makes them exclude each other.
    RB1 = new QRadioButton("Add", mode);
    RB2 = new QRadioButton("Remove", mode);
    RB3 = new QRadioButton("Single", mode);
    // Same order as the pictures: index 0 pairs mode_add.png with the button that gets the object
    // name RB1.
    QRadioButton* buttons[] = {RB1, RB2, RB3};
    for (int i = 0; i < 3; ++i) {
        auto* picture = new QLabel(mode);
        picture->setFixedSize(80, 65);
        picture->setScaledContents(true);  // stretched
        picture->setPixmap(QPixmap(pictures[i]));
        buttons[i]->setObjectName(QString("RB%1").arg(i + 1));
        modeGrid->addWidget(picture, 0, i, Qt::AlignCenter);
        modeGrid->addWidget(buttons[i], 1, i, Qt::AlignCenter);
    }
    RB1->setChecked(true);

    auto* font = new QGroupBox(" Font Properties ", contentArea());
    auto* fontGrid = new QGridLayout(font);
    CBFont = new QComboBox(font);
    CBFont->setObjectName("CBFont");
    CBSize = new QComboBox(font);
    CBSize->setObjectName("CBSize");
    // The stored size is a position in this list, so a new or moved entry changes what stored
    // values mean: 6 is "30" now.
    CBSize->addItems(toQt(kSizes));
    CBThickness = new QComboBox(font);
    CBThickness->setObjectName("CBThickness");
    CBThickness->setEditable(true);  // any text can be typed
    // Without this, Return would add the typed text to the list and so give a hand-typed thickness
    // an index.
    CBThickness->setInsertPolicy(QComboBox::NoInsert);
    CBThickness->setCompleter(nullptr);  // a typed "0" stays "0", not the entry "0.01"
    CBThickness->addItems(toQt(kThicknesses));
    CBBold = new QCheckBox("Bold", font);
    CBBold->setObjectName("CBBold");
    CBItalic = new QCheckBox("Italic", font);
    CBItalic->setObjectName("CBItalic");
    auto* style = new QHBoxLayout;
    style->addWidget(CBBold);
    style->addWidget(CBItalic);
    const char* labels[] = {"Name", "Size", "Thickness", "Style"};
    for (int i = 0; i < 4; ++i)
        fontGrid->addWidget(new QLabel(labels[i], font), 0, i);
    fontGrid->addWidget(CBFont, 1, 0);
    fontGrid->addWidget(CBSize, 1, 1);
    fontGrid->addWidget(CBThickness, 1, 2);
    fontGrid->addLayout(style, 1, 3);
    fontGrid->setColumnStretch(0, 1);

    auto* text = new QGroupBox(" Text ", contentArea());
    Edit1 = new QLineEdit(text);
    Edit1->setObjectName("Edit1");
    // The limit also holds for text set by the program: a longer stored text is cut when it is
    // shown.
    Edit1->setMaxLength(kMaxTextLength);
    Edit1->setMinimumHeight(34);  // a tall edit box
    QFont big = Edit1->font();
    big.setPixelSize(20);
    Edit1->setFont(big);
    CBMatchFontSize =
        new QCheckBox("Match font size (use this option if text appears to large)", text);
    CBMatchFontSize->setObjectName("CBMatchFontSize");
    auto* textBox = new QVBoxLayout(text);
    textBox->addWidget(Edit1);
    textBox->addWidget(CBMatchFontSize);

    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mode);
    layout->addWidget(font);
    layout->addWidget(text);
    setDesignedClientSize(432, 333);

    // Connected after the list is filled, so the constructor's own entries do not trigger it.
    // Later both typing and readToolOptions do.
    connect(CBThickness, &QComboBox::editTextChanged, this, [this] { CBThicknessChange(); });
}

void OptionFormTB::CBThicknessChange() {
    setBaseColour(CBThickness, WinCol);
}

void OptionFormTB::readToolOptions() {
    const Options o = glyphrelief::readOptions(settings().toolKey());
    // Qt does not let the checked button of such a group be unchecked directly. With only "single"
    // stored as true, RB1 stays on until the third call sets RB3. If several are stored as true
    // the last one wins; if none is, the checked button stays.
    RB1->setChecked(o.add);
    RB2->setChecked(o.remove);
    RB3->setChecked(o.single);
    std::vector<std::string> installed;
    for (const QString& family : QFontDatabase::families())
        installed.push_back(family.toStdString());
    // Cleared first, so that reading again does not append the families a second time.
    CBFont->clear();
    CBFont->addItems(toQt(fontChoices(installed)));
    // An index outside a list selects nothing.
    CBFont->setCurrentIndex(o.font < CBFont->count() ? o.font : -1);
    CBSize->setCurrentIndex(o.size < CBSize->count() ? o.size : -1);
    CBThickness->setCurrentIndex(o.thickness < CBThickness->count() ? o.thickness : -1);
    // A thickness typed by hand is stored with index -1, so at the next start the box is empty and
    // must be filled before validation passes.
    if (CBThickness->currentIndex() < 0) CBThickness->setEditText("");
    CBBold->setChecked(o.bold);
    CBItalic->setChecked(o.italic);
    Edit1->setText(QString::fromStdString(o.text));
    CBMatchFontSize->setChecked(o.matchFontSize);
}

// Stops at the first refusal, thickness before text, so the user gets one message at a time.
// Blanks count as text, since only the length is tested.
bool OptionFormTB::validateToolInputs() {
    if (!thicknessAccepted(CBThickness->currentText().toStdString())) {
        showMessage(kBadThickness, "Error!", MessageKind::Error);
        // The mark goes away at the next change of the text, through CBThicknessChange.
        setBaseColour(CBThickness, kMarkColour);
        return false;
    }
    if (Edit1->text().isEmpty()) {
        showMessage(kNoText, "Error!", MessageKind::Error);
        setBaseColour(Edit1, kMarkColour);
        return false;
    }
    return true;
}

void OptionFormTB::writeToolOptions() {
    Options o;
    o.add = RB1->isChecked();
    o.remove = RB2->isChecked();
    o.single = RB3->isChecked();
    o.font = CBFont->currentIndex();
    o.fontName = CBFont->currentText().toStdString();
    o.size = CBSize->currentIndex();
    o.sizeText = CBSize->currentText().toStdString();
    // The selected entry's index; a thickness typed by hand selects none.
    const int selected = CBThickness->currentIndex();
    o.thicknessText = CBThickness->currentText().toStdString();
    // Typing can leave the earlier entry selected, so the index counts only if its text still
    // matches. With "10" selected (index 4) and "12" typed over it, the texts differ and -1 is
    // stored.
    o.thickness = selected >= 0 && CBThickness->itemText(selected) == CBThickness->currentText()
                      ? selected
                      : -1;
    o.bold = CBBold->isChecked();
    o.italic = CBItalic->isChecked();
    o.text = Edit1->text().toStdString();
    o.matchFontSize = CBMatchFontSize->isChecked();
    glyphrelief::writeOptions(settings().toolKey(), o);
}

}  // namespace glyphrelief
