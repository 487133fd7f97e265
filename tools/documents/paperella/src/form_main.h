#pragma once
// Paperella's designation dialog: the project folder, the document type with its start-up
// document and frame size, and the designation with its number from the document list. It hands
// the result (or the cancel) back to the waiting document macro when it closes.

#include <QColor>
#include <QStringList>
#include <QTimer>

#include "apply_checks.h"
#include "document_list.h"
#include "paperella_settings.h"
#include "paperella_types.h"
#include "tooldialog/tool_dialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TOutlookBtn;

namespace paperella {

class TFormStartupDocs;
class TFormSetup;
class TFormList;

class TForm1 : public tooldialog::ToolDialog {
    Q_OBJECT
public:
    explicit TForm1(const QStringList& arguments);
    ~TForm1() override;

    Mode mode() const { return mode_; }
    Edition edition() const { return edition_; }
    DocType docType() const;
    // The document is a drawing whose name comes from CATIA. The stored type acts only in the
    // modes that choose it; renaming, versioning and migrating keep their designation.
    bool isDrawing() const;
    QString argument(int index) const;

    // The designation layout rule: which designation boxes show, and where the number box stands.
    void applyDesignationLayout();
    // "New #": the next number from the document list; with a sender problems are reported and a
    // missing list may be created, without one it is silent.
    void NewNumberBtnClick(bool withSender);
    void Settings1Click();
    // The settings dialog's Apply: the new list folder, a silent fetch under the rules still in
    // force, then the new length rules.
    void takeSettings(const QString& listFolder, const Nomenclature& rules);
    // The settings dialog's reset: the reset rules; the dialog then closes as cancelled.
    void takeResetSettings(const Nomenclature& rules);
    Nomenclature nomenclature() const;  // the rules in force (check boxes of the settings dialog)
    void setMaxLengths();

    // State, by the names the document macros' developers know.
    QString CustomerID;
    QString AppData;
    QString DocumentListPfad;
    QString DocListFile;
    QString BauteilBenennung;
    QString AlteBauteilBenennung;
    QString LoadMethod;
    QString StartUpDocumentPfad;
    QString MerkeComboBoxProjectDir;
    bool MerkeCheckBoxProjectDir = true;
    QString EditPartNumber1Text;
    int DrawingSizePos = 0;
    int ComboBoxStartUp0 = 0;
    int ComboBoxStartUp1 = 0;
    int ComboBoxStartUp2 = 0;
    int iPartNumberMin = 8;
    int iPartNumberMax = 8;
    int iPreNumberMin = 2;
    int iPreNumberMax = 2;
    int iSuffixMax = 1;
    bool bPartNumberOnlyNumber = false;
    bool Abbruch = true;
    bool ResetSettings = false;
    QColor WinCol;
    ListText ListBox1;  // the document list in use, between its load and its write
    std::vector<std::string> OldCommentLines;

    TFormStartupDocs* FormStartupDocs = nullptr;
    TFormSetup* FormSetup = nullptr;
    TFormList* FormList = nullptr;

    QMenuBar* MainMenu = nullptr;
    QAction* Settings1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CBProjectDir = nullptr;
    QCheckBox* CBSameAsTopProduct = nullptr;
    QLabel* LabelProjectDir = nullptr;
    QComboBox* ComboBoxProjectDir = nullptr;
    QLineEdit* EditSameAsTopProduct = nullptr;
    TOutlookBtn* SaveBtn = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QComboBox* ComboBoxDocType = nullptr;
    QLabel* LabelDrawingSize = nullptr;
    QComboBox* ComboBoxDrawingSize = nullptr;
    QLabel* LabelStartUp = nullptr;
    QComboBox* ComboBoxStartUp = nullptr;
    QPushButton* ManageStartUpDocsBtn = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* LabelPreNumber = nullptr;
    QComboBox* EditPartNumber1 = nullptr;
    QLabel* LabelPartNumber = nullptr;
    QLineEdit* EditPartNumber2 = nullptr;
    QLabel* LabelSuffix = nullptr;
    QComboBox* CBSa = nullptr;
    QPushButton* NewNumberBtn = nullptr;
    QLabel* LabelRevision = nullptr;
    QLineEdit* EditRevision = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* LabelVariant = nullptr;
    QLineEdit* EditVariant = nullptr;
    QLineEdit* EditDrawingName = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* Comment = nullptr;
    QPlainTextEdit* OldComment = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* InsertBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QLabel* Logo = nullptr;
    QLabel* HintLabel = nullptr;
    QTimer Timer1;

protected:
    void readToolOptions() override;
    void writeToolOptions() override {}
    bool validateToolInputs() override;
    tooldialog::FormPosition ownPlacement(tooldialog::FormPosition stored) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void FormShow();
    void FormActivate();
    void FormClose();
    bool ApplyBtnClick();
    bool recordInList(const ApplyOutcome& outcome);
    // The document list of a pre-number in the list folder.
    std::filesystem::path listFileOf(const QString& preNumber) const;
    void ComboBoxDocTypeChange(bool byUser);
    void CBProjectDirClick();
    void CBSameAsTopProductClick();
    void ComboBoxStartUpChange();
    void ComboBoxProjectDirChange();
    void SaveBtnClick();
    void ManageStartUpDocsBtnClick();
    void Timer1Timer();
    void LogoDblClick();
    void EditPartNumber1Change();
    void EditPartNumber1Select();
    void EditPartNumber2Change();
    void CBSaChange();
    void EditNameChange();
    void EditRevisionChange();
    void refreshStartUpNames();
    void selectRememberedStartUp();
    int& rememberedStartUp();
    void showDesignationBoxes(bool show);
    void restoreProjectDir();
    void placeBottomRow();
    // The width a box needs to show the longest of the texts whole.
    int widthForTexts(QWidget* box, const QStringList& texts) const;
    void setCaretKeepingText(QLineEdit* edit, const QString& text);
    int message(const QString& text, const QString& title, paperella::MessageKind kind,
                bool yesNo = false);
    void paintBox(QWidget* box, const QColor& colour);
    void normal(QWidget* box);
    void mark(QWidget* box);
    void disableWithFormColour(QWidget* box);
    QWidget* boxOf(Box box) const;
    Designation designationBoxes() const;
    void setDesignationBoxes(const Designation& d);
    void setPreNumberText(const QString& text);
    void applyKeyRules();
    bool isDesignationBox(QObject* watched) const;
    void endAsCancelled();
    PaperellaSettings settingsToStore() const;

    QStringList arguments_;
    Mode mode_ = Mode::Unnamed;
    Edition edition_ = Edition::Standard;
    QString revisionPreset_;
    bool insertPressed_ = false;
    // The boxes as the dialog showed them: presets and what argument 2 put into them.
    Designation shownBoxes_;
    bool closing_ = false;
    int clientHeight_ = 389;
    QWidget* client_ = nullptr;     // the controls above the bottom row
    QWidget* bottomRow_ = nullptr;  // logo, hint and buttons
    std::vector<std::string> recentProjectDirs_;
};

}  // namespace paperella
