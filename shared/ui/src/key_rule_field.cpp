#include "myfunctions/key_rule_field.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QValidator>
#include <vector>

namespace MyFunctions {
namespace {

QString ruled(const QString& text, const KeyRule& rule, bool byRule) {
    QString taken;
    for (char32_t c : text.toStdU32String()) {
        if (IsControlCharacter(c)) continue;
        taken += byRule ? QString::fromStdString(rule(c)) : QString::fromUcs4(&c, 1);
    }
    return taken;
}

// Every change of the field's text passes here before the field shows it or tells anyone. What
// the change put in (the part between what stayed before and after it) goes through the rule.
// Changes the program makes start the field's undo history anew; the user's edits (keys, pastes,
// drops) can be undone: only those are ruled.
class RuleValidator : public QValidator {
public:
    RuleValidator(QLineEdit* edit, KeyRule rule, KeyRuleOptions options)
        : QValidator(edit),
          edit_(edit),
          rule_(std::move(rule)),
          options_(options),
          last_(edit->text()) {}

    // The text of the key the user just pressed, for fields that take pasted text as it is.
    void typed(const QString& text) { typed_ = text; }

    State validate(QString& input, int& pos) const override {
        const QString typed = std::exchange(typed_, QString());
        if (!edit_->isUndoAvailable()) {
            last_ = input;
            return Acceptable;
        }
        const qsizetype shorter = std::min(last_.size(), input.size());
        qsizetype head = 0;
        while (head < shorter && last_[head] == input[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head &&
               last_[last_.size() - 1 - tail] == input[input.size() - 1 - tail])
            ++tail;
        const QString inserted = input.mid(head, input.size() - head - tail);
        const bool byRule = options_.rulePastedText || (!typed.isEmpty() && inserted == typed);
        const QString taken = ruled(inserted, rule_, byRule);
        if (taken != inserted) {
            input = input.left(head) + taken + input.right(tail);
            pos = int(input.size() - tail);
        }
        last_ = input;
        return Acceptable;
    }

private:
    QLineEdit* edit_;
    KeyRule rule_;
    KeyRuleOptions options_;
    mutable QString last_;
    mutable QString typed_;
};

// Notes typed characters for the validator and swallows the paste keys where they paste nothing.
// It watches the combo box too: the combo box has the focus and hands keys to its line edit
// directly, past any filter of the line edit.
class KeyWatch : public QObject {
public:
    KeyWatch(QObject* parent, RuleValidator* validator, bool pasteKeys)
        : QObject(parent), validator_(validator), pasteKeys_(pasteKeys) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) {
            if (validator_)
                validator_->typed(static_cast<QInputMethodEvent*>(event)->commitString());
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!pasteKeys_ && key->matches(QKeySequence::Paste)) return true;
            if (validator_) validator_->typed(key->text());
        }
        return false;
    }

private:
    QPointer<RuleValidator> validator_;  // gone with the line edit of a combo box made read-only
    bool pasteKeys_;
};

// The completer's entries: those the rule takes as they are.
class RuledEntries : public QSortFilterProxyModel {
public:
    RuledEntries(QComboBox* combo, KeyRule rule, QObject* owner)
        : QSortFilterProxyModel(owner), combo_(combo), rule_(std::move(rule)) {
        setSourceModel(combo->model());
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QString text =
            sourceModel()->index(row, combo_->modelColumn(), parent).data().toString();
        return FollowsKeyRule(text.toStdString(), rule_);
    }

private:
    QComboBox* combo_;
    KeyRule rule_;
};

}  // namespace

void SetKeyRule(QWidget* field, KeyRule rule, KeyRuleOptions options) {
    auto* combo = qobject_cast<QComboBox*>(field);
    QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
    if (!edit) return;
    // A second rule takes the place of the first.
    std::vector<QObject*> previous;
    for (QObject* owner : {static_cast<QObject*>(edit), static_cast<QObject*>(combo)})
        if (owner)
            for (QObject* child : owner->children())
                if (dynamic_cast<KeyWatch*>(child) || dynamic_cast<RuleValidator*>(child))
                    previous.push_back(child);

    auto* validator = new RuleValidator(edit, rule, options);
    edit->setValidator(validator);
    for (QObject* old : previous)
        delete old;
    edit->installEventFilter(new KeyWatch(edit, validator, options.pasteKeys));
    if (!combo) return;
    combo->installEventFilter(new KeyWatch(combo, validator, options.pasteKeys));
    if (QPointer<QCompleter> old = combo->completer()) {
        auto* completer = new QCompleter(combo);
        completer->setModel(new RuledEntries(combo, rule, completer));
        completer->setCaseSensitivity(old->caseSensitivity());
        completer->setCompletionMode(old->completionMode());
        completer->setFilterMode(old->filterMode());
        combo->setCompleter(completer);
        // The combo box may have deleted the one it made; one of an earlier rule goes here.
        if (old && dynamic_cast<RuledEntries*>(old->model())) old->deleteLater();
    }
}

}  // namespace MyFunctions
