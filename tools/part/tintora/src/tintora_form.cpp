/*
 * Runs the picker's main window, where a pick in a colour field updates the selected colour, its
 * preview and the stored values at once, while the palette book supplies and stores the custom
 * fields. Activations are queued and end in one routine that reloads the palette and hands the
 * macro to CATIA. A guard object counts the picker's own open dialogs and messages; while the
 * count is above zero, activation and closing both wait. When the last guard ends, it catches up
 * on the close or queues an activation. A timer polls the stored abort flag and closes the window
 * once it is set.
 */
#include "tintora_form.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <filesystem>

#include "myfunctions/colors.h"
#include "myfunctions/controls.h"
#include "myfunctions/settings.h"
#include "platform/process.h"

namespace tintora {

namespace fs = std::filesystem;
using MyFunctions::mbNo;
using MyFunctions::mbOK;
using MyFunctions::mbYes;
using MyFunctions::mrYes;
using MyFunctions::mtConfirmation;
using MyFunctions::mtError;
using MyFunctions::mtInformation;
using MyFunctions::mtWarning;

namespace {

constexpr int kFieldWidth = 45;
constexpr int kFieldHeight = 18;
constexpr int kFieldStep = 44;  // neighbouring fields share their border line
// Rows overlap by one pixel too, as fields are 18 high. The fifth custom row starts at 40 + 4 * 17
// = 108 and so still fits the 134 high group.
constexpr int kRowStep = 17;
constexpr int kCustomFields = 40;
// Panels 1 to 16 hold the basic colours. Custom field 1 is Panel17 at index 16 of panels_, and
// custom field 40 is Panel56 at index 55.
constexpr int kFirstCustom = 17;

const QColor kMenuColour(253, 244, 227);

QIcon colourPicture() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QColor quarters[] = {Qt::red, Qt::yellow, Qt::green, Qt::blue};
    // The index splits into column i % 2 and row i / 2, so red and yellow form the upper half,
    // green and blue the lower.
    for (int i = 0; i < 4; ++i)
        painter.fillRect((i % 2) * 8, (i / 2) * 8, 8, 8, quarters[i]);
    painter.setPen(Qt::black);
    // A one pixel pen draws the outline one pixel wider and higher than the given size, so 15
    // frames the full 16 pixels.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(picture);
}

}  // namespace

std::string deleteQuestion(const std::string& paletteName) {
    return "Are you sure to delete  \"" + paletteName + "\" ?";
}

// Guards nest. A handler that holds one and then shows a message raises the count to 2; the
// message's close brings it back to 1, and only the handler's own end reaches 0 and starts the
// follow-up work.
OptionFormTB::OwnDialog::OwnDialog(OptionFormTB& form) : form_(form) {
    // Of the program's windows only the frontmost stays on top.
    if (form_.ownDialogs_++ == 0) MyFunctions::SetStayOnTop(&form_, false);
}

OptionFormTB::OwnDialog::~OwnDialog() {
    // The count goes down before anything else is tested, so it stays right even when the form has
    // closed in the meantime.
    if (--form_.ownDialogs_ > 0 || !form_.stillOpen()) return;
    MyFunctions::SetStayOnTop(&form_, true);
    OptionFormTB* form = &form_;
    if (form_.closeRequested_) {
        // The close waits for the event loop because the handler that held this guard may still be
        // returning. The form's pointer is copied, as the guard itself is gone by then.
        QTimer::singleShot(0, form, [form] { form->close(); });
        return;
    }
    // A message of the activation steps themselves: its close starts them no second time.
    if (form_.activating_) return;
    // Closing one of the picker's own windows makes the picker the active window again, and
    // that activation runs now that the result is in. The platform's report of it (where there
    // is one) is the same activation.
    form_.windowActive_ = true;
    // The active mark has to be set before this call: event() then takes the resulting activation
    // report as known and does not schedule a second one.
    form_.activateWindow();
    form_.queueActivation();
}

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(tintora::parameters(), arguments) {
    customerId_ = MyFunctions::ReadRegString(tooldialog::kProductRoot, "CustomerID", "");
    buildControls();
    FormCustomColor_ = new FormCustomColor(this);
    FormEdit_ = new FormEdit(this);
    // The book is asked at the moment of the check, so palettes added or renamed since the form
    // was built are taken into account.
    FormEdit_->nameTaken = [this](const std::string& name) { return book_.nameTaken(name); };
    // The timer is only set up here. FormActivate starts it after clearing the abort flag, because
    // closeEvent leaves that flag true and an earlier tick could close the new window at once.
    Timer1.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // Whether the picker became active from a window of its own (a dialog or message that
    // closed) or from another program: the state before the focus change that activated it.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // The old focus state has to be read before the next line overwrites it. Coming from
        // another program, the focus was on no window of this one, so fromOwnWindow_ becomes
        // false; a direct change from a dialog makes it true.
        if (window && window == windowHandle()) fromOwnWindow_ = programHadFocus_;
        programHadFocus_ = window != nullptr;
    });
}

// Every widget made here has a parent, so Qt deletes it with the form and the member pointers own
// nothing. Signals are connected to the same handlers that other code calls directly.
void OptionFormTB::buildControls() {
    applyButton()->hide();  // every pick counts at once: there is nothing to apply
    // The base dialog makes this button. It is looked up by object name, so that name must stay
    // the same in the base.
    CancelBtn = findChild<QPushButton*>("CancelBtn");
    CancelBtn->setText("Exit");

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    MainMenu->setStyleSheet(QString("QMenuBar { background-color: %1; }").arg(kMenuColour.name()));
    QMenu* extras = MainMenu->addMenu("Extras");
    Loadcolorpalette1 = extras->addAction("Import Color Palette...");
    Savecolorpalette1 = extras->addAction("Export Color Palette...");
    layout()->setMenuBar(MainMenu);
    connect(Loadcolorpalette1, &QAction::triggered, this, [this] { Loadcolorpalette1Click(); });
    connect(Savecolorpalette1, &QAction::triggered, this, [this] { Savecolorpalette1Click(); });

    QWidget* area = contentArea();
    area->setFixedSize(367, 279);

    PanelColor = new ColorField("PanelColor", area);
    PanelColor->setGeometry(0, 5, 121, 52);
    LabelColor = new QLabel(area);
    LabelColor->setObjectName("LabelColor");
    LabelColor->hide();

    BodyOnly = new QRadioButton("Colorize Body only (CATPart)", area);
    BodyOnly->setObjectName("BodyOnly");
    BodyOnly->setGeometry(136, 4, 231, 17);
    BRepOnly = new QRadioButton("Colorize selected surface only ( CATPart)", area);
    BRepOnly->setObjectName("BRepOnly");
    // As wide as its caption needs in the desktop's font, the area growing with it.
    BRepOnly->setGeometry(136, 22, std::max(231, BRepOnly->sizeHint().width()), 17);
    // The right edge of a QRect is x + width - 1, hence the added 1. At the least width this gives
    // 136 + 231 = 367, the designed width; a caption that needs 260 widens the area to 396.
    area->setFixedWidth(std::max(area->width(), BRepOnly->geometry().right() + 1));
    InstanceOnly = new QCheckBox("Colorize instance    ( CATProduct)", area);
    InstanceOnly->setObjectName("InstanceOnly");
    InstanceOnly->setGeometry(136, 40, 231, 17);
    // The clicked signal comes from the user and not from setChecked, so filling in the stored
    // options does not write them back. Both buttons share one handler because their two states
    // are stored together.
    connect(BodyOnly, &QRadioButton::clicked, this, [this] { BodyOnlyClick(); });
    connect(BRepOnly, &QRadioButton::clicked, this, [this] { BodyOnlyClick(); });
    connect(InstanceOnly, &QCheckBox::clicked, this, [this] { InstanceOnlyClick(); });

    auto* basic = new QGroupBox(" Basic Colors ", area);
    basic->setGeometry(0, 60, 367, 56);
    for (int i = 0; i < 16; ++i) {
        auto* field = new ColorField(QString("Panel%1").arg(i + 1), basic);
        // Eight fields make a row. Index 9 lands in column 1 of row 1, at x = 8 + 44 = 52 and y =
        // 16 + 17 = 33.
        field->setGeometry(8 + kFieldStep * (i % 8), 16 + kRowStep * (i / 8), kFieldWidth,
                           kFieldHeight);
        field->setColour(kBasicColours[size_t(i)]);
        // The pointer is captured by value, since the loop variable ends with each pass while the
        // callback lives on.
        field->onClick = [this, field] { Panel1Click(field); };
        panels_[size_t(i)] = field;
    }

    auto* custom =
        new QGroupBox(" Custom Colors    (doubleclick on a field to set it's color) ", area);
    custom->setGeometry(0, 119, 367, 134);
    CBPalette = new QComboBox(custom);
    CBPalette->setObjectName("CBPalette");
    CBPalette->setGeometry(8, 15, 170, 21);
    NewPaletteBtn = placedButton("New Palette", "NewPaletteBtn", custom, {182, 14, 72, 23});
    DeleteBtn = placedButton("Delete", "DeleteBtn", custom, {256, 14, 50, 23});
    RenameBtn = placedButton("Rename", "RenameBtn", custom, {308, 14, 51, 23});
    // The activated signal reports a choice by the user only. Refilling the list in
    // showPaletteList therefore does not load a palette a second time.
    connect(CBPalette, &QComboBox::activated, this, [this](int index) { CBPaletteChange(index); });
    connect(NewPaletteBtn, &QPushButton::clicked, this, [this] { NewPaletteBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(RenameBtn, &QPushButton::clicked, this, [this] { RenameBtnClick(); });

    PopupMenu = new QMenu(this);
    Setcolor1 = PopupMenu->addAction("Set color...");
    Resetthisfield1 = PopupMenu->addAction("Reset this color panel");
    Resetallfields1 = PopupMenu->addAction("Reset all color panels");
    connect(Setcolor1, &QAction::triggered, this, [this] { Panel17DblClick(); });
    connect(Resetthisfield1, &QAction::triggered, this, [this] { Resetthisfield1Click(); });
    connect(Resetallfields1, &QAction::triggered, this, [this] { Resetallfields1Click(); });
    for (int i = 0; i < kCustomFields; ++i) {
        auto* field = new ColorField(QString("Panel%1").arg(kFirstCustom + i), custom);
        field->setGeometry(8 + kFieldStep * (i % 8), 40 + kRowStep * (i / 8), kFieldWidth,
                           kFieldHeight);
        field->onClick = [this, field] { Panel1Click(field); };
        field->onPress = [this, field] { Panel17MouseDown(field); };
        // Panel17DblClick takes no field and works on Panel, so the field is reported to
        // Panel17MouseDown first.
        field->onDoubleClick = [this, field] {
            Panel17MouseDown(field);
            Panel17DblClick();
        };
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        // The request gives its position within the field, while a popup menu needs screen
        // coordinates.
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field](const QPoint& at) { PopupMenu->popup(field->mapToGlobal(at)); });
        panels_[size_t(kFirstCustom - 1 + i)] = field;
    }

    SpeedButton1 = placedButton("Clear Color", "SpeedButton1", area, {0, 256, 80, 23});
    SpeedButton2 = placedButton(QString(), "SpeedButton2", area, {84, 256, 25, 23});
    SpeedButton2->setIcon(colourPicture());
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });

    // The designed height of 356 leaves out the menu bar, whose height depends on the desktop's
    // font and style.
    setDesignedClientSize(383, 356 + MainMenu->sizeHint().height());
}

// FormShow: the values as stored, the palette list, the selected colour and the options.
void OptionFormTB::readToolOptions() {
    const std::string toolKey = settings().toolKey();
    book_.setPlaces(PalettePlaces::fromProductRoot(customerId_));
    book_.build(readPaletteIndex(toolKey));
    showPaletteList();

    selected_ = readSelectedColour(toolKey);
    showSelected();

    const Options o = tintora::readOptions(toolKey);
    // Qt does not let a checked radio button be cleared while it is auto-exclusive. The property
    // is therefore switched off for both buttons, and switched on again afterwards so that the
    // next click picks exactly one.
    if (!o.bodyOnly && !o.brepOnly) {
        // Neither is chosen: both stay clear, as stored.
        BodyOnly->setAutoExclusive(false);
        BRepOnly->setAutoExclusive(false);
        BodyOnly->setChecked(false);
        BRepOnly->setChecked(false);
        BodyOnly->setAutoExclusive(true);
        BRepOnly->setAutoExclusive(true);
    } else {
        BodyOnly->setChecked(o.bodyOnly);
        BRepOnly->setChecked(o.brepOnly);
    }
    InstanceOnly->setEnabled(o.product);
    InstanceOnly->setChecked(o.instOnly);
    // This matches InstanceOnlyClick: colouring an instance locks the two part options, yet they
    // keep their checked state for later.
    BodyOnly->setEnabled(!o.instOnly);
    BRepOnly->setEnabled(!o.instOnly);
}

void OptionFormTB::showEvent(QShowEvent* event) {
    // The state is read before the base handles the event, because the question is whether the
    // form had been shown before. Later showings leave the focus and the activation alone.
    const bool first = state() == tooldialog::DialogState::Created;
    ToolDialog::showEvent(event);
    if (!first) return;
    CancelBtn->setFocus();
    // The first activation, also where the platform reports none; its report is the same one.
    windowActive_ = true;
    queueActivation();
}

bool OptionFormTB::event(QEvent* event) {
    const bool result = ToolDialog::event(event);
    if (event->type() == QEvent::WindowActivate) {
        // Repeated activation reports count once until a deactivation clears the mark.
        if (!windowActive_) {
            windowActive_ = true;
            // Decided once the focus change that activated the picker has been followed.
            QTimer::singleShot(0, this, [this] { activatedWindow(); });
        }
    } else if (event->type() == QEvent::WindowDeactivate) {
        windowActive_ = false;
    }
    return result;
}

void OptionFormTB::activatedWindow() {
    // While one of the picker's own dialogs is open the activation waits for its result; the
    // dialog's close runs it.
    if (!stillOpen() || ownDialogs_ > 0 || activating_) return;
    // Coming back from another program counts; from one of the picker's own windows (a menu or
    // a list that dropped down) it does not.
    if (!fromOwnWindow_) queueActivation();
}

// Requests that arrive before the event loop turns fall together into one activation. FormActivate
// clears the mark, so a timer call left over from an activation that was pulled forward finds
// nothing to do.
void OptionFormTB::queueActivation() {
    if (activationQueued_) return;
    activationQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (activationQueued_) FormActivate();  // unless it ran already
    });
}

// Pulls a waiting activation forward, so that its palette reload cannot wipe what the caller is
// about to show. Call it with no own dialog open: FormActivate would otherwise drop the request
// and return.
void OptionFormTB::runQueuedActivation() {
    if (activationQueued_ && stillOpen()) FormActivate();
}

// At every activation: the stored place, the abort flag false, the palette loaded anew and the
// macro handed to CATIA again.
void OptionFormTB::FormActivate() {
    // The mark is cleared even when the activation is then turned away. Nothing is lost, as the
    // last guard queues a new one when its dialog closes.
    activationQueued_ = false;
    if (!stillOpen() || closeRequested_) return;
    if (ownDialogs_ > 0) return;  // runs when the dialog's result is in
    // Loading the palette below can show a message. Without this mark the message's guard would
    // queue another activation, which could show the same message again, without end.
    activating_ = true;
    ++activations_;
    place();
    MyFunctions::WriteRegBool(tooldialog::kProductRoot, kAbortFlag, false);
    DoColorFileClick();
    // A message shown during loading runs its own event loop, so the form's state is asked again
    // before the macro is handed over.
    if (stillOpen())
        handMacroToCatia(book_.places().toolsFolder,
                         platform::process::ownProgramPath().filename().string(),
                         settings().regKey());
    activating_ = false;
    // Started only now, after the abort flag was set to false above; later activations find the
    // timer running and leave its rhythm alone.
    if (!Timer1.isActive() && stillOpen()) Timer1.start();
}

void OptionFormTB::Timer1Timer() {
    // The first check comes after 250 ms, the following ones every 500 ms.
    Timer1.setInterval(500);
    // A flag that is not stored reads as false and keeps the picker open.
    if (!MyFunctions::ReadRegBool(tooldialog::kProductRoot, kAbortFlag, false)) return;
    // A dialog of the picker's own finishes first, so that what the user set there is kept.
    if (ownDialogs_ > 0) {
        closeRequested_ = true;
        return;
    }
    close();
}

void OptionFormTB::closeEvent(QCloseEvent* event) {
    // The close is refused for now but remembered, and the last guard's destructor repeats it once
    // the handler has its result.
    if (ownDialogs_ > 0) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    if (!closed_ &&
        (state() == tooldialog::DialogState::Shown || state() == tooldialog::DialogState::Open)) {
        // Set before anything is stored, so that a second close event skips this block and
        // stillOpen() already answers false.
        closed_ = true;
        Timer1.stop();
        selected_.rgbText = LabelColor->text().toStdString();
        writeAtClose(settings().toolKey(), CBPalette->currentIndex(), selected_);
        // The flag is raised after the selection was written, so whoever reacts to it finds the
        // final values in place.
        MyFunctions::WriteRegBool(tooldialog::kProductRoot, kAbortFlag, true);
    }
    // The base stores the place and wakes the macro with the Escape keys.
    ToolDialog::closeEvent(event);
}

// Handlers ask this after each dialog or message, because those run an event loop in which the
// form's state can change.
bool OptionFormTB::stillOpen() const {
    return !closed_ && state() == tooldialog::DialogState::Open;
}

MyFunctions::ModalResult OptionFormTB::message(const QString& text, const QString& caption,
                                               MyFunctions::TMsgDlgType type,
                                               MyFunctions::TMsgDlgButtons buttons,
                                               MyFunctions::TMsgDlgButtons defaultButton) {
    // The guard ends on return. If it was the outermost one, an activation is already queued when
    // the caller gets the answer, but it has not run yet; the handlers that change fields after a
    // question rely on that order.
    OwnDialog own(*this);
    return MyFunctions::ShowMessageAtCursor(text, caption, type, buttons, 0, defaultButton);
}

// Call this right after the failed book operation, before another one can change the error text it
// appends.
void OptionFormTB::reportFailure(const QString& what) {
    message(what + "\n" + QString::fromStdString(book_.error()), "Tintora", mtError);
}

// Only shows the selection and stores nothing. After a colour change the RGB text shown here is
// still the old one until DoRegistryClick works out the new one.
void OptionFormTB::showSelected() {
    PanelColor->setColour(selected_.colour);
    PanelColor->setFontColour(contrastFontColour(selected_.colour));
    PanelColor->setText(QString::fromStdString(selected_.caption));
    LabelColor->setText(QString::fromStdString(selected_.rgbText));
}

void OptionFormTB::showPaletteList() {
    CBPalette->clear();
    // Entries are added in the book's order, so a row of the list and an index in the book mean
    // the same palette; CBPaletteChange and closeEvent depend on this.
    for (const std::string& entry : book_.entries())
        CBPalette->addItem(QString::fromStdString(entry));
    CBPalette->setCurrentIndex(book_.selected());
}

void OptionFormTB::setPaletteButtons() {
    RenameBtn->setEnabled(book_.editable());
    DeleteBtn->setEnabled(book_.editable());
}

void OptionFormTB::Panel1Click(ColorField* field) {
    selected_.colour = field->colour();
    selected_.caption = field->text().toStdString();
    PanelColor->setColour(field->colour());
    // The font colour is taken from the clicked field, so the preview looks just like it;
    // showSelected would work out a contrast colour instead.
    PanelColor->setFontColour(field->fontColour());
    PanelColor->setText(field->text());
    DoRegistryClick();
}

// Stores a pick at once. The selected colour must be set before the call, as the RGB text is
// derived from it. The label keeps a copy of that text, and closeEvent reads it back from there.
void OptionFormTB::DoRegistryClick() {
    selected_.rgbText = rgbText(selected_.colour, systemColour);
    LabelColor->setText(QString::fromStdString(selected_.rgbText));
    writePick(settings().toolKey(), selected_.rgbText, selected_.colour);
}

void OptionFormTB::SpeedButton1Click() {
    selected_.colour = kClearColour;
    selected_.caption = kClearCaption;
    showSelected();
    DoRegistryClick();
}

void OptionFormTB::SpeedButton2Click() {
    OwnDialog own(*this);
    const QColor chosen = chooseColour(drawnColour(selected_.colour), this);
    // An invalid colour leaves the selection untouched. With a valid one the caption stays as it
    // was and only the colour changes.
    if (!stillOpen() || !chosen.isValid()) return;
    selected_.colour = MyFunctions::WindowsColorNumber(chosen);
    showSelected();
    DoRegistryClick();
}

void OptionFormTB::BodyOnlyClick() {
    writeBodyOptions(settings().toolKey(), BRepOnly->isChecked(), BodyOnly->isChecked());
}

void OptionFormTB::InstanceOnlyClick() {
    const bool instance = InstanceOnly->isChecked();
    BodyOnly->setEnabled(!instance);
    BRepOnly->setEnabled(!instance);
    writeInstOnly(settings().toolKey(), instance);
}

void OptionFormTB::CBPaletteChange(int index) {
    // The book has to know the new index first, since the load that follows takes whatever palette
    // the book has selected.
    book_.select(index);
    DoColorFileClick();
}

// Loads the selected palette and brings the window in line with the result. Without a palette name
// everything stays as it is. When the file is missing or unreadable, the list and buttons are
// refreshed before the message, so the window behind it already matches the book.
void OptionFormTB::DoColorFileClick() {
    book_.setPlaces(PalettePlaces::fromProductRoot(customerId_));
    switch (book_.loadSelected()) {
        case PaletteBook::Load::Loaded:
            DoColorsClick();
            setPaletteButtons();
            break;
        case PaletteBook::Load::NoName:
            break;
        case PaletteBook::Load::Missing:
            showPaletteList();
            setPaletteButtons();
            message(kPaletteMissing, "Tessa", mtInformation);
            break;
        case PaletteBook::Load::Unreadable:
            showPaletteList();
            setPaletteButtons();
            reportFailure("The color palette could not be read.");
            break;
    }
}

void OptionFormTB::DoColorsClick() {
    // Here panel() takes the panel number, not the index: n = 1 shows in Panel17. A palette with
    // only 30 lines leaves fields 31 to 40 white and without text, as fieldOfLine supplies blank
    // fields.
    for (int n = 1; n <= kCustomFields; ++n)
        panel(kFirstCustom - 1 + n)->showField(fieldOfLine(book_.lines(), n));
}

void OptionFormTB::Panel17DblClick() {
    if (!Panel) return;
    if (CBPalette->currentText() == kShippedPalette) {
        message(kReadOnlyText, kReadOnlyTitle, mtInformation);
        return;
    }
    // The field is kept in a local pointer, so the edit reaches the field it was opened for even
    // if Panel changes while the dialog runs.
    ColorField* field = Panel;
    bool applied = false;
    {
        // The inner block ends the guard before the result is used; runQueuedActivation below has
        // an effect only when no own dialog is counted any more.
        OwnDialog own(*this);
        FormCustomColor_->preset(*field);
        // The move comes after the preset, which can enlarge the dialog; the centre is worked out
        // from its final size.
        FormCustomColor_->move(frameGeometry().center() - FormCustomColor_->rect().center());
        applied = FormCustomColor_->exec() == QDialog::Accepted;
    }
    if (!stillOpen() || !applied) return;
    // A palette that is not the user's keeps the edit on screen only, until it is loaded again:
    // the activation that the dialog's close brings loads it first.
    if (!book_.editable()) runQueuedActivation();

    const ColorField* preview = FormCustomColor_->Preview;
    field->setColour(preview->colour());
    field->setFontColour(contrastFontColour(preview->colour()));
    field->setText(preview->text());
    field->setHint(preview->hint(), preview->hintShown());
    selected_.colour = preview->colour();
    PanelColor->setColour(selected_.colour);
    PanelColor->setFontColour(contrastFontColour(selected_.colour));
    DoRegistryClick();

    const auto at = std::find(panels_.begin(), panels_.end(), field);
    // Turns the index in panels_ into the palette line. Panel20 sits at index 19 and gives 19 + 1
    // - 16 = 4.
    const int line = int(at - panels_.begin()) + 1 - (kFirstCustom - 1);
    // Only a failed write is reported. Other outcomes pass silently, and the edit then stays on
    // screen until the next load.
    if (book_.setField(line, field->field()) == PaletteBook::Outcome::Failed)
        reportFailure("The color palette could not be written.");
}

void OptionFormTB::Resetthisfield1Click() {
    if (Panel) Panel->reset();
}

void OptionFormTB::Resetallfields1Click() {
    if (message(kResetAllQuestion, kMessageTitle, mtConfirmation, mbYes | mbNo) != mrYes) return;
    // The reset is not stored and shows until the palette is loaded again: the activation that
    // the question's close brings loads it first.
    runQueuedActivation();
    for (int n = kFirstCustom; n < kFirstCustom + kCustomFields; ++n)
        panel(n)->reset();
}

// The guard covers the whole handler, so a warning shown inside it does not start an activation
// before the book and the window agree again.
void OptionFormTB::NewPaletteBtnClick() {
    OwnDialog own(*this);
    FormEdit_->move(frameGeometry().center() - FormEdit_->rect().center());
    if (!FormEdit_->ask(" New Color Palette", "New Color Palette") || !stillOpen()) return;
    switch (book_.newPalette(FormEdit_->name())) {
        case PaletteBook::Outcome::Done:
            // A new palette changes the list, the fields and whether it may be edited, so all
            // three are refreshed; a rename needs only the list.
            showPaletteList();
            DoColorsClick();
            setPaletteButtons();
            break;
        case PaletteBook::Outcome::NameExists:
            message(kNameExists, kMessageTitle, mtWarning);
            break;
        default:
            reportFailure("The color palette could not be written.");
            break;
    }
}

void OptionFormTB::RenameBtnClick() {
    OwnDialog own(*this);
    // Taken before the rename, because the messages below still name the palette as it was.
    const std::string old = book_.selectedName();
    FormEdit_->move(frameGeometry().center() - FormEdit_->rect().center());
    if (!FormEdit_->ask(" Rename", QString::fromStdString(old)) || !stillOpen()) return;
    const std::string name = FormEdit_->name();
    switch (book_.rename(name)) {
        case PaletteBook::Outcome::Done:
            showPaletteList();
            break;
        case PaletteBook::Outcome::Vanished:
            message(QString::fromStdString("The file of the color palette \"" + old +
                                           "\" no longer exists; it cannot be renamed."),
                    kMessageTitle, mtWarning);
            break;
        case PaletteBook::Outcome::NameExists:
            message(QString::fromStdString("A file \"" + name + kPaletteExtension +
                                           "\" already exists; the color palette keeps its "
                                           "name \"" +
                                           old + "\"."),
                    kMessageTitle, mtWarning);
            break;
        case PaletteBook::Outcome::Failed:
            reportFailure(QString::fromStdString("The color palette \"" + old +
                                                 "\" could not be renamed; it keeps its name."));
            break;
        default:
            break;
    }
}

void OptionFormTB::DeleteBtnClick() {
    OwnDialog own(*this);
    // No is the default button, so pressing Enter by reflex deletes nothing.
    if (message(QString::fromStdString(deleteQuestion(book_.selectedName())), kMessageTitle,
                mtConfirmation, mbYes | mbNo, mbNo) != mrYes ||
        !stillOpen())
        return;
    switch (book_.deleteSelected()) {
        case PaletteBook::Outcome::Done:
            showPaletteList();
            break;
        case PaletteBook::Outcome::LastPalette:
            message(kLastPalette, kMessageTitle, mtWarning);
            break;
        case PaletteBook::Outcome::Failed:
            reportFailure("The color palette could not be deleted.");
            break;
        default:
            break;
    }
    // The selected palette is loaded after every outcome, also after a failed delete, so fields
    // and buttons follow what the book now has selected.
    if (stillOpen()) DoColorFileClick();
}

void OptionFormTB::Loadcolorpalette1Click() {
    OwnDialog own(*this);
    QFileDialog dialog(this, "Import Color Palette",
                       QString::fromStdString(book_.places().userFolder.string()),
                       "Color Palette (*.cpt)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || !stillOpen() || dialog.selectedFiles().isEmpty())
        return;
    const fs::path file = dialog.selectedFiles().first().toStdString();
    PaletteLines lines;
    std::string error;
    // The lines are read into a local list and the book is not touched yet. The reason for a
    // failure is therefore in the local error text, not in the book's, and reportFailure would not
    // show it.
    if (!readPaletteFile(file, lines, &error)) {
        message(QString::fromStdString("The color palette could not be read.\n" + error), "Tintora",
                mtError);
        return;
    }
    // The fields show the palette while it is named.
    for (int n = 1; n <= kCustomFields; ++n)
        panel(kFirstCustom - 1 + n)->showField(fieldOfLine(lines, n));
    FormEdit_->move(frameGeometry().center() - FormEdit_->rect().center());
    // The file name without its extension is the suggestion: "Blue.cpt" offers "Blue".
    const bool named = FormEdit_->ask(" Import Color Palette", file.stem().string().c_str());
    if (!stillOpen()) return;
    // Not named: nothing is stored, and the fields show the loaded palette again.
    const PaletteBook::Outcome outcome =
        named ? book_.importPalette(lines, FormEdit_->name()) : PaletteBook::Outcome::NotEditable;
    // The preview above replaced what the fields showed. Unless the import went through, they are
    // filled again from the book's lines, and this happens before a message appears.
    if (outcome != PaletteBook::Outcome::Done) DoColorsClick();
    switch (outcome) {
        case PaletteBook::Outcome::Done:
            showPaletteList();
            setPaletteButtons();
            break;
        case PaletteBook::Outcome::NameExists:
            message(kNameExists, kMessageTitle, mtWarning);
            break;
        case PaletteBook::Outcome::Failed:
            reportFailure("The color palette could not be written.");
            break;
        default:
            break;
    }
}

void OptionFormTB::Savecolorpalette1Click() {
    OwnDialog own(*this);
    QFileDialog dialog(this, "Export Color Palette",
                       QString::fromStdString(book_.places().userFolder.string()),
                       "Color Palette (*.cpt)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets ".cpt" from the dialog itself, so the dialog's own
    // question about replacing already concerns the right file.
    dialog.setDefaultSuffix("cpt");
    if (dialog.exec() != QDialog::Accepted || !stillOpen() || dialog.selectedFiles().isEmpty())
        return;
    const fs::path chosen = dialog.selectedFiles().first().toStdString();
    fs::path target = chosen;
    // With "Blue.txt" chosen, the target becomes "Blue.cpt", which the dialog never asked about.
    target.replace_extension(kPaletteExtension);
    // The dialog asked about the name chosen; the file written may be another one.
    std::error_code ec;
    // This form of exists() reports trouble through the error code and does not throw; a failed
    // check counts as no such file, and the export goes on without a question.
    if (target != chosen && fs::exists(target, ec) &&
        message(QString::fromStdString(target.string() +
                                       " already exists.\nDo you want to replace it?"),
                "Export Color Palette", mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (!stillOpen()) return;
    if (book_.exportTo(chosen) == PaletteBook::Outcome::Failed)
        reportFailure("The color palette could not be exported.");
}

}  // namespace tintora
