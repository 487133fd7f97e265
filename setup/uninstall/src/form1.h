#pragma once
// The uninstaller's window: reads the log beside the program, removes the installation on
// "Uninstall >" and deletes its own program on "Close".

#include <QWidget>
#include <filesystem>
#include <functional>

#include "uninstaller.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace uninstaller {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `program`: the uninstaller's file, beside which the log lies. `selfDelete` removes it and
    // ends the program (the shared routine for the real program).
    TForm1(std::filesystem::path program, std::function<void()> selfDelete);

    // Reads the log; false when there is none, and the program ends without a window.
    bool FormShow();
    void UninstallBtnClick();
    void CancelBtnClick();

    QString headText() const;
    QString statusText() const;

private:
    std::filesystem::path program_;
    std::function<void()> selfDelete_;
    std::filesystem::path InfoFile;
    UninstallLog log_;
    bool KillSelf = false;

    QLabel* headTitle_;
    QLabel* headText_;
    QLabel* statusText_;
    QProgressBar* progressBar_;
    QPushButton* UninstallBtn;
    QPushButton* CancelBtn;
    QTimer* Timer1;
};

}  // namespace uninstaller
