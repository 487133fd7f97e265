// FacetraViewer: shows one triangle mesh (STL, OBJ, RSM) named on its command line, dropped on
// its window or chosen in its Open dialog.
#include <QSurfaceFormat>
#include <cstdio>
#include <cstdlib>

#include "meshview/render/gl_renderer.h"
#include "viewer_app.h"

namespace {

// With TESSA_FACETRA_QUIT_AFTER_FIRST_FRAME set, the program ends right after the first complete
// frame of the mesh named on its command line (of the empty view without one): start-up is
// measured this way.
void QuitAfterFirstFrame(meshview::CFacetraViewerApp& app) {
    meshview::CMainFrame* frame = app.MainFrame();
    meshview::CFacetraViewerView* view = frame->GetAppView();
    const bool expectMesh = app.arguments().size() > 1;
    QObject::connect(frame, &meshview::CMainFrame::loadFinished, frame,
                     [](const QString&, bool loaded) {
                         if (!loaded) QCoreApplication::exit(1);
                     });
    QObject::connect(view, &meshview::C3DView::framePresented, view, [view, expectMesh](int) {
        if ((expectMesh && !view->GetMeshObject()) || !view->Renderer().LastDrawCompleted()) return;
        std::fputs("first complete frame\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QSurfaceFormat::setDefaultFormat(meshview::ViewerSurfaceFormat());
    meshview::CFacetraViewerApp app(argc, argv);
    if (!app.InitInstance()) return 0;
    if (std::getenv("TESSA_FACETRA_QUIT_AFTER_FIRST_FRAME")) QuitAfterFirstFrame(app);
    return app.exec();
}
