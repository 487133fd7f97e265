#pragma once
// The installer's wizard: the first window and its pages, which lead to the install sequence.

#include <QWidget>
#include <filesystem>
#include <span>

#include "install.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tessasetup {

class TFormMain;
class TFormWelcome;
class TFormLicense;
class TFormInstDirectory;
class TFormOptions;
class TFormOverview;
class TFormProgress;
class TFormFinish;

// A page of the wizard: caption, head band, texts and buttons.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(TFormMain& main, const char* objectName);
    QPushButton* button(const char* name) const;
    // The page at its designed size, or larger where its texts need more room; all pages take
    // the size of the largest (TFormMain::fitPagesAlike).
    void fitToTexts();
    // The size the page's texts need, and its height at a width.
    QSize sizeForTexts();
    int heightAt(int width);

protected:
    // The tall picture at the left of the welcome and finish pages; before the heading.
    void sidePicture();
    // The head band: a white band with the heading and a small picture, or the heading beside
    // the side picture.
    void heading(const QString& title, const QString& subtitle = {});
    QLabel* text(const QString& text);
    QPushButton* addButton(const char* name, const QString& caption);
    QString product(QString text) const;  // "SOFTWARE" replaced by the product's name
    void go(QWidget* next);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    TFormMain& main_;
    QHBoxLayout* top_;
    QVBoxLayout* body_;
    bool sidePicture_ = false;
    QWidget* buttons_;
    bool askOnClose_ = true;
};

class TFormWelcome : public Page {
    Q_OBJECT
public:
    explicit TFormWelcome(TFormMain& main);
};

class TFormLicense : public Page {
    Q_OBJECT
public:
    explicit TFormLicense(TFormMain& main, const QString& agreement);
    QRadioButton* RBAccept;
    QRadioButton* RBNotAccept;
};

class TFormInstDirectory : public Page {
    Q_OBJECT
public:
    explicit TFormInstDirectory(TFormMain& main);
    QLineEdit* Edit1;
    bool DirExists = false;
    void NextClick();
    void BrowseClick();

protected:
    void showEvent(QShowEvent* event) override;
};

class TFormOptions : public Page {
    Q_OBJECT
public:
    explicit TFormOptions(TFormMain& main);
    QCheckBox* CBMenu;
    QRadioButton* RBAllUsers;
    QRadioButton* RBCurrentUserOnly;
    QCheckBox* CBDesktop;
    QCheckBox* CBAssociation;
    Tasks tasks() const;

protected:
    void showEvent(QShowEvent* event) override;
};

class TFormOverview : public Page {
    Q_OBJECT
public:
    explicit TFormOverview(TFormMain& main);
    QPlainTextEdit* Memo1;

protected:
    void showEvent(QShowEvent* event) override;
};

class TFormProgress : public Page {
    Q_OBJECT
public:
    explicit TFormProgress(TFormMain& main);
    QLabel* PathLabel;
    QProgressBar* ProgressBar1;
    QPushButton* BackBtn;
    void TimerUnpack();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CancelClick();
    void BackClick();
    bool running_ = false;
    bool stop_ = false;
};

class TFormFinish : public Page {
    Q_OBJECT
public:
    explicit TFormFinish(TFormMain& main);
    QCheckBox* CBLaunch;
    void FinishClick();
};

// The first window: language, "OK" and "Abbort". Owns the pages.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    // `resources` carries "ZIPArchive", "Uninstaller" and "Lizenz".
    TFormMain(Configuration configuration, std::span<const resources::Resource> resources);
    ~TFormMain() override;

    void OKBtnClick();
    // The exit question; true on "Yes".
    bool exitQuestion(bool confirmation = false);
    // Ends the program.
    void quit();
    // The messages for programs of the install that run, and for a link in the install folder.
    void runningMessage();
    void linkMessage(const std::string& link);

    // Shows a page centred on this window.
    void showPage(QWidget* page);
    // Gives every page one size, the largest that any of them needs, so that the wizard stands
    // still from page to page.
    void fitPagesAlike();
    // Centres this window on the screen's work area; before it shows.
    void centreOnScreen();

    const Configuration& configuration() const { return configuration_; }
    std::span<const resources::Resource> resources() const { return resources_; }
    std::filesystem::path ZIPPath;
    std::string userName;  // the logged-on user's; set at start

    QString CancelSetup;
    QString FolderExists;

    TFormWelcome* FormWelcome;
    TFormLicense* FormLicense;
    TFormInstDirectory* FormInstDirectory;
    TFormOptions* FormOptions;
    TFormOverview* FormOverview;
    TFormProgress* FormProgress;
    TFormFinish* FormFinish;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void removeArchive();
    Configuration configuration_;
    std::span<const resources::Resource> resources_;
    QComboBox* language_;
};

// The standard message box with a warning icon and OK.
void plainBox(const QString& text, const QString& title);

}  // namespace tessasetup
