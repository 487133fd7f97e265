#include "viewer_app.h"

#include <platform/desktop.h>
#include <platform/regular_file.h>
#include <platform/single_instance.h>

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include "meshview/formats/formats.h"
#include "myfunctions/key_rule_field.h"
#include "platform/screens.h"

namespace meshview {
namespace {

constexpr const wchar_t* kRecentFileList = L"Recent File List";

}  // namespace

void AddRecentFile(QStringList& list, const QString& path) {
    if (path.isEmpty()) return;
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kRecentFileCount)
        list.removeLast();
}

CFacetraViewerApp::CFacetraViewerApp(int& argc, char** argv) : QApplication(argc, argv) {
    MyFunctions::InstallOneLineFields();
    setApplicationName(QStringLiteral("FacetraViewer"));
    platform::desktop::keepWindowsOnScreen();
    InitRegistryPath(settingsKey_, kViewerApplication, kViewerCompany);
}

CFacetraViewerApp::~CFacetraViewerApp() {
    frame_.reset();
    document_.reset();
}

QStringList AbsolutePathArguments(const QStringList& arguments) {
    QStringList absolute = arguments;
    for (qsizetype i = 1; i < absolute.size(); ++i)
        if (!absolute[i].isEmpty()) absolute[i] = QFileInfo(absolute[i]).absoluteFilePath();
    return absolute;
}

bool CFacetraViewerApp::InitInstance() {
    // A running copy that takes the command line over works in a folder of its own.
    const QStringList arguments = AbsolutePathArguments(this->arguments());
    singleInstance_ =
        std::make_unique<platform::SingleInstance>(QStringLiteral("FacetraViewer"), 1);
    if (!singleInstance_->start(arguments)) return false;
    connect(singleInstance_.get(), &platform::SingleInstance::secondStart, this,
            [this](const QStringList& arguments) { ReceiveCommandLine(arguments); });

    // The document is the command line's first file: it must exist and be readable, and be a
    // file a mesh can be read from (a FIFO under the name is not waited for).
    document_ = std::make_unique<CFacetraViewerDoc>(&settingsKey_);
    if (arguments.size() > 1) {
        const QString& file = arguments[1];
        std::string reason;
        if (platform::openRegularFile(QFile::encodeName(file).toStdString(), kMaxMeshFileBytes,
                                      &reason)
                .fd() < 0) {
            QMessageBox::warning(nullptr, QStringLiteral("FacetraViewer"),
                                 QStringLiteral("%1\nCannot find or open this file: %2.\nPlease "
                                                "verify that the correct path and file name are "
                                                "given.")
                                     .arg(file, QString::fromStdString(reason)));
            return false;
        }
        document_->SetPathName(file);
        RememberRecentFile(file);
    }
    frame_ = std::make_unique<CMainFrame>(*document_);
    frame_->setWindowTitle(QStringLiteral("Orvane 3D Viewer"));
    // The whole work area first: without a window manager nothing else maximises the window.
    frame_->setGeometry(primaryScreen()->availableGeometry());
    frame_->showMaximized();
    ReceiveCommandLine(arguments);
    return true;
}

void CFacetraViewerApp::ReceiveCommandLine(const QStringList& arguments) {
    if (!frame_) return;
    if (frame_->isMinimized()) frame_->showMaximized();
    frame_->raise();
    frame_->activateWindow();
    if (frame_->windowHandle())
        platform::desktop::activate(static_cast<platform::desktop::WindowHandle>(frame_->winId()));
    if (arguments.size() > 1) frame_->SetCommandLinePath(arguments.last());
    // Each command line loads the path kept when it arrived: a later one never makes an earlier
    // request load its path twice, and none is skipped.
    const QString path = frame_->CommandLinePath();
    QMetaObject::invokeMethod(
        frame_.get(), [frame = frame_.get(), path] { frame->OnOpenCommandLine(path); },
        Qt::QueuedConnection);
}

void CFacetraViewerApp::RememberRecentFile(const QString& path) {
    stRegistryKey profile;
    InitRegistryPath(profile, L"FacetraViewer", L"FacetraViewer");
    QStringList list;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        std::wstring entry;
        if (RegReadString(profile, kRecentFileList, (L"File" + std::to_wstring(i)).c_str(),
                          entry) &&
            !entry.empty())
            list.append(QString::fromStdWString(entry));
    }
    AddRecentFile(list, path);
    for (int i = 0; i < list.size(); ++i)
        RegWriteString(profile, kRecentFileList, (L"File" + std::to_wstring(i + 1)).c_str(),
                       list[i].toStdWString());
}

bool CFacetraViewerApp::PreTranslateKey(QObject* receiver, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !frame_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<uint32_t> command =
        frame_->TranslateKey(widget, key->key(), key->modifiers());
    if (!command) return false;
    if (event->type() == QEvent::KeyPress) frame_->RunCommand(*command);
    event->accept();
    return true;
}

bool CFacetraViewerApp::notify(QObject* receiver, QEvent* event) {
    if (frame_) {
        if (frame_->GateEvent(receiver, event)) return true;
        // A key may have changed a lock; so may keys typed while another program had the focus.
        if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ApplicationActivate)
            frame_->RefreshLockPanes();
        // A key of the tables is the frame's: it neither reaches the widget nor a shortcut.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            PreTranslateKey(receiver, event))
            return true;
    }
    return QApplication::notify(receiver, event);
}

}  // namespace meshview
