#pragma once
// The viewer as a program: one copy per user, which a second start hands its command line to;
// the start-up order; the keys of the frame's and the view's tables, translated for the frame's
// windows except in editable text fields.

#include <QApplication>
#include <QStringList>
#include <memory>

#include "main_frame.h"
#include "meshview/core/settings_store.h"

namespace platform {
class SingleInstance;
}

namespace meshview {

// Where the framework's own profile keeps the recent files.
inline constexpr int kRecentFileCount = 4;
// Puts `path` at the top of the list (most recent first), without a second copy of it, keeping
// at most kRecentFileCount entries.
void AddRecentFile(QStringList& list, const QString& path);
// The command line (program first) with every argument after the program made an absolute path
// of the current folder.
QStringList AbsolutePathArguments(const QStringList& arguments);

class CFacetraViewerApp : public QApplication {
    Q_OBJECT
public:
    CFacetraViewerApp(int& argc, char** argv);
    ~CFacetraViewerApp() override;

    // False when the program must end (another copy got the command line, or the file named
    // on the command line cannot be opened).
    bool InitInstance();
    // A whole command line, program first: the last argument becomes the frame's kept path, and
    // the frame's load of the kept path is queued (also without arguments).
    void ReceiveCommandLine(const QStringList& arguments);

    CMainFrame* MainFrame() const { return frame_.get(); }
    stRegistryKey& SettingsKey() { return settingsKey_; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool PreTranslateKey(QObject* receiver, QEvent* event);
    void RememberRecentFile(const QString& path);

    stRegistryKey settingsKey_;
    std::unique_ptr<platform::SingleInstance> singleInstance_;
    std::unique_ptr<CFacetraViewerDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace meshview
