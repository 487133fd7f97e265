/*
 * Shows a running operation in a dialog and answers whether the user has asked to cancel it.
 * OnShow resets and centres the dialog and installs the input guard, the text and percentage
 * handlers update the controls and pump events, and OnHide takes the dialog and the guard away
 * again. The guard swallows key and close events, so a request first becomes a flag there;
 * OnCheckCancel moves it into the dialog's cancelled flag, which holds until the next OnShow.
 */
#include "meshview/progress/dialog_process.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cwchar>

#include "meshview/core/localisation.h"

namespace meshview {

namespace {

constexpr QColor kBarColour(255, 139, 42);

// Dialog units in the pixels of a font: a quarter of its mean letter width across, an eighth of
// its line height down.
class cDialogUnits {
public:
    // Dividing by 52.0 keeps the fraction of the mean width: an alphabet of 390 pixels gives 7.5
    // and X(233) is 437, where a mean cut to 7 would give 408.
    explicit cDialogUnits(const QFontMetrics& metrics)
        : x_(metrics.horizontalAdvance(
                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
             52.0),
          y_(metrics.height()) {}
    int X(int units) const { return int(std::lround(units * x_ / 4)); }
    int Y(int units) const { return int(std::lround(units * y_ / 8)); }

private:
    double x_, y_;
};

}  // namespace

CProcessIfaceDialog::CProcessIfaceDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("CProcessIfaceDialog");
    setModal(false);
    bar = new QProgressBar(this);
    bar->setObjectName("ProgressBar");
    bar->setTextVisible(false);
    bar->setRange(0, 20);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, kBarColour);
    bar->setPalette(palette);
    upperText = new QLabel(this);
    upperText->setObjectName("UpperText");
    percentText = new QLabel(this);
    percentText->setObjectName("PercentText");
    percentText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The three controls must exist by now. This is the only call, so a later font change does not
    // resize the window.
    LayOut();
    ClearTexts();
    // reset() puts the value below the range, at -1. With the bar at 0, SetPercent(0) would see no
    // move and leave the percentage line empty.
    bar->reset();
    SetPercent(0);
}

void CProcessIfaceDialog::LayOut() {
    // The template's 242 x 54 dialog units in this font. The two text lines run under and over
    // the whole bar (the percentage right-aligned at its end, as the template has it), so that
    // the longest percentage line fits whatever the font's letters are like.
    const QFontMetrics metrics(font());
    const cDialogUnits du(metrics);
    const int line = metrics.height();
    const int margin = du.X(4);
    int width = du.X(233);
    wchar_t text[128];
    // The localised string is itself the format, so a translation must keep exactly one int
    // conversion. If formatting fails, the width of 233 units stands.
    if (std::swprintf(text, 128, Localize(L"Completed %3d%%").c_str(), 100) > 0)
        width = std::max(width, metrics.horizontalAdvance(QString::fromWCharArray(text)) + 2);
    upperText->setGeometry(margin, du.Y(4), width, line);
    bar->setGeometry(margin, du.Y(18), width, du.Y(14));
    percentText->setGeometry(margin, du.Y(38), width, line);
    setFixedSize(width + 2 * margin, std::max(du.Y(54), du.Y(38) + line + du.Y(4)));
}

void CProcessIfaceDialog::ClearTexts() {
    upperText->clear();
    percentText->clear();
}

bool CProcessIfaceDialog::SetPercent(int percent) {
    // Truncates to whole steps: 4 gives 0.8 and so 0, 5 gives 1, 100 gives 20. The text changes
    // only with the bar, so going from 5 to 9 leaves 5 % on show.
    int position = int((20 * percent) / 100.0);
    if (bar->value() == position) return false;
    wchar_t text[128];
    std::wstring format = Localize(L"Completed %3d%%");
    if (std::swprintf(text, 128, format.c_str(), percent) < 0) text[0] = 0;
    percentText->setText(QString::fromWCharArray(text));
    bar->setValue(position);
    return true;
}

void CProcessIfaceDialog::closeEvent(QCloseEvent* event) {
    OnCancel();  // the dialog stays until the operation ends
    event->ignore();
}

CDialogProcess::CDialogProcess() {
    Reset();
    CreateDialog();
}

CDialogProcess::~CDialogProcess() {
    guard_.Remove();
    // With a live parent the dialog is left to it, as Qt deletes children with their parent. If
    // that has already happened, dialog_ is null.
    if (dialog_ && !parent_) delete dialog_.data();
}

void CDialogProcess::CreateDialog() {
    if (!QApplication::instance()) return;
    dialog_ = new CProcessIfaceDialog(parent_);
}

void CDialogProcess::SetParentWindow(QWidget* parent) {
    // Pointers taken from Dialog() earlier dangle from here on. The new dialog stays hidden until
    // the next OnShow, so change the parent between operations.
    if (dialog_) delete dialog_.data();
    parent_ = parent;
    CreateDialog();
}

void CDialogProcess::RepaintNow() {
    if (dialog_) dialog_->repaint();
}

void CDialogProcess::OnShow() {
    if (!dialog_) return;
    dialog_->cancelled = false;
    dialog_->ClearTexts();
    dialog_->bar->reset();  // so that the emptied line shows 0 % again
    dialog_->SetPercent(0);
    QWidget* owner = parent_ ? parent_->window() : nullptr;
    QRect area =
        owner ? owner->frameGeometry()
              : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                               : QRect(0, 0, 800, 600));
    dialog_->move(area.center() - QPoint(dialog_->width() / 2, dialog_->height() / 2));
    dialog_->show();
    guard_.Install(dialog_);
    PumpMessages();
    dialog_->SetPercent(0);
    RepaintNow();
}

void CDialogProcess::OnHide() {
    // Pumps while the guard is still installed, so that clicks queued during the operation are
    // swallowed and do not start commands once it has ended.
    PumpMessages();
    if (dialog_) dialog_->hide();
    guard_.Remove();
    PumpMessages();
}

void CDialogProcess::OnText(const std::wstring& text) {
    if (!dialog_) return;
    dialog_->setWindowTitle(QString::fromStdWString(text));
    RepaintNow();
    PumpMessages();
}

void CDialogProcess::OnItemText(int item, const std::wstring& text) {
    if (!dialog_) return;
    if (item == 0)
        dialog_->setWindowTitle(QString::fromStdWString(text));
    else if (item == 1)
        dialog_->upperText->setText(QString::fromStdWString(text));
    RepaintNow();
    PumpMessages();
}

void CDialogProcess::OnPercentage(float percentage) {
    if (dialog_ && dialog_->SetPercent(int(percentage))) PumpMessages();
}

int CDialogProcess::OnCheckCancel() {
    if (!dialog_) return 0;
    PumpGuarded(guard_, dialog_);
    if (guard_.TakeEscape()) dialog_->OnCancel();
    if (guard_.CloseRequested()) {
        guard_.ClearCloseRequest();
        dialog_->OnCancel();
    }
    return dialog_->cancelled ? 1 : 0;
}

void CDialogProcess::OnPump() {
    // overrideCursor() points at the live entry, which a handler may change during the pump, so
    // its shape is copied first. Escape caught here stays flagged for OnCheckCancel.
    QCursor* cursor = QApplication::overrideCursor();
    QCursor remembered = cursor ? *cursor : QCursor();
    PumpGuarded(guard_, dialog_);
    if (cursor) QApplication::changeOverrideCursor(remembered);
}

}  // namespace meshview
