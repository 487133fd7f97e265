#pragma once
// The help viewer: shows a ".txt" help document of a button; a double click on the logo makes the
// text editable and shows "Save", which writes it back.

#include <QDialog>
#include <QLabel>

#include "launcher_ui/ui_support.h"

class QPlainTextEdit;
class QPushButton;

namespace launcher_ui {

class DoubleClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }
};

class TFormHelp : public QDialog {
    Q_OBJECT
public:
    explicit TFormHelp(FormHooks hooks, QWidget* parent = nullptr);

    // The file shown; loaded at every show.
    QString Path;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    DoubleClickLabel* Logo = nullptr;

    void LogoDblClick();
    // Writes the text back to Path; false (with the message shown) when that failed.
    bool SaveBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    FormHooks hooks_;
    bool loadedAsUtf8_ = false;
};

}  // namespace launcher_ui
