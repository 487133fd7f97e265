/*
 * Shows the elements listed in the hand-back file as three parallel lists and writes the user's
 * choice back to the same file. Loading fills elements_ and the lists row for row, so one row
 * number addresses an element everywhere. Each change of ticks ends in DoCheckClick, which
 * rebuilds the answer text in ListBox1; applying saves that text without looking at the ticks
 * again. The flag syncing_ is shared by row and scroll following, so that the lists do not answer
 * each other endlessly.
 */
#include "swapwell_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "myfunctions/messages.h"
#include "myfunctions/settings.h"
#include "myfunctions/text_lines.h"
#include "platform/desktop.h"
#include "platform/screens.h"

namespace swapwell {
namespace {

using namespace MyFunctions;

// QString converts from and to std::string as UTF-8, here and in toStd.
QStringList toQt(const std::vector<std::string>& lines) {
    QStringList result;
    for (const std::string& line : lines)
        result << QString::fromStdString(line);
    return result;
}

std::vector<std::string> toStd(const QStringList& lines) {
    std::vector<std::string> result;
    for (const QString& line : lines)
        result.push_back(line.toStdString());
    return result;
}

// A selected row in white; the others in black (names) or grey.
void colourRows(QListWidget* list, const QColor& text) {
    QPalette palette = list->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    list->setPalette(palette);
}

}  // namespace

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(swapwell::parameters(), arguments) {
    std::string error;
    HandshakePfad = HandBackPath(&error);

    QWidget* area = contentArea();
    auto* caption = new QLabel("All checked elements will be renamed !", area);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    Panel = new QWidget(area);
    CheckListBox1 = new QListWidget(Panel);
    CheckListBox1->setObjectName("CheckListBox1");
    ListBox3 = new QListWidget(Panel);
    ListBox3->setObjectName("ListBox3");
    // A path too long for the list keeps its start and the element's own body or set at its end.
    ListBox3->setTextElideMode(Qt::ElideMiddle);
    ListBox2 = new QListWidget(area);
    ListBox2->setObjectName("ListBox2");
    ListBox2->setFixedWidth(110);
    colourRows(CheckListBox1, Qt::black);
    colourRows(ListBox3, Qt::gray);
    colourRows(ListBox2, Qt::gray);
    for (QListWidget* list : {CheckListBox1, ListBox3, ListBox2}) {
        // Scrolling by item makes the scroll bar value a row number, so copying the value puts the
        // same row at the top of each list.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The three lists show the same rows: one current row, one scroll position.
        connect(list, &QListWidget::currentRowChanged, this, [this, list] { followRow(list); });
        // Setting the other bars emits valueChanged again; syncing_ ends those nested calls at
        // once.
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
            if (syncing_) return;
            syncing_ = true;
            for (QListWidget* other : {CheckListBox1, ListBox3, ListBox2})
                other->verticalScrollBar()->setValue(top);
            syncing_ = false;
        });
    }
    // Mouse events reach a list's viewport, but key events reach the list itself, so both need the
    // filter.
    CheckListBox1->viewport()->installEventFilter(this);
    CheckListBox1->installEventFilter(this);
    Panel->installEventFilter(this);  // FormResize: the lists follow the panel

    auto* lists = new QHBoxLayout;
    lists->setSpacing(1);
    // Panel takes all spare width beside the fixed ListBox2. It has no layout of its own:
    // layoutLists positions its two lists.
    lists->addWidget(Panel, 1);
    lists->addWidget(ListBox2);

    NoneBtn = new QPushButton("None", area);
    NoneBtn->setObjectName("NoneBtn");
    AllBtn = new QPushButton("All", area);
    AllBtn->setObjectName("AllBtn");
    auto* choice = new QHBoxLayout;
    choice->addWidget(NoneBtn);
    choice->addWidget(AllBtn);
    choice->addStretch();

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addLayout(lists, 1);
    layout->addLayout(choice);

    setMinimumSize(531, 265);
    resize(531, 265);
    // Parks the dialog at (-531, -265), above and left of the origin, until it is placed.
    move(-width(), -height());

    connect(NoneBtn, &QPushButton::clicked, this, [this] { NoneBtnClick(); });
    connect(AllBtn, &QPushButton::clicked, this, [this] { AllBtnClick(); });
    // Unticks a publication however its tick was set, without a message. The row check keeps the
    // index within elements_.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = CheckListBox1->row(item);
        if (row >= 0 && row < int(elements_.size()) && !tickable(elements_[size_t(row)]) &&
            item->checkState() == Qt::Checked)
            refusePublication(row, false);
        DoCheckClick();
    });
}

void OptionFormTB::readToolOptions() {
    // FormShow: the abort flag is true already; Apply has the focus.
    DoHandShakeFileClick();
}

void OptionFormTB::DoHandShakeFileClick() {
    std::string error;
    // The message is only stored here, because the dialog has not been placed yet; place() shows
    // it.
    if (!handBack_.load(HandshakePfad, &error))
        loadFailure_ =
            "The list of elements to rename cannot be read.\n\r" + QString::fromStdString(error);
    const std::vector<std::string> lines = handBack_.lines();
    ListBox1 = toQt(lines);
    elements_ = elementsOf(lines);
    // Without the blocker, each new item's check state would emit itemChanged and rebuild the
    // answer from a half-filled list.
    const QSignalBlocker blocker(CheckListBox1);
    CheckListBox1->clear();
    ListBox3->clear();
    ListBox2->clear();
    for (const Element& element : elements_) {
        auto* item = new QListWidgetItem(QString::fromStdString(element.name), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows no check box until it has a check state, so even unticked rows need one.
        item->setCheckState(Qt::Unchecked);
        ListBox3->addItem(QString::fromStdString(element.text));
        ListBox2->addItem(QString::fromStdString(element.type));
    }
    // The lists share one vertical scroll bar and none sideways: a text longer than its list
    // shows whole in its tool tip.
    for (QListWidget* list : {CheckListBox1, ListBox3, ListBox2})
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setToolTip(list->item(row)->text());
    // Starts from the same ticks as the All button and replaces the raw lines in ListBox1 with the
    // matching answer.
    AllBtnClick();
}

std::vector<bool> OptionFormTB::ticks() const {
    std::vector<bool> result;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        result.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
    return result;
}

// Signals are blocked so that the answer is rebuilt once at the end, not for each row. If ticks is
// shorter than the list, the remaining rows keep their state: with 3 rows and 2 ticks, the third
// is untouched.
void OptionFormTB::setTicks(const std::vector<bool>& ticks) {
    {
        const QSignalBlocker blocker(CheckListBox1);
        for (int i = 0; i < CheckListBox1->count() && i < int(ticks.size()); ++i)
            CheckListBox1->item(i)->setCheckState(ticks[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
    CheckListBox1->viewport()->update();
    DoCheckClick();
}

// Code that changes ticks with signals blocked must call this itself, or Apply would save an
// outdated answer.
void OptionFormTB::DoCheckClick() {
    ListBox1 = toQt(answerLines(ticks()));
}

void OptionFormTB::AllBtnClick() {
    setTicks(allTicks(elements_));
}

void OptionFormTB::NoneBtnClick() {
    setTicks(std::vector<bool>(elements_.size(), false));
}

// Blocking the signals keeps the untick from re-entering the itemChanged handler, so the answer is
// rebuilt explicitly. Only the mouse path passes tell as true.
void OptionFormTB::refusePublication(int row, bool tell) {
    if (QListWidgetItem* item = CheckListBox1->item(row)) {
        const QSignalBlocker blocker(CheckListBox1);
        item->setCheckState(Qt::Unchecked);
    }
    DoCheckClick();
    if (tell)
        ShowMessageAtCursor("Publications are not supported!", "Search and Replace", mtInformation,
                            mbOK);
}

bool OptionFormTB::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == Panel && type == QEvent::Resize) {
        layoutLists();
    } else if (watched == CheckListBox1->viewport() && type == QEvent::MouseButtonRelease) {
        // CheckListBox1Click: a click on a publication, once the list has handled it.
        const int row =
            CheckListBox1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
        // A click beside the rows gives row -1 and is ignored. The filter runs before the list
        // sees the release, so the zero timer postpones the untick and message until the list has
        // finished its own toggling.
        if (row >= 0 && row < int(elements_.size()) && !tickable(elements_[size_t(row)]))
            QTimer::singleShot(0, this, [this, row] { refusePublication(row, true); });
    } else if (watched == CheckListBox1 && type == QEvent::KeyRelease) {
        // CheckListBox1KeyUp: a publication selected with the keyboard is unticked silently.
        const int row = CheckListBox1->currentRow();
        if (row >= 0 && row < int(elements_.size()) && !tickable(elements_[size_t(row)]))
            refusePublication(row, false);
    }
    return ToolDialog::eventFilter(watched, event);
}

// A leader without a current row passes on -1, which clears the current row in the others too.
void OptionFormTB::followRow(QListWidget* leader) {
    if (syncing_) return;
    syncing_ = true;
    const int row = leader->currentRow();
    for (QListWidget* other : {CheckListBox1, ListBox3, ListBox2})
        if (other != leader) other->setCurrentRow(row);
    syncing_ = false;
}

// Returns false when saving fails, so the caller can tell that no answer was handed back.
bool OptionFormTB::ApplyBtnClick() {
    handBack_.setLines(toStd(ListBox1));
    std::string error;
    if (!handBack_.save(HandshakePfad, &error)) {
        // The macro must not take a missing answer for the user's.
        ShowMessageAtCursor("The answer cannot be handed back to the rename macro.\n\r" +
                                QString::fromStdString(error),
                            "Tessa - Swapwell", mtError, mbOK);
        return false;
    }
    return true;
}

// Ignores the proposed position and computes one from the stored top and left, the monitors and
// the size including the window frame.
tooldialog::FormPosition OptionFormTB::ownPlacement(tooldialog::FormPosition) {
    std::vector<tooldialog::ScreenRect> screens;
    for (const platform::desktop::Rect& r : platform::desktop::formMonitors())
        screens.push_back({r.left, r.top, r.width, r.height});
    const QRect frame = frameGeometry();
    return placement(settings().storedTop(), settings().storedLeft(), frame.width(), frame.height(),
                     screens);
}

void OptionFormTB::place() {
    ToolDialog::place();
    // Once the dialog stands where the user sees it.
    if (!loadFailure_.isEmpty())
        ShowMessageAtCursorLater(this, std::exchange(loadFailure_, {}), "Tessa - Swapwell",
                                 mtWarning);
}

// The state is read before the base class handles the event, so the test uses the state in which
// the close arrived. The file is emptied only if the dialog was still open and the abort flag is
// set; a missing flag counts as set.
void OptionFormTB::closeEvent(QCloseEvent* event) {
    const bool open =
        state() == tooldialog::DialogState::Open || state() == tooldialog::DialogState::Shown;
    ToolDialog::closeEvent(event);
    // Not applied: the macro renames nothing. A failure to empty the hand-back file is left
    // unreported on purpose: the abort flag, which stays true, already tells the macro so, and
    // the dialog is closing.
    if (open && ReadRegBool(tooldialog::kProductRoot, "UserAbbort", true))
        (void)WriteWholeFile(HandshakePfad, "");
}

void OptionFormTB::layoutLists() {
    // The name list takes the panel's width / 2.75, the further text the rest less 1.
    const int w = Panel->width(), h = Panel->height();
    // Dividing by 2.75 equals multiplying by 4/11, which stays in integers. A panel 440 wide gives
    // 160 for the names and 440 - 160 - 1 = 279 for the text; at width 0 the text would get -1,
    // hence the lower limit of 0.
    const int names = tooldialog::roundHalfEven(4LL * w, 11);
    CheckListBox1->setGeometry(0, 0, names, h);
    ListBox3->setGeometry(names, 0, std::max(0, w - names - 1), h);
}

}  // namespace swapwell
