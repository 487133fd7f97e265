#pragma once
// The progress window of mesh loading and STL saving: a caption, one text line, a bar in 5 %
// steps and a "Completed %3d%%" line. The close box (the window's only button) and the Escape
// key ask to cancel.

#include <QDialog>
#include <QPointer>
#include <memory>

#include "meshview/core/progress.h"
#include "meshview/progress/input_guard.h"

#include <QLabel>
#include <QProgressBar>

namespace meshview {

class CProcessIfaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit CProcessIfaceDialog(QWidget* parent);

    // Moves the 20-step bar to percent; false (nothing changes) when it stays where it is.
    bool SetPercent(int percent);
    void OnCancel() { cancelled = true; }
    void ClearTexts();

    bool cancelled = false;
    QLabel* upperText;
    QLabel* percentText;
    QProgressBar* bar;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override { OnCancel(); }

private:
    // Sizes the window and places its controls for its font.
    void LayOut();
};

class CDialogProcess : public cProcProgressImpl {
public:
    CDialogProcess();
    ~CDialogProcess() override;

    // The frame sets itself as the parent: the dialog is created again over it.
    void SetParentWindow(QWidget* parent);
    CProcessIfaceDialog* Dialog() const { return dialog_; }

protected:
    void OnShow() override;
    void OnHide() override;
    void OnText(const std::wstring& text) override;
    void OnItemText(int item, const std::wstring& text) override;
    void OnPercentage(float percentage) override;
    int OnCheckCancel() override;
    void OnPump() override;

private:
    void CreateDialog();
    void RepaintNow();

    QPointer<QWidget> parent_;
    QPointer<CProcessIfaceDialog> dialog_;
    cInputGuard guard_;
};

}  // namespace meshview
