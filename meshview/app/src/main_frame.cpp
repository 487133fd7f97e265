/*
 * Runs the main window: it builds the view, status bar and full-screen host, and carries out the
 * file commands. Paths from the Open dialog, a drop or the command line all go through
 * LoadMeshFile, which has LoadOne read them one at a time. While loading_ is set, new paths and
 * close requests are only noted, in pendingPath_ and closePending_, and are dealt with once the
 * current read is over. TranslateKey turns keys into command codes, and RunCommand carries out
 * such codes.
 */
#include "main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <platform/desktop.h>

#include "meshview/core/wide_text.h"
#include "meshview/formats/formats.h"
#include "settings_dialog.h"

namespace meshview {
namespace {

const QString kApplicationName = QStringLiteral("FacetraViewer");
constexpr const wchar_t* kMouseButtonsText =
    L"MIDDLE Button = Rotate | RIGHT Button = Translate | Ctrl + MIDDLE Button = Pick Rotation "
    L"Pivot Point";

// Passes the name on as UTF-16, so that characters outside the local 8-bit encoding survive.
std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Override cursors form a stack, so each set needs one restore; the destructor gives it on every
// return path of the scope.
class cWaitCursor {
public:
    cWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~cWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void CFacetraViewerDoc::SetPathName(const QString& path) {
    path_ = path;
    title_ = QFileInfo(path).fileName();
}

// Resets path and title only; the scene and its mesh stay.
void CFacetraViewerDoc::NewDocument() {
    path_.clear();
    title_ = QStringLiteral("Untitled");
}

eExtension ExtensionOf(const QString& path) {
    // Looks from the last dot on, ignoring case: "part.v2.STL" gives ".STL" and so Stl. A dot in a
    // folder name, as in "a.b/part", gives ".b/part" and so Other.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return eExtension::Other;
    const QString extension = path.mid(dot);
    if (extension.compare(QLatin1String(".stl"), Qt::CaseInsensitive) == 0) return eExtension::Stl;
    if (extension.compare(QLatin1String(".obj"), Qt::CaseInsensitive) == 0) return eExtension::Obj;
    if (extension.compare(QLatin1String(".rsm"), Qt::CaseInsensitive) == 0) return eExtension::Rsm;
    return eExtension::Other;
}

QString FileTitleOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The order of the steps matters: the status bar has to exist before a resting text is set, and
// the view's shortcuts must be read into the table before they are cleared.
CMainFrame::CMainFrame(CFacetraViewerDoc& document, QWidget* parent)
    : QMainWindow(parent), document_(document) {
    view_ = new CFacetraViewerView(this);
    view_->SetScene(&document_.Scene());
    setCentralWidget(view_);
    view_->setFocus();

    progress_.SetParentWindow(this);
    statusBar_ =
        new CStatusBarProgressInterface(this, stStatusBarAppearance{false, {255, 139, 42}});
    setStatusBar(statusBar_);
    statusBar_->SetRefreshHandler([this] {
        if (view_) view_->Redraw(0);
    });
    SetRestingStatusText(kMouseButtonsText);
    // The lock-key panes right of the message: their name while the key is locked, else empty,
    // each as wide as its name.
    for (QLabel*& pane : lockPanes_) {
        // pane is a reference to the array element itself, so its address less the start of the
        // array is the index of its name.
        const QString name = QString::fromLatin1(kLockPaneNames[&pane - lockPanes_]);
        pane = new QLabel(statusBar_);
        pane->setObjectName(name);
        pane->setAlignment(Qt::AlignCenter);
        // The width is fixed by the name, not by the current text, so the panes don't shift when a
        // lock key empties or fills one.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(name) + 8);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar_->addPermanentWidget(pane);
    }
    RefreshLockPanes();

    stViewHooks hooks;
    hooks.openFile = [this] { OnFileOpen(); };
    hooks.statusMessage = [this](const std::wstring& text) { SetRestingStatusText(text); };
    hooks.settingsDialog = [this] {
        CColorSettingsDialog dialog(view_, ProgramFolder(), view_);
        dialog.exec();
    };
    hooks.engineInformation = [this] {
        cRenderEngineInfoDlg dialog(view_->GetRenderer(), view_);
        dialog.exec();
    };
    view_->SetHooks(hooks);
    // The stored profile was chosen with the scene, before there was a status bar to name it.
    if (CMouseNavigationProfile* profile = view_->GetActiveProfile())
        SetRestingStatusText(profile->GetDescription());

    // The frame translates the keys of both tables itself: the view's own shortcuts go.
    const std::vector<stAccelEntry> viewTable = ViewAccelerators(*view_);
    accelerators_ = MergeAccelerators(FrameAccelerators(), viewTable);
    // Left in place, a shortcut would compete with the merged table for the same key. The test for
    // an action is needed because the table also ends with two entries that were not read from
    // actions.
    for (const stAccelEntry& entry : viewTable)
        if (QAction* action = view_->CommandAction(entry.command)) action->setShortcut({});

    fullScreen_ = new cFullScreenHostWnd(this);
    // Leaving full screen can start in the host window itself, by closing it, so the redraw hangs
    // on the handler and not on the command.
    fullScreen_->SetGivenBackHandler([this] { view_->Redraw(0); });

    setAcceptDrops(true);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::SetRestingStatusText(const std::wstring& text) {
    // At most 511 characters are kept and shown; a longer text is cut.
    restingStatusText_ = text.substr(0, 511);
    statusBar_->showMessage(QString::fromStdWString(restingStatusText_));
}

void CMainFrame::SetFrameTitle(const QString& title) {
    frameTitle_ = title;
    UpdateCaption();
}

void CMainFrame::UpdateCaption() {
    // With the frame title "part.stl" and the document title "Untitled" the caption reads
    // "part.stl - Untitled".
    setWindowTitle(frameTitle_ + QStringLiteral(" - ") + document_.Title());
}

void CMainFrame::ResetInteraction() {
    view_->RemoveAllModes();
    view_->ActivateInteractiveMode(view_->GetBaseModeCode(), false, 0);
}

// Can be entered again while a file is being read or a message box is open. Such a call just
// stores its path and returns, and a later one overwrites it: if b and then c arrive during the
// load of a, the files loaded are a and c.
void CMainFrame::LoadMeshFile(const QString& path) {
    if (loading_) {
        pendingPath_ = path;
        return;
    }
    loading_ = true;
    std::optional<QString> next = path;
    while (next) {
        const QString current = *next;
        pendingPath_.reset();
        const bool loaded = LoadOne(current);
        // Emitted while loading_ is still set, so a directly connected handler that asks for
        // another file has it queued for the next pass instead of starting a nested load.
        emit loadFinished(current, loaded);
        // Takes the path and empties the slot in one step; the loop ends when nothing arrived
        // during the pass.
        next = std::exchange(pendingPath_, std::nullopt);
    }
    loading_ = false;
    // loading_ has to be false by now, or closeEvent would only postpone the close again.
    if (std::exchange(closePending_, false)) close();
}

// Replaces the scene's content with one file and returns whether a mesh is now shown. The reader
// is chosen by extension alone. Problems may be noted on success too; the mesh is then shown first
// and the message follows.
bool CMainFrame::LoadOne(const QString& path) {
    cWaitCursor wait;
    if (view_->GetActiveModeCode() != view_->GetBaseModeCode()) ResetInteraction();

    progress_.Begin(true);
    // SetMode gives back a value that is passed in again after reading, so the setting in force
    // before is restored.
    const bool cancelSwitch = progress_.SetMode(false, 1, 0);
    progress_.SetPosition(0);
    progress_.SetText(L"Loading ...");

    cScene& scene = document_.Scene();
    // The old mesh goes before the new one is read, so a failed load leaves an empty scene, not
    // the previous mesh.
    scene.ClearObjects();

    stReadProblems problems;
    cTexturedMeshObject* object = nullptr;
    bool loaded = false;
    const std::filesystem::path file = FsPath(path);
    switch (ExtensionOf(path)) {
        case eExtension::Obj:
            object = new cTexturedMeshObject();
            loaded = ReadObjFile(&progress_, file, object->GetModel(), &problems);
            break;
        case eExtension::Stl:
            object = new cTexturedMeshObject();
            loaded = ReadStlFile(&progress_, object->GetModel(), file, &problems);
            break;
        case eExtension::Rsm:
            object = new cTexturedMeshObject();
            loaded = ReadRsmFile(file, QueryAs<cMesh>(object, IID_cMesh), &progress_, &problems);
            break;
        // No object and no noted problem: the message below then has no reason attached.
        case eExtension::Other:
            break;
    }
    progress_.SetMode(cancelSwitch, 1, 0);
    progress_.End();
    // A file that yields no facet shows nothing: it is refused with its reason.
    if (loaded && object->GetModel()->GetTriangleCount() == 0) {
        // loaded can only be true after a reader has run, so object is set here. Clearing loaded
        // sends the empty mesh down the same path as a failed read.
        problems.Add(L"Mesh file", file, "it holds no facet");
        loaded = false;
    }

    if (!loaded) {
        if (object) {  // never added: the reference count is still 0
            // Taking a reference first gives Release one to drop, bringing the count from 1 back
            // to 0.
            object->AddRef();
            object->Release();
        }
        // The information panel told of the mesh that is gone.
        if (view_->InfoPanel()) view_->InfoPanel()->SetVisible(0);
        view_->InvalidateCache(view_->GetOverlayInvalidateLevel());
        view_->Redraw(0);
        QString text = QStringLiteral("Failed to load the file");
        if (!problems.Empty())
            text += QStringLiteral("\n\n") + QString::fromStdWString(problems.Text());
        QMessageBox::warning(this, kApplicationName, text, QMessageBox::Ok);
        return false;
    }
    // From here on the mesh is part of the scene; the display settings, the information panel and
    // the zoom come after it so that they apply to the new mesh.
    scene.AddObject(object);
    SetFrameTitle(FileTitleOf(path));
    scene.SetDisplayMode(8);
    scene.SetBoundaries(true);
    if (!view_->GetScene()) view_->SetScene(&scene);
    view_->Renderer().SetLastDrawCompleted();
    view_->RefreshInfoPanel();
    view_->ZoomAll();
    // What the readers left out (a cut file, corrupt facets, materials): the mesh shown is not
    // all of the file.
    if (!problems.Empty())
        QMessageBox::warning(this, kApplicationName,
                             QStringLiteral("Not all of the file could be loaded:\n\n") +
                                 QString::fromStdWString(problems.Text()),
                             QMessageBox::Ok);
    return true;
}

void CMainFrame::OnOpenCommandLine(const QString& path) {
    if (!path.isEmpty()) LoadMeshFile(path);
}

void CMainFrame::OnFileOpen() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("stl"));
    const QStringList filters{
        QStringLiteral("ASCII or Meshbake Mesh (*.STL *.stl)"),
        QStringLiteral("Wavefront (*.OBJ *.obj)"),
        QStringLiteral("Orvane 3D Mesh (*.rsm *.RSM)"),
        QStringLiteral("All Supported Formats (*.obj *.stl *.sab2 *.rsm *.OBJ *.STL *.SAB2 *.RSM)"),
    };
    dialog.setNameFilters(filters);
    // The filter only narrows what the dialog lists; LoadOne goes by the extension of the chosen
    // file.
    dialog.selectNameFilter(filters[3]);
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty() && !chosen.first().isEmpty()) LoadMeshFile(chosen.first());
}

void CMainFrame::OnFileSaveAs() {
    cTexturedMesh* mesh = view_->GetMeshObject();
    // Without a mesh, or with one that has no triangles, the command ends silently before a dialog
    // appears.
    if (!mesh || mesh->GetTriangleCount() == 0) return;
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("stl"));
    const QStringList filters{QStringLiteral("STL File (Binary) (*.stl)"),
                              QStringLiteral("STL File (Ascii) (*.stl)")};
    dialog.setNameFilters(filters);
    dialog.selectFile(QStringLiteral("untitled"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    // Both filters share one suffix, so the file name can't tell binary from ASCII; the filter
    // text chosen does.
    const bool binary = dialog.selectedNameFilter() == filters[0];

    // The dialog adds "stl" to a name typed without a suffix, so this catches names with another
    // one, such as "part.obj".
    if (ExtensionOf(path) != eExtension::Stl) {
        QMessageBox::warning(this, kApplicationName,
                             QStringLiteral("Nothing was saved: only STL files can be written, "
                                            "and the name \"%1\" does not end in \".stl\".")
                                 .arg(QFileInfo(path).fileName()));
        return;
    }
    progress_.Begin(true);
    progress_.SetText(L"");
    const bool cancelSwitch = progress_.SetMode(true, 1, 0);
    progress_.SetRange(0, 100);
    progress_.SetText(L"Saving STL file");
    std::string error;
    const bool saved = SaveMeshAsStl(FsPath(path), &progress_, mesh, binary, &error);
    // Read before the progress run is ended, and kept to tell the two kinds of unsaved file apart:
    // a cancelled save gets no message, a failed one does.
    const bool cancelled = progress_.IsCancelled();
    progress_.SetMode(cancelSwitch, 1, 0);
    progress_.End();
    if (!saved && !cancelled) {
        QString text = QStringLiteral("Failed to save the file \"%1\".").arg(path);
        if (!error.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(error);
        QMessageBox::warning(this, kApplicationName, text);
    }
}

void CMainFrame::OnFileNew() {
    document_.NewDocument();
    UpdateCaption();
    // A new document gives its view the first update again; the scene keeps what it shows.
    view_->OnInitialUpdate();
}

void CMainFrame::RefreshLockPanes() {
    // When the state of the lock keys can't be had, a default LockKeys stands in for it.
    const platform::desktop::LockKeys keys =
        platform::desktop::lockKeys().value_or(platform::desktop::LockKeys{});
    // The order must be that of kLockPaneNames and lockPanes_, as one index serves all three.
    const bool locked[] = {keys.caps, keys.num, keys.scroll};
    for (int i = 0; i < 3; ++i)
        lockPanes_[i]->setText(locked[i] ? QString::fromLatin1(kLockPaneNames[i]) : QString());
}

// Returns whether the command was carried out or passed to the view. Codes that sit in the key
// table without a handler, such as 57634, end in false.
bool CMainFrame::RunCommand(uint32_t command) {
    switch (command) {
        case kCmdFileNew:
            OnFileNew();
            return true;
        case kCmdFileOpen:
            OnFileOpen();
            return true;
        case kCmdToggleFullScreen:
            OnToggleFullScreen();
            return true;
        case kCmdFileSave:  // the document has nothing to save: the mesh is saved as STL
        case kCmdFileSaveAs:
            OnFileSaveAs();
            return true;
        default:
            break;
    }
    // The same span of codes that ViewAccelerators walks; a view command numbered outside it needs
    // its own test in both places.
    if ((command >= kCmdZoomAll && command <= kCmdTurnDown) || command == kCmdEngineInformation) {
        view_->RouteCommand(command);
        return true;
    }
    return false;
}

void CMainFrame::OnToggleFullScreen() {
    if (fullScreen_->IsOn())
        fullScreen_->ExitFullScreen();
    else if (fullScreen_->EnterFullScreen())
        view_->Redraw(0);
}

bool CMainFrame::BelongsToFrame(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    // During full screen the view's top-level window is the host, not the frame, so both count. A
    // dialog is a window of its own and therefore fails the test, even with the frame as its
    // parent.
    return widget && (widget->window() == this || widget->window() == fullScreen_);
}

std::optional<uint32_t> CMainFrame::TranslateKey(QWidget* target, int key,
                                                 Qt::KeyboardModifiers modifiers) const {
    // Comes before the Escape rule, so an editable field in the full-screen window keeps its
    // Escape.
    if (!target || !BelongsToFrame(target) || IsEditableTextField(target)) return std::nullopt;
    // Escape in the full-screen window ends full screen; the view does not see it.
    if (fullScreen_->IsOn() && target->window() == fullScreen_ && key == Qt::Key_Escape &&
        (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier)
        return kCmdToggleFullScreen;
    return FindAccelerator(accelerators_, key, modifiers);
}

std::optional<QString> CMainFrame::DroppedPath(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    // The first local file wins; further files and remote addresses in the same drop are ignored.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return std::nullopt;
}

// Handles close and drag events that arrive during a load; true means the event is dealt with and
// needs no further delivery. Outside a load everything passes, and closeEvent, dragEnterEvent and
// dropEvent do the work.
bool CMainFrame::GateEvent(QObject* receiver, QEvent* event) {
    if (!loading_) return false;
    switch (event->type()) {
        case QEvent::Close:
            // A close request may be addressed to the frame or to its native window; those for
            // other windows, such as a message box, go through.
            if (receiver != this && receiver != static_cast<QObject*>(windowHandle())) return false;
            closePending_ = true;
            event->ignore();
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            if (!BelongsToFrame(receiver)) return false;
            // Drag-enter and drag-move events derive from QDropEvent, so one cast fits all three
            // types.
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QString> path = DroppedPath(drop->mimeData());
            if (!path) return false;
            drop->acceptProposedAction();
            // As loading_ is set, this call only queues the path and returns at once.
            if (event->type() == QEvent::Drop) LoadMeshFile(*path);
            return true;
        }
        default:
            return false;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The same postponement as in GateEvent, for a close that reaches the frame directly;
    // LoadMeshFile closes the window when its loop is done.
    if (loading_) {
        closePending_ = true;
        event->ignore();
        return;
    }
    // Brings the view back into the frame and hides the host before the frame itself closes; does
    // nothing when full screen is off.
    fullScreen_->ExitFullScreen();
    QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the later drop only if the enter event was accepted, so drags without a local
    // file are turned away here.
    if (DroppedPath(event->mimeData())) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const std::optional<QString> path = DroppedPath(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    activateWindow();
    LoadMeshFile(*path);
}

}  // namespace meshview
