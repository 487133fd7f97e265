/*
 * Runs the dialog in which the recipients list is edited, on a copy that editor_ holds until the
 * window closes. A click or keystroke goes from its widget to a slot, the slot passes it to
 * editor_, and the slot then shows the result again through refillNames for the list and showBoxes
 * for the fields. The flag filling_ is raised while code itself changes the widgets, so that such
 * a change isn't taken for the user's and written back into editor_. The opener reads applied()
 * once the window has closed and takes records() if it is set.
 */
#include "ui/form_recipient.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/recipients.h"
#include "myfunctions/key_rule_field.h"
#include "platform/ftp.h"
#include "platform/window_class.h"

namespace exchange_ui {

using exchange::MessageKind;

namespace {

// "ReceiverIcon": a small person, drawn once.
const QPixmap& receiverIcon() {
    // Built at the first call, which comes from painting a line: a QPixmap needs the running
    // application object, so it can't be a plain global.
    static const QPixmap icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 90, 160));
        painter.drawEllipse(QRectF(5, 1, 6, 6));
        painter.drawRoundedRect(QRectF(2, 8, 12, 7), 3, 3);
        return pixmap;
    }();
    return icon;
}

// ListBoxRecipientDrawItem: the icon at one pixel right and below the line's corner, the name
// 4 pixels right of it, centred; white text on the selected line. 18 pixels a line.
class RecipientDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        // The view hands the same painter to one line after another; without save and restore the
        // white pen of a selected line would carry over to the next.
        painter->save();
        if (selected) painter->fillRect(option.rect, option.palette.highlight());
        const QPixmap& icon = receiverIcon();
        painter->drawPixmap(option.rect.topLeft() + QPoint(1, 1), icon);
        painter->setPen(selected ? Qt::white : option.palette.text().color());
        // With the 16 pixel icon the name starts 1 + 16 + 4 = 21 pixels from the left edge of the
        // line.
        const QRect text = option.rect.adjusted(1 + icon.width() + 4, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // 18 is the 16 pixel icon with one pixel above and one below; a change of the icon's size
        // has to be followed here.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 18};
    }
};

// No ";" in a field, typed or pasted: it separates the fields of the list.
void refuseSemicolon(QLineEdit* edit) {
    MyFunctions::SetKeyRule(edit, MyFunctions::RefusesSeparator());
}

// The parent owns the button; the caller only has to put it into a layout.
QToolButton* tool(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap,
                  const char* hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(pixmap));
    button->setToolTip(hint);
    return button;
}

}  // namespace

// The records come by value and are moved into editor_, so the opener's own list stays untouched
// whatever is done here.
TFormRecipient::TFormRecipient(const Hooks& hooks, QWidget* exchangeWindow,
                               std::vector<std::string> records, int selected)
    : QDialog(exchangeWindow),
      hooks_(withDefaults(hooks)),
      exchangeWindow_(exchangeWindow),
      editor_(std::move(records)) {
    setWindowTitle("Recipient List");
    setObjectName("TFormRecipient");
    platform::desktop::setFormClassName(this, "TFormRecipient");

    ListBoxRecipient = new QListWidget(this);
    ListBoxRecipient->setObjectName("ListBoxRecipient");
    // A view doesn't take ownership of its delegate, so the list is made its parent and deletes
    // it.
    ListBoxRecipient->setItemDelegate(new RecipientDelegate(ListBoxRecipient));
    EditSearch = editBox(this, "EditSearch");
    EditSearch->installEventFilter(this);
    SearchBtn =
        new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), "Cancel", this);
    SearchBtn->setObjectName("SearchBtn");
    AddBtn = tool(this, "AddBtn", QStyle::SP_FileDialogNewFolder, "Add new recipient");
    UpBtn = tool(this, "UpBtn", QStyle::SP_ArrowUp, "Move up");
    DownBtn = tool(this, "DownBtn", QStyle::SP_ArrowDown, "Move down");
    RemoveBtn = tool(this, "RemoveBtn", QStyle::SP_TrashIcon, "Remove recipient");

    Edit8 = editBox(this, "Edit8");
    Edit1 = editBox(this, "Edit1");
    Edit2 = editBox(this, "Edit2");
    CheckBoxFTP = new QCheckBox(" Use FTP Upload Service", this);
    CheckBoxFTP->setObjectName("CheckBoxFTP");
    Edit4 = editBox(this, "Edit4");
    Edit5 = editBox(this, "Edit5");
    Edit6 = editBox(this, "Edit6");
    // The password is readable only while it is being typed and masked otherwise.
    Edit6->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    Edit7 = editBox(this, "Edit7");
    // The port is missing from the loop below because a rule that takes digits only already keeps
    // ";" out.
    MyFunctions::SetKeyRule(Edit7, MyFunctions::TakesDigitsOnly());
    for (QLineEdit* edit : {Edit8, Edit1, Edit2, Edit4, Edit5, Edit6})
        refuseSemicolon(edit);
    TryBtn = new QPushButton(" Try to connect server", this);
    TryBtn->setObjectName("TryBtn");
    ApplyBtn = new QPushButton("Apply", this);
    ApplyBtn->setObjectName("ApplyBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    KeyringNote = new QLabel(this);
    KeyringNote->setObjectName("KeyringNote");
    KeyringNote->setWordWrap(true);
    KeyringNote->hide();

    auto* fields = new QGridLayout;
    int row = 0;
    // Adds a caption and its field on one grid row and moves on to the next. row is shared with
    // the direct addWidget calls below, so the order of the calls is the order on screen: Company
    // is row 0, the check box 3, Port 7, the note 8 and the test button 9. The label vector
    // decides which group showEnabled greys out together.
    auto addRow = [&](const char* caption, QWidget* field, std::vector<QLabel*>& labels) {
        auto* label = new QLabel(caption, this);
        labels.push_back(label);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row++, 1);
    };
    addRow("Company", Edit8, mainLabels_);
    addRow("Name", Edit1, mainLabels_);
    addRow("eMail Address", Edit2, mainLabels_);
    fields->addWidget(CheckBoxFTP, row++, 1);
    addRow("FTP Address (e.g. ftp.example.com/incoming)", Edit4, ftpLabels_);
    addRow("Username", Edit5, ftpLabels_);
    addRow("Password", Edit6, ftpLabels_);
    addRow("Port", Edit7, ftpLabels_);
    fields->addWidget(KeyringNote, row++, 0, 1, 2);
    fields->addWidget(TryBtn, row++, 1);

    auto* search = new QHBoxLayout;
    search->addWidget(EditSearch);
    search->addWidget(SearchBtn);
    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {AddBtn, UpBtn, DownBtn, RemoveBtn})
        tools->addWidget(button);
    tools->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(search);
    left->addWidget(ListBoxRecipient);
    left->addLayout(tools);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    keepLinesWhole(this);  // the note on the keyring

    // This signal also fires when code changes the selection, hence the check of filling_ in the
    // slot.
    connect(ListBoxRecipient, &QListWidget::itemSelectionChanged, this,
            &TFormRecipient::ListBoxRecipientClick);
    // textEdited and clicked, unlike textChanged and toggled, report only what the user does, so
    // setText and setChecked in showBoxes don't come back as edits.
    for (QLineEdit* edit : {Edit8, Edit1, Edit2, Edit4, Edit5, Edit6, Edit7})
        connect(edit, &QLineEdit::textEdited, this, &TFormRecipient::Edit1Change);
    connect(CheckBoxFTP, &QCheckBox::clicked, this, &TFormRecipient::CheckBoxFTPClick);
    connect(AddBtn, &QToolButton::clicked, this, &TFormRecipient::AddBtnClick);
    connect(RemoveBtn, &QToolButton::clicked, this, &TFormRecipient::RemoveBtnClick);
    connect(UpBtn, &QToolButton::clicked, this, &TFormRecipient::UpBtnClick);
    connect(DownBtn, &QToolButton::clicked, this, &TFormRecipient::DownBtnClick);
    connect(SearchBtn, &QPushButton::clicked, this, &TFormRecipient::SearchBtnClick);
    connect(TryBtn, &QPushButton::clicked, this, &TFormRecipient::TryBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &TFormRecipient::ApplyBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormRecipient::CancelBtnClick);

    refillNames();
    editor_.select(selected);
    filling_ = true;
    // The row is read back from editor_ so that list and editor agree on the selection; the boxes
    // are filled explicitly afterwards because filling_ silences the slot that would do it.
    ListBoxRecipient->setCurrentRow(editor_.selected());
    filling_ = false;
    showBoxes(editor_.boxes());
}

void TFormRecipient::setKeyringNote(const QString& note) {
    KeyringNote->setText(note);
    KeyringNote->setVisible(!note.isEmpty());
}

// The place is worked out from the dialog's width, which is settled only when it shows. The base
// class goes first, so that a position Qt gives the dialog there doesn't override this one.
void TFormRecipient::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeBelowTop(this, exchangeWindow_);
}

// Rebuilds the lines from editor_ and marks its selected one. Clearing the list changes the
// selection; without filling_ the slot would pass -1 to editor_ and the selection would be lost.
// The boxes aren't touched, so a caller that changes the selected record calls showBoxes as well.
void TFormRecipient::refillNames() {
    filling_ = true;
    ListBoxRecipient->clear();
    for (const std::string& name : editor_.names())
        ListBoxRecipient->addItem(QString::fromStdString(name));
    ListBoxRecipient->setCurrentRow(editor_.selected());
    if (editor_.selected() < 0) ListBoxRecipient->clearSelection();
    filling_ = false;
}

exchange::RecipientBoxes TFormRecipient::readBoxes() const {
    // The values are matched to the fields of RecipientBoxes by position. All but the last are
    // strings, so two swapped ones would still compile; showBoxes has to use the same pairing.
    return {Edit8->text().toStdString(), Edit1->text().toStdString(), Edit2->text().toStdString(),
            Edit4->text().toStdString(), Edit5->text().toStdString(), Edit6->text().toStdString(),
            Edit7->text().toStdString(), CheckBoxFTP->isChecked()};
}

void TFormRecipient::showBoxes(const exchange::RecipientBoxes& boxes) {
    // Filling the boxes leaves the records as they were.
    filling_ = true;
    Edit8->setText(QString::fromStdString(boxes.company));
    Edit1->setText(QString::fromStdString(boxes.name));
    Edit2->setText(QString::fromStdString(boxes.eMail));
    Edit4->setText(QString::fromStdString(boxes.address));
    Edit5->setText(QString::fromStdString(boxes.user));
    Edit6->setText(QString::fromStdString(boxes.password));
    Edit7->setText(QString::fromStdString(boxes.port));
    CheckBoxFTP->setChecked(boxes.ftp);
    filling_ = false;
    // Comes last because it reads the check box set above.
    showEnabled();
}

// Works in two steps: without a selected recipient everything here is off, and the FTP fields and
// the test button also need the check box. An FTP field out of use is struck through but keeps its
// text.
void TFormRecipient::showEnabled() {
    const bool any = editor_.selected() >= 0;
    for (QWidget* w : {static_cast<QWidget*>(Edit8), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(Edit2), static_cast<QWidget*>(CheckBoxFTP)})
        w->setEnabled(any);
    for (QLabel* label : mainLabels_)
        paintLabel(label, any ? kUsableLabel : kDisabledLabel);
    const bool ftp = any && CheckBoxFTP->isChecked();
    for (QLineEdit* edit : {Edit4, Edit5, Edit6, Edit7}) {
        edit->setEnabled(ftp);
        QFont font = edit->font();
        font.setStrikeOut(!ftp);
        edit->setFont(font);
    }
    for (QLabel* label : ftpLabels_)
        paintLabel(label, ftp ? kUsableLabel : kDisabledLabel);
    TryBtn->setEnabled(ftp);
}

void TFormRecipient::ListBoxRecipientClick() {
    if (filling_) return;
    const QList<QListWidgetItem*> chosen = ListBoxRecipient->selectedItems();
    // An empty selection becomes -1, the value that the other methods read as no recipient.
    editor_.select(chosen.isEmpty() ? -1 : ListBoxRecipient->row(chosen.first()));
    showBoxes(editor_.boxes());
}

// Serves all seven edit boxes: each keystroke writes the whole set of boxes into the selected
// record, so there is no separate save step.
void TFormRecipient::Edit1Change() {
    if (filling_ || editor_.selected() < 0) return;
    // Caret and text are taken before anything is changed, since setText moves the caret to the
    // end. A blank typed after "ftp." leaves the caret at 5; once the blank is gone it belongs at
    // 4.
    const int caret = Edit4->cursorPosition();
    const QString address = Edit4->text();
    const exchange::RecipientBoxes boxes = editor_.edit(readBoxes());
    if (boxes.ftp && QString::fromStdString(boxes.address) != address) {
        // A blank typed into the address disappears at once; the caret moves back with it.
        filling_ = true;
        Edit4->setText(QString::fromStdString(boxes.address));
        Edit4->setCursorPosition(std::max(0, caret - 1));
        filling_ = false;
    }
    // Only this line's text changes, which spares a rebuild of the list at each keystroke. The row
    // is valid because the list has one line for each name of editor_, in the same order.
    ListBoxRecipient->item(editor_.selected())->setText(Edit1->text());
    // Any edit takes back the warning colour that TryBtnClick may have left on address or port.
    paintBox(Edit4, kNormalBox);
    paintBox(Edit7, kNormalBox);
    showEnabled();
}

void TFormRecipient::CheckBoxFTPClick() {
    if (editor_.selected() < 0) return;
    // editor_ decides what the boxes hold after the click, so they are filled again from its
    // answer.
    showBoxes(editor_.ftpClicked(readBoxes()));
}

void TFormRecipient::AddBtnClick() {
    editor_.add();
    refillNames();
    showBoxes(editor_.boxes());
}

void TFormRecipient::RemoveBtnClick() {
    // The button stays enabled without a selection, so the case is caught here.
    if (editor_.selected() < 0) return;
    editor_.remove();
    refillNames();
    showBoxes(editor_.boxes());
}

// Only the list is rebuilt: a move changes a record's place and not its contents. This relies on
// editor_ keeping the moved record selected.
void TFormRecipient::UpBtnClick() {
    editor_.moveUp();
    refillNames();
}

void TFormRecipient::DownBtnClick() {
    editor_.moveDown();
    refillNames();
}

bool TFormRecipient::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSearch && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter must not reach the dialog, where it would press the default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SearchBtnClick();
            return true;  // swallowed
        }
        // Any other key takes back the colour of a failed search and then goes on to the edit box
        // as usual.
        paintBox(EditSearch, kNormalBox);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormRecipient::SearchBtnClick() {
    if (editor_.search(EditSearch->text().toStdString()) ==
        exchange::RecipientEditor::Search::NotFound) {
        paintBox(EditSearch, kSearchFailed);
        return;
    }
    // The hit is already selected in editor_; the list only follows, and the boxes are filled
    // below.
    filling_ = true;
    ListBoxRecipient->setCurrentRow(editor_.selected());
    filling_ = false;
    showBoxes(editor_.boxes());
}

// Tests the access with what the boxes show now and changes no record. Address and port must be
// filled in; the first one missing is reported and coloured, and no connection is tried.
void TFormRecipient::TryBtnClick() {
    if (Edit4->text().isEmpty()) {
        hooks_.message("FTP address is missing!.", "FTP Server Test", MessageKind::Error);
        paintBox(Edit4, kAttentionBox);
        return;
    }
    if (Edit7->text().isEmpty()) {
        hooks_.message("FTP Port is missing!.", "FTP Server Test", MessageKind::Error);
        paintBox(Edit7, kAttentionBox);
        return;
    }
    const exchange::FtpTarget target = exchange::splitFtpAddress(Edit4->text().toStdString());
    const platform::net::FtpAccount account{
        target.host, exchange::portNumber(Edit7->text().toStdString()), Edit5->text().toStdString(),
        Edit6->text().toStdString(), target.folder};
    // runBeside keeps handling events while it waits, so the dialog is disabled to stop a second
    // test or an edit during the first.
    setEnabled(false);
    std::string failure;
    // The account is copied into the worker. failure may be captured by reference because
    // runBeside returns only after the work has ended, and it is read only then.
    const bool connected = runBeside([account, &failure] {
        platform::net::FtpSession session(account);
        return session.connect(&failure);  // quit when the session ends
    });
    setEnabled(true);
    if (!connected) {
        hooks_.message(QString::fromStdString(failure), "FTP Server Test", MessageKind::Error);
        return;
    }
    hooks_.message(
        "Successfully connected to server \"" + QString::fromStdString(target.host) + "\".",
        "FTP Server Test", MessageKind::Information);
}

void TFormRecipient::ApplyBtnClick() {
    // The execModal hook returns nothing, so this flag, and not the dialog's result code, tells
    // the opener to take the list.
    applied_ = true;
    accept();
}

void TFormRecipient::CancelBtnClick() {
    reject();  // the working copy is dropped
}

}  // namespace exchange_ui
