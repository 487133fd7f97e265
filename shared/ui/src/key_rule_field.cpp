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
// A paste or a drop takes the field's own way in (so that the form's key filters and menus keep
// their say), but the guard knows the whole text beforehand: the rules see all of it, and the
// field's maximum length cuts only what they took.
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
    void typed(const QString& text) {
        typed_ = text;
        pasted_.reset();
    }
    // The whole text of a paste or drop about to go in. It holds for this event only: a form
    // that swallows the key leaves nothing behind for a later change.
    void pasting(const QString& text) {
        typed_.clear();
        pasted_ = text;
        QMetaObject::invokeMethod(
            this, [this] { pasted_.reset(); }, Qt::QueuedConnection);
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
        const std::optional<QString> pasted = std::exchange(pasted_, std::nullopt);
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
            QString taken;
            if (pasted && !inserted.isEmpty()) {
                // What the field cut of the paste is taken from the whole paste as ruled.
                const qsizetype room = edit_->maxLength() - (input.size() - inserted.size());
                taken = ruled(*pasted, rule(), pasteRuling()).left(std::max<qsizetype>(room, 0));
            } else {
                const bool asTyped = !typed.isEmpty() && inserted == typed;
                taken = ruled(inserted, rule(), asTyped ? Ruling::Typed : pasteRuling());
            }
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
    Ruling pasteRuling() const {
        return options_.rulePastedText ? Ruling::Typed : Ruling::Converted;
    }

    QLineEdit* edit_;
    std::optional<KeyRule> rule_;
    KeyRuleOptions options_;
    QPointer<QValidator> own_;  // the form's validator
    mutable QString last_;
    mutable QString typed_;
    mutable std::optional<QString> pasted_;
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
                // The middle button pastes the selection.
                if (auto* edit = qobject_cast<QLineEdit*>(watched);
                    edit && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
                    QGuiApplication::clipboard()->supportsSelection())
                    guardOf(edit)->pasting(
                        QGuiApplication::clipboard()->text(QClipboard::Selection));
                return false;
            case QEvent::Drop:
                if (auto* edit = qobject_cast<QLineEdit*>(watched))
                    guardOf(edit)->pasting(static_cast<QDropEvent*>(event)->mimeData()->text());
                return false;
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
        // Ctrl+Shift+Insert pastes the selection where the platform has one, as the field does.
        QClipboard* clipboard = QGuiApplication::clipboard();
        const bool selection = key->key() == Qt::Key_Insert &&
                               key->modifiers().testFlag(Qt::ControlModifier) &&
                               clipboard->supportsSelection();
        guard->pasting(clipboard->text(selection ? QClipboard::Selection : QClipboard::Clipboard));
        return false;
    }

    // The "Paste" entry of a line edit's standard context menu tells the guard what it pastes.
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
                guardOf(edit)->pasting(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
                edit->paste();
            });
        }
    }
};

QPointer<OneLineFields> installed;

}  // namespace

void InstallOneLineFields() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || (installed && installed->parent() == application)) return;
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
