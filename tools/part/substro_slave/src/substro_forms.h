#pragma once
// Substro_slave's secondary windows: the material list window with its list-path window and
// list-item dialog, and the designation, custom material and fixed weight dialogs that compose a
// body's material name. Each is owned by the window it opens from, so it stays above that window
// while it shows.

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "material_list.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;

namespace substro {

// What the windows share with the body dialog.
struct SubstroState {
    std::string toolKey;      // "Tessa\<settings key>"
    std::string customerId;   // lower-cased edition word
    std::string matListPfad;  // the list the material list window shows
    std::string matName;      // composed by the last successful name dialog
};

class FormModify;
class FormMatListePfad;
class FormAddMat;

// "Material List": picks a material, and keeps the registered lists.
class FormMatList : public QDialog {
public:
    FormMatList(SubstroState& state, QWidget* owner);
    void setDialogs(FormModify* modify, FormMatListePfad* paths, FormAddMat* addMat);

    // Shown modally; true when a material was chosen (its line is selectedLine()).
    bool choose();

    // The registered lists (full paths) and the chooser's entry.
    void setRegisteredLists(const std::vector<std::string>& paths);
    const std::vector<std::string>& registeredLists() const { return registered_; }
    void addRegisteredList(const std::string& path);
    void removeRegisteredList(int index);
    int chosenList() const;
    void setColumnWidths(const std::array<int, 9>& widths);
    std::array<int, 9> columnWidths() const;
    // The place it was last shown at, once it has shown.
    std::optional<QPoint> lastPlace() const { return lastPlace_; }

    // The list shown, and the line of the current row (none: the row shows no line).
    const MaterialList& list() const { return list_; }
    std::optional<size_t> currentLine() const;
    std::string currentLineText() const;
    // The line chosen by the last successful choose().
    const std::string& chosenLine() const { return chosenLine_; }
    // The title of the designation column.
    QString designationTitle() const;
    // The groups of the shown list's material lines.
    std::vector<std::string> materialGroups() const;

    void CBMatFilesChange();
    // The import wrote the registered list's file: the window shows the list again.
    void showImported(const std::string& path);
    void LoadMatListClick(const std::string& path);
    void DoFilterSearchClick();
    void FilterFillClick();
    void RemoveFilterClick();
    void ApplyMaterialClick();
    void AddClick();
    void ModifyClick();
    void RemoveClick();
    void MoveClick(bool up);
    void UndoClick();
    void SaveClick();
    void SaveAsClick();
    void OpenClick();

    QComboBox* ComboBoxFilter = nullptr;
    QLineEdit* EditFilter = nullptr;
    QGroupBox* MatListGroup = nullptr;
    QComboBox* CBMatFiles = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* SaveAsBtn = nullptr;
    QPushButton* UndoBtn = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* ModifyBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* UpBtn = nullptr;
    QPushButton* DownBtn = nullptr;
    QTableWidget* Grid = nullptr;
    QMenu* GridMenu = nullptr;
    QAction* SearchForItem = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showList(std::vector<std::string> lines, const std::string& path, const ListStamp& stamp);
    void forgetList();
    // A name picked in the chooser: the edits of the shown list are saved or dropped as the user
    // says before the picked list replaces it.
    void chooserPicked();
    // The chooser on the name of the list shown (none for the sample list).
    void showChooserOnShownList();
    // Asks whether to save the unsaved edits of the shown list before they go; false when they
    // are to stay (Cancel, or a save that did not write them).
    bool editsMayGo();
    // Saves the shown list to its file; false when it was not written (the user kept another
    // user's save of the file, or the write failed), and the list then stays unsaved.
    bool saveShownList();
    void refill();
    void selectLine(size_t line);
    void rowClicked();
    void updateEditButtons();
    void fitLastColumn();
    bool save(const std::string& file, ListStamp* stamp = nullptr);

    SubstroState& state_;
    FormModify* modify_ = nullptr;
    FormMatListePfad* paths_ = nullptr;
    FormAddMat* addMat_ = nullptr;
    MaterialList list_;
    ListStamp shownStamp_;  // what the shown list's file held when it was read or last saved
    std::vector<std::optional<size_t>> rowLines_;  // the line each row shows
    std::vector<std::string> registered_;
    std::string chosenLine_;
    bool chosen_ = false;  // Abbruch is its opposite
    int visRows_ = 0;
    std::optional<QPoint> lastPlace_;
};

// "Material List - File Path": registers and removes lists, and moves them to and from the
// spreadsheet program.
class FormMatListePfad : public QDialog {
public:
    FormMatListePfad(FormMatList& matList);
    void showFor(int selected);
    void refresh();

    void OpenNewClick();
    void RemoveListClick();
    void ExpToExcelClick();
    void ImpFromExcelClick();

    QListWidget* LBMatLists = nullptr;

private:
    FormMatList& matList_;
};

// "Create new list item" / "Modify list item".
class FormAddMat : public QDialog {
public:
    explicit FormAddMat(FormMatList& matList);
    // Add mode keeps the fields of its last use; modify mode starts from the row's four cells.
    bool edit(const std::optional<std::vector<std::string>>& row);
    const std::string& line() const { return line_; }
    void ApplyClick();

    QComboBox* Group = nullptr;
    QLineEdit* Designation = nullptr;
    QLineEdit* Density = nullptr;
    QLineEdit* Remark = nullptr;

private:
    FormMatList& matList_;
    std::string line_;
    std::array<QString, 4> shown_;  // the fields as the dialog showed them
};

// " Modify": designation, tolerance and treatment of a material chosen from a list.
class FormModify : public QDialog {
public:
    FormModify(SubstroState& state, FormMatList& matList);
    bool compose(const std::string& designation);
    void setTreatments(const std::vector<std::string>& treatments);
    QStringList treatments() const;
    // Fields 8 and 9 of the chosen line, taken at the designation check.
    const std::string& zusatzSpalten() const { return zusatzSpalten_; }
    void ApplyClick();

    QGroupBox* DesignationBox = nullptr;
    QLineEdit* Designation = nullptr;
    QComboBox* Sign = nullptr;
    QComboBox* Tolerance = nullptr;
    QComboBox* Treatment = nullptr;

private:
    SubstroState& state_;
    FormMatList& matList_;
    std::string zusatzSpalten_;
    std::array<QString, 3> shown_;  // designation, tolerance and treatment as shown
};

// "Custom Material": a material that is in no list, with its density.
class FormCustomMat : public QDialog {
public:
    FormCustomMat(SubstroState& state, FormModify& modify, QWidget* owner);
    bool compose(const std::string& material, const std::string& density);
    const std::string& density() const { return density_; }
    void ApplyClick();

    QLineEdit* Designation = nullptr;
    QComboBox* Sign = nullptr;
    QComboBox* Tolerance = nullptr;
    QComboBox* Treatment = nullptr;
    QLineEdit* DensityEdit = nullptr;

private:
    SubstroState& state_;
    FormModify& modify_;
    std::string density_;
    std::array<QString, 3> shown_;  // designation, tolerance and treatment as shown
};

// "Fixed Weight": a body's weight given instead of its density.
class FormFakeWeight : public QDialog {
public:
    FormFakeWeight(SubstroState& state, QWidget* owner);
    bool compose(const std::string& material);
    double weight() const { return weight_; }
    void ApplyClick();

    QLineEdit* Designation = nullptr;
    QLineEdit* Weight = nullptr;

private:
    SubstroState& state_;
    double weight_ = 0;
    QString shown_;  // the designation as shown
};

}  // namespace substro
