#pragma once
// TForm1, Strukton's main window: one BOM with its header (title, lock, total weight, date,
// creator, hints), a row of buttons, the header grid and the BOM grid with a thumbnail per row,
// menus for files, views, exports and extras, and a popup menu for the selected row.
//
// Other windows bind to it through its public parts, as forms of one program do: the menu and
// popup actions (connect to `triggered`), the grid model (record edits), the row-selection
// update and the signals below. The actions of commands that other windows carry out do nothing
// until those windows are bound.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bom/build.h"
#include "bom/companions.h"
#include "bom/container.h"
#include "bom/start_up.h"
#include "bom/thumbnails.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTableWidget;
class QTimer;
class TColorButton;
class TOutlookBtn;

namespace strukton {

class BomGridModel;
class ExcelExports;
class ProgressPanel;
class TFormAbout;
class TFormCompare;
class TFormMatrixBOM;
class TFormComment;
class TFormDetails;
class TFormSaveOptions;
class TFormVersionCheck;
class TFormPartProductName;
class TFormMaterialName;
class TFormWeightDensity;
class TFormMerge;
class TFormRemovePart;
class TFormDeleteNoneVolumes;
class TFormValueList;

// What the program was started with.
struct StartOptions {
    std::vector<std::string> arguments;  // the command line without the program
    std::filesystem::path programPath;   // the running program (its own container lies beside)
};

// Files the user picks; the default shows the file dialogs. Empty: cancelled.
enum class FileRequest { OpenContainer, SaveContainer, SaveText, OpenVZK3D, OpenDrawing };
using FileChooser = std::function<std::filesystem::path(FileRequest, const std::string& proposal)>;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(const StartOptions& options, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- the open BOM ----
    bom::BomSession session;
    bom::ThumbnailList thumbnails;
    bom::ViewerPaths viewers;                 // the companions in the BOM folder
    std::filesystem::path CompContainerPfad;  // the compare container's temporary folder
    bool NeuesProjekt = false;                // never saved: the next save is a Save as
    bool ProjektGeaendert = false;            // changed since the last save
    bool OpenOhneDialog = false;              // the next open takes its file without a dialog
    bool Struktonview = false;
    std::string SuchWort;            // the text the search found last
    bom::StruktonSettings settings;  // strukton.ini (the compare window's part too)

    bool bomLoaded() const;  // the BOM has a title
    bool BOMLocked() const { return session.header.locked; }
    bom::View view() const { return session.view; }
    BomGridModel* gridModel() const { return model_; }
    int currentRow() const;
    // Selects a grid row (ignored when it does not exist).
    void selectRow(int row);

    // ---- commands of this window ----
    void OpenBtnClick();
    // Each returns true when the BOM was saved.
    bool Save1Click();
    bool Saveas1Click();
    bool SaveProjectBtnClick();
    // Asks to save a new or changed BOM first: false when the action must stop.
    bool savePrompt();
    // The end of the session (a logout's SIGTERM): the window closes as Close does, without the
    // save question, its temporary folders removed; after a build or save that still runs.
    void endWithoutSaving();
    // The build (`DoHandShakeFileClick`); false when it failed.
    bool DoHandShakeFileClick();
    void RefreshBtnClick();
    void CBViewModeChange(int index);
    void HideNoneVolumeBtnClick();
    void SymmetryBtnClick();
    void StringGrid1Click();
    void StringGrid1DblClick();
    void SearchBtnClick();
    void Saveastextfile3Click();
    void HelpBtnClick();
    void CopyPartNumbertoClipboard1Click();
    // Compares the loaded BOM with an older container and shows the result.
    void CompareBtnClick();
    // "Matrix BOM": a family BOM started from the loaded BOM, in the matrix window.
    void MatrixBtnClick();
    // The version check on the BOM's compare file, with the version-check window when parts
    // share a part number; the result goes to versionmissmatch.vzk.
    void DoVersionCheckClick();
    // "Update BOM" offered after an edit (button and menu item).
    void setUpdateBomEnabled(bool enabled);
    // `NeedWeightRefresh`: product weights wait for Update BOM.
    void setNeedWeightRefresh(bool need);

    // ---- edits of the row's part and record ----
    void MirrorFlag1Click();
    // The new name, or nothing when cancelled (also the version-check window's name edit).
    std::optional<std::string> PartProductName1Click();
    void Material1Click();
    void Weight1Click();
    void MergeProduct1Click();
    void RemovePart1Click();
    void ToggleShowHide1Click();
    void RemoveDrawing1Click();
    void DeleteNoneVolumesBtnClick();
    void AddReplace3DData1Click();
    void Remove3DData1Click();
    void AddReplaceDrawing1Click();
    std::string Antwort = "non";  // of the remove-part dialog: "non", "one" or "all"

    // ---- viewers and comments ----
    void ShowImgBtnClick();
    void View2DBtnClick();
    void Show3DBtnClick();
    void Showlogfile1Click();
    void ShowCommentBtnClick();
    void AddComment1Click();
    void DeleteComment1Click();

    // ---- the value list ----
    void ShowValueList1Click();
    // The record of the row in `EditGridPos` into the boxes; false when none holds its row key.
    bool ReadValuesClick();
    // The boxes over the record at `EditListPos`.
    void WriteValuesClick();

    // While a build, open, save or export runs, the BOM commands are disabled.
    class BusyScope {
    public:
        explicit BusyScope(TForm1& form);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        TForm1& form_;
    };
    bool busy() const { return busy_ > 0; }

    // ---- seams ----
    FileChooser chooseFile;
    // Opens a family container (".fom") in the matrix BOM; without it nothing opens.
    std::function<void(const std::filesystem::path&)> openFamilyContainer;
    // The end of the program in Struktonview mode (default: the application quits).
    std::function<void()> endProgram;

    // ---- controls ----
    QLabel* PictolistLocked = nullptr;
    QLabel* ModellName = nullptr;
    QLabel* GesamtGewicht = nullptr;
    QLabel* ErstellDatum = nullptr;
    QLabel* Ersteller = nullptr;
    QLabel* LabelHinweise = nullptr;
    QLabel* Hinweise = nullptr;
    QLineEdit* Edit1 = nullptr;
    TColorButton* SearchBtn = nullptr;
    TColorButton* RefreshBtn = nullptr;
    TColorButton* OpenBtn = nullptr;
    TColorButton* CompareBtn = nullptr;
    TColorButton* SaveProjectBtn = nullptr;
    QComboBox* CBViewMode = nullptr;
    TColorButton* ExcelConfigBtn = nullptr;
    TColorButton* SendToExcelBtn = nullptr;
    TColorButton* AssemblyChartBtn = nullptr;
    TColorButton* MirrorBtn = nullptr;
    TColorButton* HideNoneVolumesBtn = nullptr;
    TColorButton* DeleteNoneVolumesBtn = nullptr;
    TOutlookBtn* ShowImgBtn = nullptr;
    TOutlookBtn* ShowCommentBtn = nullptr;
    TOutlookBtn* View2DBtn = nullptr;
    TOutlookBtn* Show3DBtn = nullptr;
    QTableWidget* StringGrid2 = nullptr;  // the header grid: its column widths drive the BOM grid
    QTableView* StringGrid1 = nullptr;
    QLabel* Logo = nullptr;
    QLabel* LabelVorkommen = nullptr;
    TColorButton* HelpBtn = nullptr;
    TColorButton* CloseBtn = nullptr;
    ProgressPanel* Progressbar = nullptr;

    // Main menu.
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Saveas1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* QuantityBOM1 = nullptr;   // "Single Level BOM"
    QAction* StructureBOM1 = nullptr;  // "Multi Level BOM"
    QAction* MatrixBOM1 = nullptr;
    QAction* HidePartsProductswithhintNoneVolume1 = nullptr;
    QAction* UpdateBOM1 = nullptr;
    QAction* SendtoExcel1 = nullptr;
    QAction* Saveastextfile3 = nullptr;
    QAction* ExcelCommentList1 = nullptr;
    QAction* DeleteNoneVolumes1 = nullptr;
    QAction* SymmetryProduct1 = nullptr;
    QAction* Contents1 = nullptr;
    QAction* About1 = nullptr;
    // Actions of the buttons whose commands other windows carry out.
    QAction* CompareBOM1 = nullptr;     // "Compare BOM"
    QAction* AssemblyChart1 = nullptr;  // "Create Assembly Flowchart"
    QAction* ShowImg1 = nullptr;        // "Show image"
    QAction* ShowComment1 = nullptr;    // "Show comment"
    QAction* View2D1 = nullptr;         // "Show 2D data"
    QAction* Show3D1 = nullptr;         // "Show 3D data"

    // Popup menu of the grid.
    QMenu* PopupMenu1 = nullptr;
    QAction* Details1 = nullptr;
    QAction* CopyPartNumbertoClipboard1 = nullptr;
    QMenu* Image1 = nullptr;
    QAction* ShowImage1 = nullptr;
    QAction* ReplaceImage1 = nullptr;
    QMenu* Comment1 = nullptr;
    QAction* ShowEditComment1 = nullptr;
    QAction* AddComment1 = nullptr;
    QAction* RemoveComment1 = nullptr;
    QMenu* Drawing2D1 = nullptr;
    QAction* ShowDrawing1 = nullptr;
    QAction* AddReplaceDrawing1 = nullptr;
    QAction* RemoveDrawing1 = nullptr;
    QMenu* Data3D1 = nullptr;
    QAction* Show3DData1 = nullptr;
    QAction* AddReplace3DData1 = nullptr;
    QAction* Remove3DData1 = nullptr;
    QAction* ModifyValues1 = nullptr;  // the sub-menu below
    QMenu* ModifyValuesMenu = nullptr;
    QAction* MirrorFlag1 = nullptr;
    QAction* PartProductName1 = nullptr;
    QAction* Material1 = nullptr;
    QAction* Weight1 = nullptr;
    QAction* RemovePart1 = nullptr;
    QAction* MergeProduct1 = nullptr;
    QAction* ToggleShowHide1 = nullptr;
    // The hidden menu of the logo, armed by a double click on it.
    QMenu* PopupMenuMond = nullptr;
    QAction* ShowValueList1 = nullptr;
    QAction* Showlogfile1 = nullptr;

    // Secondary windows.
    TFormDetails* FormDetails = nullptr;
    TFormSaveOptions* FormSaveOptions = nullptr;
    TFormComment* FormComment = nullptr;
    TFormVersionCheck* FormVersionCheck = nullptr;
    TFormAbout* FormAbout = nullptr;
    TFormPartProductName* FormPartProductName = nullptr;
    TFormMaterialName* FormMaterialName = nullptr;
    TFormWeightDensity* FormWeightDensity = nullptr;
    TFormMerge* FormMerge = nullptr;
    TFormRemovePart* FormRemovePart = nullptr;
    TFormDeleteNoneVolumes* FormDeleteNoneVolumes = nullptr;
    TFormValueList* FormValueList = nullptr;
    TFormCompare* FormCompare = nullptr;
    TFormMatrixBOM* FormMatrixBOM = nullptr;
    ExcelExports* excelExports = nullptr;  // the spreadsheet outputs

signals:
    // After every row-selection update, with the current row (-1 for none).
    void rowSelectionUpdated(int row);
    // After every build, with its success.
    void buildFinished(bool ok);
    // The window closes for good (the compare window closes with it).
    void closing();
    // The user closed the window (its close was accepted): the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    void layoutControls();
    void FormShow();
    void Timer1Timer();
    void Timer2Timer();
    void applyHeaderWidths();
    void setView(bom::View view);
    void showHeader();
    void setRowButton(TOutlookBtn* button, const char* picture, bool enabled);
    void setSearchColor(uint32_t windowsColor);
    // OtherName: the file stays as it is, and the user wants to save under another name.
    enum class SaveResult { Saved, NotSaved, OtherName };
    SaveResult saveTo(const std::filesystem::path& container, bool saveAs, bool lock);
    // After a failed build (and no Update BOM pending) the save is refused with the reason.
    bool refuseUnbuiltSave();
    // Whether the file may be replaced: the stamp it must still have then, or nothing when it must
    // stay (another user saved it since it was opened here and the user keeps theirs, or it is
    // locked now); `saveAs` then tells whether the user wants to save under another name.
    std::optional<bom::FileStamp> agreeToReplace(const std::filesystem::path& container,
                                                 bool& saveAs);
    void switchToSingleLevelForSave();
    bool closeQuery();
    // The steps of a close after its question: folders removed, settings written, `closing`.
    void finishClose();
    void showError(const std::string& message);
    void resolveConflicts(bom::VersionConflicts& conflicts);
    void finishGridDisplay();
    // The hint counter as before a build: "000" in grey.
    void clearHintCounter();
    void setBusy(bool busy);
    void viewFromMenu(int index);
    void clearHeader();
    // Deletes the BOM folder when Strukton is the one to: its own temporary folder or the BOM
    // working folder of a macro run.
    void removeBomFolder();
    // Extracts a container with the progress panel; a failure is shown under the caption.
    bool unpackContainer(const std::filesystem::path& container,
                         const std::filesystem::path& folder, const char* failureCaption);
    void connectEditCommands();
    // After an edit of values: changed, Update BOM offered, the grid repainted.
    void afterPartEdit(bool weights);
    // After per-part files changed: changed, the row's commands follow the flags.
    void afterFileEdit();
    std::string currentImageKey() const;
    // Add/Replace: the chosen file copied over the part's file, then its flags set.
    void addPartFile(FileRequest request, const char* suffix, bom::Field field);
    // Remove: the part's file deleted, then its flags cleared; false when it stays.
    bool removePartFile(const char* suffix, bom::Field field);
    // A Yes/No question under "Strukton"; true for Yes. With `noByDefault` Enter answers No.
    bool askYesNo(const QString& question, bool noByDefault = false);
    void warning(const QString& text, const QString& caption);

    StartOptions options_;
    bom::StartPlan plan_;
    BomGridModel* model_ = nullptr;
    std::unique_ptr<bom::TempBomFolder> tempFolder_;
    std::unique_ptr<bom::TempBomFolder> compareFolder_;  // CompContainerPfad while in use
    bool OnShowNurEinmal = false;
    bool DoNotDraw = false;
    bool closeChecked_ = false;
    bool endWhenIdle_ = false;
    bool gridShownAfterBuild_ = false;
    int rowAtPress_ = -1;  // the current row when the mouse was last pressed on the grid
    int busy_ = 0;
    class QActionGroup* bomCommands_ = nullptr;  // disabled while busy
    QWidget* header_ = nullptr;                  // the header group, disabled while busy
    // The bands (header, grids, logo and buttons) in the design's places; they scroll where the
    // window is smaller than they need.
    QWidget* bands_ = nullptr;
    std::string startError_;  // the export file could not be read
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

}  // namespace strukton
