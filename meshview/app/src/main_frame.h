#pragma once
// The viewer's document (the scene, no file content) and its one top-level window: the 3D view,
// a status bar that shows progress, no menu bar. The frame turns a path into the mesh shown,
// choosing the reader by the file's extension, and exports the mesh as STL.
//
// Loads pump events while they read (the progress display must move), so whatever asks for
// another load or for closing the window meanwhile waits for the load's end: pending paths
// collapse into one load of the last, and a pending close closes afterwards.

#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "full_screen.h"
#include "key_table.h"
#include "meshview/model/scene.h"
#include "meshview/progress/dialog_process.h"
#include "meshview/progress/status_bar_progress.h"
#include "meshview/view/application_view.h"

namespace meshview {

class CFacetraViewerDoc {
public:
    explicit CFacetraViewerDoc(stRegistryKey* settings) : scene_(settings) {}

    cScene& Scene() { return scene_; }
    // The document's name as the caption shows it: the command line's file name, or
    // "Untitled".
    const QString& Title() const { return title_; }
    void SetPathName(const QString& path);
    // Ctrl+N: untitled, no path; the scene keeps what it shows.
    void NewDocument();

private:
    cScene scene_;
    QString title_ = QStringLiteral("Untitled");
    QString path_;
};

enum class eExtension { Stl, Obj, Rsm, Other };
// The extension from the path's last "." to its end, without regard to letter case (a "." in a
// folder name counts when the file name has none, as the loading rule has it).
eExtension ExtensionOf(const QString& path);
// The caption's part for a loaded file: the path after its last separator.
QString FileTitleOf(const QString& path);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(CFacetraViewerDoc& document, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CFacetraViewerView* GetAppView() const { return view_; }
    CStatusBarProgressInterface* StatusBar() const { return statusBar_; }
    CDialogProcess& Progress() { return progress_; }
    CFacetraViewerDoc& Document() { return document_; }

    // Loads one file into the emptied scene. While a load runs, the path waits for its end.
    void LoadMeshFile(const QString& path);
    bool IsLoading() const { return loading_; }
    // Runs one of the program's commands (frame or view); false when none handles it.
    bool RunCommand(uint32_t command);
    // The merged key table of frame and view.
    const std::vector<stAccelEntry>& Accelerators() const { return accelerators_; }
    // The key's command when the widget's keys are the frame's to translate.
    std::optional<uint32_t> TranslateKey(QWidget* target, int key,
                                         Qt::KeyboardModifiers modifiers) const;
    // Events that must wait for a running load (close, drops); true when taken.
    bool GateEvent(QObject* receiver, QEvent* event);

    void ResetInteraction();
    void SetRestingStatusText(const std::wstring& text);
    const std::wstring& RestingStatusText() const { return restingStatusText_; }
    // The frame's part of the caption; the caption shows it with the document's name.
    void SetFrameTitle(const QString& title);
    void UpdateCaption();

    // The kept path of the last command line that named one (empty at start).
    const QString& CommandLinePath() const { return commandLinePath_; }
    void SetCommandLinePath(const QString& path) { commandLinePath_ = path; }
    void OnOpenCommandLine(const QString& path);

    void OnFileOpen();
    void OnFileSaveAs();
    void OnFileNew();
    // The CAP, NUM and SCRL panes of the status bar follow the lock keys.
    void RefreshLockPanes();
    static constexpr const char* kLockPaneNames[3] = {"CAP", "NUM", "SCRL"};
    void OnToggleFullScreen();
    cFullScreenHostWnd* FullScreenWindow() const { return fullScreen_; }

signals:
    // After each load, with its result (the tests and the start-up measurement wait for it).
    void loadFinished(const QString& path, bool loaded);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool LoadOne(const QString& path);
    bool BelongsToFrame(QObject* object) const;
    static std::optional<QString> DroppedPath(const QMimeData* mime);

    CFacetraViewerDoc& document_;
    CFacetraViewerView* view_ = nullptr;
    CStatusBarProgressInterface* statusBar_ = nullptr;
    CDialogProcess progress_;
    std::wstring restingStatusText_;
    QString frameTitle_ = QStringLiteral("FacetraViewer");
    QString commandLinePath_;
    std::vector<stAccelEntry> accelerators_;
    cFullScreenHostWnd* fullScreen_ = nullptr;
    QLabel* lockPanes_[3] = {};

    bool loading_ = false;
    std::optional<QString> pendingPath_;
    bool closePending_ = false;
};

}  // namespace meshview
