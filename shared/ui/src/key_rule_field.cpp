#include "myfunctions/key_rule_field.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDropEvent>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QValidator>
#include <optional>
#include <utility>

namespace MyFunctions {
namespace {

// How a text that the user entered goes through a field's rule: every character as a typed one,
// or (a paste into a field whose Apply cleans) only the characters the rule turns into others.
enum class Ruling { Typed, Converted };

QString ruled(const QString& text, const KeyRule* rule, Ruling ruling) {
    QString taken;
    for (char32_t c : text.toStdU32String()) {
        if (IsControlCharacter(c)) continue;
        if (rule) {
            const std::string replacement = (*rule)(c);
            if (ruling == Ruling::Typed || !replacement.empty()) {
                taken += QString::fromStdString(replacement);
                continue;
            }
        }
        taken += QString::fromUcs4(&c, 1);
    }
    return taken;
}

// A line edit's guard: every change of the field's text passes here before the field shows it or
// tells anyone. What the change put in (the part between what stayed before and after it) goes
// through the one-line rule and the field's own rule; then a validator that the form gave the
// field has its say. Changes the program makes start the field's undo history anew; the user's
// edits (keys, pastes, drops) can be undone: only those are ruled.
class FieldGuard : public QValidator {
public:
    explicit FieldGuard(QLineEdit* edit) : QValidator(edit), edit_(edit), last_(edit->text()) {}

    void setRule(KeyRule rule, KeyRuleOptions options) {
        rule_ = std::move(rule);
        options_ = options;
    }
    const KeyRule* rule() const { return rule_ ? &*rule_ : nullptr; }
    bool pasteKeys() const { return options_.pasteKeys; }
    // The text of the key the user just pressed: it goes through the rule as typed.
    void typed(const QString& text) { typed_ = text; }
    // A pasted or dropped text as the field takes it, before its maximum length cuts it.
    QString pasted(const QString& text) const {
        return ruled(text, rule(), options_.rulePastedText ? Ruling::Typed : Ruling::Converted);
    }

    // Stands before the field's own validator, also one the form set after the last look.
    void guardField() {
        const QValidator* current = edit_->validator();
        if (current == this) return;
        own_ = const_cast<QValidator*>(current);
        last_ = edit_->text();
        edit_->setValidator(this);
    }

    State validate(QString& input, int& pos) const override {
        const QString typed = std::exchange(typed_, QString());
        if (edit_->isUndoAvailable()) {
            const qsizetype shorter = std::min(last_.size(), input.size());
            qsizetype head = 0;
            while (head < shorter && last_[head] == input[head])
                ++head;
            qsizetype tail = 0;
            while (tail < shorter - head &&
                   last_[last_.size() - 1 - tail] == input[input.size() - 1 - tail])
                ++tail;
            const QString inserted = input.mid(head, input.size() - head - tail);
            const bool asTyped = options_.rulePastedText || (!typed.isEmpty() && inserted == typed);
            const QString taken =
                ruled(inserted, rule(), asTyped ? Ruling::Typed : Ruling::Converted);
            if (taken != inserted) {
                input = input.left(head) + taken + input.right(tail);
                pos = int(input.size() - tail);
            }
        }
        const State state = own_ ? own_->validate(input, pos) : Acceptable;
        // A refused change is undone by the field: the text stays as it was.
        if (state != Invalid) last_ = input;
        return state;
    }
    void fixup(QString& input) const override {
        if (own_) own_->fixup(input);
    }

private:
    QLineEdit* edit_;
    std::optional<KeyRule> rule_;
    KeyRuleOptions options_;
    QPointer<QValidator> own_;  // the form's validator
    mutable QString last_;
    mutable QString typed_;
};

// The entries a combo box's completer offers: those the field's rule takes as they are (every
// entry without a control character when the field has no rule of its own).
class RuledEntries : public QSortFilterProxyModel {
public:
    RuledEntries(QComboBox* combo, FieldGuard* guard, QObject* owner)
        : QSortFilterProxyModel(owner), combo_(combo), guard_(guard) {
        setSourceModel(combo->model());
    }
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const std::string text = sourceModel()
                                     ->index(row, combo_->modelColumn(), parent)
                                     .data()
                                     .toString()
                                     .toStdString();
        // The guard is gone with the line edit of a combo box made read-only.
        if (guard_ && guard_->rule()) return FollowsKeyRule(text, *guard_->rule());
        return !FirstControlCharacter(text);
    }

private:
    QComboBox* combo_;
    QPointer<FieldGuard> guard_;
};

QComboBox* comboOf(QLineEdit* edit) {
    auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
    return combo && combo->lineEdit() == edit ? combo : nullptr;
}

// The combo box's completer offers only the entries the rule takes.
void ruleCompleter(QComboBox* combo, FieldGuard* guard) {
    const QPointer<QCompleter> old = combo->completer();
    if (!old) return;
    if (auto* entries = dynamic_cast<RuledEntries*>(old->model())) {
        entries->refilter();
        return;
    }
    auto* completer = new QCompleter(combo);
    completer->setModel(new RuledEntries(combo, guard, completer));
    completer->setCaseSensitivity(old->caseSensitivity());
    completer->setCompletionMode(old->completionMode());
    completer->setFilterMode(old->filterMode());
    combo->setCompleter(completer);
}

// The line edit's guard, made at the first look, standing before the form's validator.
FieldGuard* guardOf(QLineEdit* edit) {
    FieldGuard* guard = nullptr;
    for (QObject* child : edit->children())
        if ((guard = dynamic_cast<FieldGuard*>(child))) break;
    if (!guard) {
        guard = new FieldGuard(edit);
        if (QComboBox* combo = comboOf(edit)) ruleCompleter(combo, guard);
    }
    guard->guardField();
    return guard;
}

// The line edit that takes the keys a widget gets: its own, or that of an editable combo box or
// a spin box (which have the focus and hand keys to their line edit directly).
QLineEdit* fieldOf(QObject* watched) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) return edit;
    if (auto* combo = qobject_cast<QComboBox*>(watched)) return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched))
        return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// A paste into the field: the whole text through the rules, then in at the caret as the field's
// own paste puts it (its maximum length cuts what is too long).
void pasteInto(QLineEdit* edit, const QString& text) {
    if (edit->isReadOnly()) return;
    FieldGuard* guard = guardOf(edit);
    guard->typed({});
    const QString taken = guard->pasted(text);
    if (taken.isEmpty() && !edit->hasSelectedText()) return;
    edit->insert(taken);
}

class OneLineFields : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Polish:
                if (auto* edit = qobject_cast<QLineEdit*>(watched)) guardOf(edit);
                return false;
            case QEvent::Show:
                if (auto* menu = qobject_cast<QMenu*>(watched)) rulePasteEntry(menu);
                return false;
            case QEvent::KeyPress:
                return keyPress(watched, static_cast<QKeyEvent*>(event));
            case QEvent::InputMethod:
                if (QLineEdit* edit = fieldOf(watched))
                    guardOf(edit)->typed(static_cast<QInputMethodEvent*>(event)->commitString());
                return false;
            case QEvent::MouseButtonRelease:
                return middleButton(watched, static_cast<QMouseEvent*>(event));
            case QEvent::Drop:
                return drop(watched, static_cast<QDropEvent*>(event));
            default:
                return false;
        }
    }

private:
    static bool keyPress(QObject* watched, QKeyEvent* key) {
        QLineEdit* edit = fieldOf(watched);
        if (!edit) return false;
        FieldGuard* guard = guardOf(edit);
        if (!key->matches(QKeySequence::Paste)) {
            guard->typed(key->text());
            return false;
        }
        if (!guard->pasteKeys()) return true;
        if (edit->isReadOnly()) return false;
        // Ctrl+Shift+Insert pastes the selection where the platform has one.
        QClipboard* clipboard = QGuiApplication::clipboard();
        const bool selection = key->key() == Qt::Key_Insert &&
                               key->modifiers().testFlag(Qt::ControlModifier) &&
                               clipboard->supportsSelection();
        pasteInto(edit, clipboard->text(selection ? QClipboard::Selection : QClipboard::Clipboard));
        return true;
    }

    static bool middleButton(QObject* watched, QMouseEvent* mouse) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!edit || mouse->button() != Qt::MiddleButton || edit->isReadOnly() ||
            !clipboard->supportsSelection())
            return false;
        edit->deselect();
        pasteInto(edit, clipboard->text(QClipboard::Selection));
        return true;
    }

    // A dropped text goes in ruled: the field takes the drop of the text as the rules leave it.
    static bool drop(QObject* watched, QDropEvent* event) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || edit->isReadOnly() || !event->mimeData()->hasText()) return false;
        const QString text = event->mimeData()->text();
        const QString taken = guardOf(edit)->pasted(text);
        if (taken == text) return false;
        QMimeData mime;
        mime.setText(taken);
        QDropEvent ruledDrop(event->position(), event->possibleActions(), &mime, event->buttons(),
                             event->modifiers());
        ruledDrop.setDropAction(event->dropAction());
        ruledDrop.setAccepted(false);
        static_cast<QObject*>(edit)->event(&ruledDrop);
        event->setDropAction(ruledDrop.dropAction());
        event->setAccepted(ruledDrop.isAccepted());
        return true;
    }

    // The "Paste" entry of a line edit's context menu pastes through the rules.
    static void rulePasteEntry(QMenu* menu) {
        if (menu->objectName() != QLatin1String("qt_edit_menu")) return;
        auto* edit = qobject_cast<QLineEdit*>(menu->parentWidget());
        if (!edit) return;
        // The entry is the one that Qt connects to the field's paste().
        for (QAction* action : menu->actions()) {
            if (!QObject::disconnect(action, SIGNAL(triggered()), edit, SLOT(paste())) &&
                !QObject::disconnect(action, SIGNAL(triggered(bool)), edit, SLOT(paste())))
                continue;
            QObject::connect(action, &QAction::triggered, edit, [edit] {
                pasteInto(edit, QGuiApplication::clipboard()->text(QClipboard::Clipboard));
            });
        }
    }
};

QPointer<OneLineFields> installed;

}  // namespace

void InstallOneLineFields() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || installed) return;
    installed = new OneLineFields(application);
    application->installEventFilter(installed);
}

void SetKeyRule(QWidget* field, KeyRule rule, KeyRuleOptions options) {
    InstallOneLineFields();
    auto* combo = qobject_cast<QComboBox*>(field);
    QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
    if (!edit) return;
    FieldGuard* guard = guardOf(edit);
    guard->setRule(std::move(rule), options);
    if (combo) ruleCompleter(combo, guard);
}

}  // namespace MyFunctions
