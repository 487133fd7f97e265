#include "tooldialog/tool_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <utility>

#include "logo.h"
#include "myfunctions/colors.h"
#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"
#include "platform/catia.h"
#include "platform/desktop.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "platform/window_class.h"
#include "tooldialog/macro_start.h"

namespace tooldialog {

// The tool's controls, in an area that lets the dialog be smaller than they are where the free part
// of the screen cannot hold them: they scroll, and the logo and the buttons below them stay on the
// screen. Up to its limit (none where there is room) it asks for all the room the controls need.
class ContentScroll : public QScrollArea {
public:
    explicit ContentScroll(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
    }
    void setLimit(const QSize& limit) {
        if (limit == limit_) return;
        limit_ = limit;
        updateGeometry();
    }
    QSize minimumSizeHint() const override { return needed(widget()->minimumSizeHint()); }
    QSize sizeHint() const override { return needed(widget()->sizeHint()); }

private:
    QSize needed(const QSize& hint) const {
        return hint.expandedTo(widget()->minimumSize()).boundedTo(limit_);
    }

    QSize limit_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

namespace {

std::vector<std::string> toStd(const QStringList& list) {
    std::vector<std::string> result;
    for (const QString& s : list)
        result.push_back(s.toStdString());
    return result;
}

// As the desktop layer finds the launcher: by its window class, in any letter case.
bool isLauncherWindow(const platform::desktop::WindowInfo& window) {
    return QString::fromStdString(window.className)
               .compare(QLatin1String(kLauncherWindowClass), Qt::CaseInsensitive) == 0;
}

ScreenRect toScreenRect(const platform::desktop::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

}  // namespace

QFont dialogFont() {
    QFont font("Tahoma");
    font.setPixelSize(11);
    return font;
}

QStringList toolArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

ToolDialog::ToolDialog(ToolParameters parameters, const QStringList& arguments, QWidget* parent)
    : QDialog(parent),
      parameters_(std::move(parameters)),
      settings_(toStd(arguments), parameters_),
      machine_(parameters_, *this) {
    setWindowTitle(QString::fromStdString(parameters_.displayTitle));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A control that needs a native window of its own must not make its siblings native: the
    // logo's transparent parts cannot show the form through a window of their own.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    platform::desktop::setFormClassName(this, QString::fromStdString(parameters_.formClass));
    MyFunctions::SetMainForm(this);
    followProgramFocus();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, MyFunctions::WindowsColor(0xDBDBDB));
    palette.setColor(QPalette::Base, MyFunctions::WindowsColor(0xF5F7F4));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(dialogFont());

    content_ = new QWidget(this);
    logo_ = new QLabel(this);
    logo_->setObjectName("Logo");
    logo_->setAttribute(Qt::WA_TranslucentBackground);
    logo_->setPixmap(logoPicture());

    apply_ = new QPushButton("Apply", this);
    apply_->setObjectName("ApplyBtn");
    apply_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("CancelBtn");
    runMacro_ = new QPushButton(this);  // never visible: the macro start as a click
    runMacro_->setObjectName("RunMacro");
    runMacro_->hide();
    connect(apply_, &QPushButton::clicked, this, [this] { machine_.applyClicked(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { machine_.cancelClicked(); });
    connect(runMacro_, &QPushButton::clicked, this, [this] { startMacro(); });

    auto* right = new QVBoxLayout;
    if (parameters_.instantStart) {
        instantStartGroup_ = new QGroupBox(this);
        instantStart_ = new QCheckBox(QString::fromStdString(parameters_.instantStartCaption));
        instantStart_->setObjectName("InstantStart");
        auto* box = new QVBoxLayout(instantStartGroup_);
        box->setContentsMargins(6, 2, 6, 2);
        box->addWidget(instantStart_);
        right->addWidget(instantStartGroup_);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel_);
    right->addLayout(buttons);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(logo_, 0, Qt::AlignBottom | Qt::AlignLeft);
    bottom->addStretch();
    bottom->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    scroll_ = new ContentScroll(this);
    scroll_->setWidget(content_);
    layout->addWidget(scroll_, 1);
    layout->addLayout(bottom);

    // Out of sight until the first activation places the dialog, so that a tool that starts its
    // macro at once is never seen.
    adjustSize();
    move(-width(), -height());
}

ToolDialog::~ToolDialog() = default;

void ToolDialog::setDesignedClientSize(int width, int height) {
    applyClientSize(sizeForTexts(width, height));
}

QSize ToolDialog::sizeForTexts(int width, int height) {
    scroll_->setLimit(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    return fittedToScreen(MyFunctions::SizeForTexts(this, QSize(width, height)));
}

QSize ToolDialog::fittedToScreen(const QSize& size) {
    // Tool dialogs stand on the primary monitor, in the part that panels leave free.
    const QMargins frame = platform::desktop::expectedFrame(this);
    const platform::desktop::Rect area = platform::desktop::formWorkArea();
    const QSize room(area.width - frame.left() - frame.right(),
                     area.height - frame.top() - frame.bottom());
    QSize fitted = size.boundedTo(room);
    if (room.isEmpty() || fitted == size) return size;
    // Controls that scroll up and down do so beside the scroll bar: the dialog is that much
    // wider where there is room.
    if (fitted.height() < size.height())
        fitted.setWidth(std::min(
            room.width(), size.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                              scroll_->verticalScrollBar())));
    // What the margins, the logo and the buttons take beside the controls.
    const QMargins margins = layout()->contentsMargins();
    const QLayoutItem* below = layout()->itemAt(1);
    const int belowHeight =
        std::max(0, layout()->spacing()) + (below ? below->minimumSize().height() : 0);
    scroll_->setLimit(QSize(fitted.width() - margins.left() - margins.right(),
                            fitted.height() - margins.top() - margins.bottom() - belowHeight)
                          .expandedTo(QSize(0, 0)));
    return fitted;
}

void ToolDialog::applyClientSize(const QSize& size) {
    if (parameters_.storedSize != StoredSize::None) {
        resize(size);
    } else {
        setFixedSize(size);
    }
    if (machine_.state() != DialogState::Open) {
        move(-size.width(), -size.height());
        return;
    }
    // Grown where it stands (a mode that shows more controls): it stays on the screen whole.
    const QPoint at = insideWorkArea(geometry());
    if (at != geometry().topLeft()) MyFunctions::PlaceForm(this, at);
}

QPoint ToolDialog::insideWorkArea(const QRect& client) const {
    // Moved as far as it has to, frame and title bar included, where it fits; a dialog larger
    // than the free part is left to the window rule, which shows its title bar.
    const QMargins frame = platform::desktop::expectedFrame(this);
    const QRect outer = client.marginsAdded(frame);
    const platform::desktop::Rect free =
        platform::desktop::formWorkAreaAt({outer.center().x(), outer.center().y()});
    const QRect area(free.left, free.top, free.width, free.height);
    if (area.isEmpty() || outer.width() > area.width() || outer.height() > area.height())
        return client.topLeft();
    const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height()));
    return QPoint(x + frame.left(), y + frame.top());
}

void ToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (machine_.state() != DialogState::Created) return;
    move(-width(), -height());
    machine_.shown();
    apply_->setFocus();
    activateWindow();
    // The first activation, also where the platform reports none (a window out of sight may
    // never get the focus); a second report of the same activation is ignored.
    queueActivation();
}

bool ToolDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        queueActivation();
    } else if (event->type() == QEvent::WindowDeactivate) {
        machine_.deactivated();
    }
    return QDialog::event(event);
}

void ToolDialog::followProgramFocus() {
    // Qt's focus window is the program's active window, none while another program has the
    // front. Whether the dialog became active from a window of its own (a message box or a
    // secondary form that closed, whether or not that window still exists) or from another
    // program is the state before the change that made it the focus window.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window == windowHandle())
            activationFrom_ =
                programHadFocus_ ? ActivationFrom::ThisProgram : ActivationFrom::OtherProgram;
        programHadFocus_ = window != nullptr;
    });
}

void ToolDialog::queueActivation() {
    // Outside the platform's event handler, so that a message box may show from the steps; by
    // then the focus change that activated the dialog has been followed.
    QTimer::singleShot(0, this, [this] { machine_.activated(activationFrom_); });
}

void ToolDialog::closeEvent(QCloseEvent* event) {
    machine_.closing();
    event->accept();
}

void ToolDialog::reject() {
    machine_.cancelClicked();
}

void ToolDialog::newInstanceLoad() {
    MyFunctions::ForceForeground();
}

void ToolDialog::aroundModal(const std::function<void()>& show) {
    machine_.ownModalStarted();
    show();
    machine_.ownModalEnded();
}

void ToolDialog::showMessage(const QString& text, const QString& caption, MessageKind kind) {
    const MyFunctions::TMsgDlgType type = kind == MessageKind::Warning ? MyFunctions::mtWarning
                                          : kind == MessageKind::Error ? MyFunctions::mtError
                                          : kind == MessageKind::Confirmation
                                              ? MyFunctions::mtConfirmation
                                              : MyFunctions::mtInformation;
    aroundModal([&] { MyFunctions::ShowMessageAtCursor(text, caption, type, MyFunctions::mbOK); });
}

void ToolDialog::closeOtherOptionForms() {
    // Every visible tool dialog of another program. Not compared with this dialog's window id:
    // the platform gives the dialog a new native window when its stay-on-top style changes (as
    // around a message), and a stale id would let the dialog close itself.
    const uint32_t ownProcess = uint32_t(QCoreApplication::applicationPid());
    const std::vector<platform::desktop::WindowInfo> windows = platform::desktop::topLevelWindows();
    // The launcher check follows at once: it takes its answer from this list instead of listing
    // every window of the desktop again.
    launcherInList_ = std::any_of(windows.begin(), windows.end(),
                                  [](const auto& window) { return isLauncherWindow(window); });
    for (const platform::desktop::WindowInfo& window : windows) {
        if (!window.visible || window.processId == ownProcess) continue;
        if (platform::desktop::enumerationLine(window).find("OptionFormTB") == std::string::npos)
            continue;
        platform::desktop::postClose(window.handle);
    }
}

bool ToolDialog::launcherRunning() {
    if (const std::optional<bool> listed = std::exchange(launcherInList_, std::nullopt))
        return *listed;
    return platform::desktop::findWindow(kLauncherWindowClass) != 0;
}

bool ToolDialog::guiOnly() {
    return settings_.guiOnly();
}

bool ToolDialog::instantStartTicked() {
    return instantStart_ && instantStart_->isChecked();
}

void ToolDialog::writeAbortFlag(bool value) {
    settings_.writeAbortFlag(value);
}

void ToolDialog::readOptions() {
    if (instantStart_) instantStart_->setChecked(settings_.instantStart());
    readToolOptions();
    // The texts read now (stored entries, the macro's values) show whole too.
    const QSize size = sizeForTexts(width(), height());
    if (size != this->size()) applyClientSize(size);
}

bool ToolDialog::validateInputs() {
    return validateToolInputs();
}

void ToolDialog::writeOptions() {
    writeToolOptions();
    if (instantStart_) settings_.writeInstantStart(instantStart_->isChecked());
}

MacroResult ToolDialog::startMacro() {
    if (parameters_.macroStart == MacroStart::Own) return ownMacroStart();
    return tooldialog::startMacro(settings_, parameters_.macroStart,
                                  platform::process::ownProgramPath());
}

void ToolDialog::showError(const std::string& message) {
    aroundModal([&] {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                        QString::fromStdString(message), QMessageBox::Ok, this);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        platform::desktop::setFormClassName(&box, MyFunctions::kMessageFormClass);
        box.exec();
    });
}

void ToolDialog::restoreSize() {
    const int w = settings_.storedWidth().value_or(width());
    const int h = settings_.storedHeight().value_or(height());
    move(-w, -h);
    resize(w, h);
}

void ToolDialog::place() {
    // Centred and kept inside by the client area's size, as it is placed and stored: the frame
    // is not known at the first placement, and a later one must come to the same place. The
    // screen's rectangles are taken in the dialog's own pixels, which a display scale makes
    // larger than the screen's; a stored place outside the free part of the screen (a panel's
    // place, or a larger screen's) is pulled into it.
    const ScreenRect primary = toScreenRect(platform::desktop::formPrimaryScreen());
    const ScreenRect bounds = parameters_.clamping == Clamping::Desktop
                                  ? toScreenRect(platform::desktop::formDesktopRect())
                                  : toScreenRect(platform::desktop::formWorkArea());
    FormPosition position;
    if (parameters_.clamping == Clamping::Own) {
        FormPosition stored = centredOn(primary, width(), height());
        if (auto top = settings_.storedTop()) stored.top = *top;
        if (auto left = settings_.storedLeft()) stored.left = *left;
        position = ownPlacement(stored);
    } else {
        position = placeForm(settings_.storedTop(), settings_.storedLeft(), width(), height(),
                             primary, bounds);
    }
    // Its frame inside the free part too: a dialog about as high as the free part does not put
    // its title bar or its buttons beyond it.
    MyFunctions::PlaceFormAndHold(
        this, insideWorkArea(QRect(QPoint(position.left, position.top), size())));
    // A dialog larger than the screen keeps its title bar and buttons on it.
    platform::desktop::fitIntoWorkArea(this);
}

void ToolDialog::storeGeometry() {
    const QPoint at = MyFunctions::FormPlace(this);
    settings_.storePosition(at.y(), at.x());
    if (parameters_.storedSize == StoredSize::RestoreAndStore)
        settings_.storeSize(width(), height());
}

void ToolDialog::wakeUp(bool cancelled) {
    using namespace std::chrono_literals;
    const std::string catia = settings_.catiaWindowClass();
    switch (parameters_.wakeUp) {
        case WakeUp::None:
            break;
        case WakeUp::Once:
            platform::catia::wakeUpOnce(catia);
            break;
        case WakeUp::Triple50:
            platform::catia::wakeUpTriple(catia, 50ms);
            break;
        case WakeUp::Triple75:
            platform::catia::wakeUpTriple(catia, 75ms);
            break;
        case WakeUp::Triple50WhenCancelledThenOnce:
            if (cancelled) platform::catia::wakeUpTriple(catia, 50ms);
            platform::catia::wakeUpOnce(catia);
            break;
    }
}

void ToolDialog::closeForm() {
    close();
}

void ToolDialog::endProgram() {
    hide();
    QCoreApplication::exit(0);
}

}  // namespace tooldialog
