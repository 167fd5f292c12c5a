// Velmora: until the main window is built, a bare window carrying the program's title.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VELMORA"));
    window.resize(600, 400);
    window.show();
    return QApplication::exec();
}
