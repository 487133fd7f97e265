// The floor of bench_toolstart: a Qt Widgets program that maps an empty dialog and runs until it
// is closed.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("Floor");
    dialog.resize(300, 200);
    dialog.show();
    return dialog.exec() == QDialog::Accepted ? 0 : 0;
}
