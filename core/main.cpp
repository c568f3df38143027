/*
 * Opens an empty main window and runs Qt's event loop, whose result becomes the exit code.
 */
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pulsoria"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pulsoria"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
