#pragma once
// "Number List": the combinations of suffix, revision and variant already used for a number.

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace paperella {

class TFormList : public QDialog {
    Q_OBJECT
public:
    explicit TFormList(QWidget* mainForm);

    // The list lines the window is to show (before FormShow cleans them up).
    void setLines(const std::vector<std::string>& lines);

    QListWidget* ListBox1 = nullptr;
    QPushButton* ExitBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    QWidget* mainForm_;
    std::vector<std::string> lines_;
};

}  // namespace paperella
