#pragma once
// TFormRecipient: the recipients list edited on a working copy, with a test of a partner's FTP
// access. Apply hands the working copy back; Cancel drops it.

#include <QDialog>
#include <string>
#include <vector>

#include "core/recipient_editor.h"
#include "ui/ui_common.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace exchange_ui {

class TFormRecipient : public QDialog {
    Q_OBJECT
public:
    // records: the list (ListBox1); selected: the recipient chosen in the exchange window.
    TFormRecipient(const Hooks& hooks, QWidget* exchangeWindow, std::vector<std::string> records,
                   int selected);

    bool applied() const { return applied_; }
    // The working copy (the list after Apply).
    const std::vector<std::string>& records() const { return editor_.records(); }
    void setKeyringNote(const QString& note);

    QListWidget* ListBoxRecipient;
    QLineEdit* EditSearch;
    QPushButton* SearchBtn;
    QToolButton* AddBtn;
    QToolButton* UpBtn;
    QToolButton* DownBtn;
    QToolButton* RemoveBtn;
    QLineEdit* Edit8;  // company
    QLineEdit* Edit1;  // name
    QLineEdit* Edit2;  // e-mail
    QCheckBox* CheckBoxFTP;
    QLineEdit* Edit4;  // FTP address
    QLineEdit* Edit5;  // user
    QLineEdit* Edit6;  // password
    QLineEdit* Edit7;  // port
    QPushButton* TryBtn;
    QPushButton* ApplyBtn;
    QPushButton* CancelBtn;
    QLabel* KeyringNote;

    void ListBoxRecipientClick();
    void Edit1Change();
    void CheckBoxFTPClick();
    void AddBtnClick();
    void RemoveBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void SearchBtnClick();
    void TryBtnClick();
    void ApplyBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    exchange::RecipientBoxes readBoxes() const;
    void showBoxes(const exchange::RecipientBoxes& boxes);
    void showEnabled();
    void refillNames();

    Hooks hooks_;
    QWidget* exchangeWindow_;
    exchange::RecipientEditor editor_;
    std::vector<QLabel*> mainLabels_;
    std::vector<QLabel*> ftpLabels_;
    bool filling_ = false;
    bool applied_ = false;
};

}  // namespace exchange_ui
