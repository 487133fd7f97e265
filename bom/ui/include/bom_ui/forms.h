#pragma once
// The small windows around the BOM: details of a row, the version check, a part's comment, the
// options of "Save as..." and the about box. Each is modal where it is run with exec(); each
// sets its window class to its form name.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "bom/details.h"
#include "bom/steps.h"
#include "bom/text_file.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class TColorButton;

namespace strukton {

// "Details": how often the row's part or product occurs in its parent and overall.
class TFormDetails : public QDialog {
    Q_OBJECT
public:
    explicit TFormDetails(QWidget* parent = nullptr);

    // Fills the labels for the row (`FormShow`) with its picture (54 x 41).
    void fill(const bom::DetailsTexts& texts, const QImage& picture);
    // The product summary (`GetTPQuantitiesClick`) in the quantity lines.
    void setSummary(const bom::ProductSummary& summary);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* ModellName = nullptr;
    QGroupBox* QuantityBox = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TColorButton* EnlargeImageBtn = nullptr;
    TColorButton* View2DBtn = nullptr;
    TColorButton* View3DBtn = nullptr;
    TColorButton* ViewCommentBtn = nullptr;
    TColorButton* OKBtn = nullptr;

signals:
    // Each after the window was hidden; the window closes when the receiver is done.
    void enlargeImage();
    void view2D();
    void view3D();
    void viewComment();
};

// "Version Check": the parts whose part number is used with more than one name or version.
class TFormVersionCheck : public QDialog {
    Q_OBJECT
public:
    explicit TFormVersionCheck(QWidget* parent = nullptr);

    // Shows the conflicts modally; afterwards `conflicts` holds the entries left.
    void run(bom::VersionConflicts& conflicts, const std::string& customerId);

    // The name edit of the current grid row: the new name, or nothing when it was cancelled.
    std::function<std::optional<std::string>()> editNameAndVersion;

    // `RefreshList`: repeated entries, then entries whose part number is no longer shared.
    void RefreshList();
    // The entries and their row keys as shown.
    const bom::VersionConflicts& entries() const { return entries_; }
    // Runs the name edit on the selected entry (double click, "Edit Name and Version").
    void ListBox1DblClick();

    QListWidget* ListBox1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TColorButton* CloseBtn = nullptr;
    QLabel* Logo = nullptr;

signals:
    // An entry was chosen: the grid's row with this row key becomes the current row.
    void rowKeySelected(const std::string& rowKey);

protected:
    void done(int result) override;

private:
    void showEntries();
    void selectEntry(int index);

    bom::VersionConflicts entries_;
    std::string customerId_;
};

// The comment window: a part's comment shown, edited or added.
class TFormComment : public QDialog {
    Q_OBJECT
public:
    explicit TFormComment(QWidget* parent = nullptr);

    // Set by the caller before exec(): the comment file, the encoding it was read in (the ANSI
    // code page for a new one) and whether the BOM is locked.
    std::filesystem::path commentFile;
    bom::CommentEncoding encoding;
    bool locked = false;
    // True when a new comment is added, false when an existing one is shown.
    bool CancelBtnEnabled = false;

    bool Abbruch = true;
    bool Geaendert = false;

    QPlainTextEdit* Memo1 = nullptr;
    TColorButton* SaveBtn = nullptr;
    TColorButton* CancelBtn = nullptr;
    TColorButton* DeleteBtn = nullptr;

    // `SaveBtnClick` for the button pressed.
    void SaveBtnClick(TColorButton* pressed);
    void DeleteBtnClick();

signals:
    // The comment file was written: the BOM changed and the row's buttons follow the file.
    void commentStored();
    // "Delete": the caller removes the comment; it sets Abbruch when the user declines.
    void removeComment();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool store();
};

// "Save as...": what to save and whether to lock the BOM. OK only records the choice; Save as
// acts on it once a file was chosen.
class TFormSaveOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormSaveOptions(QWidget* parent = nullptr);

    bool Abbruch = true;
    bool withViewer() const;
    bool lockBom() const;

    QGroupBox* Options = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* CheckBoxLockBOM = nullptr;
    TColorButton* ColorButton1 = nullptr;  // OK
    TColorButton* ColorButton2 = nullptr;  // Cancel

protected:
    void showEvent(QShowEvent* event) override;
};

// "About".
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* WebLabel = nullptr;
    QLabel* MailLabel = nullptr;
};

}  // namespace strukton
