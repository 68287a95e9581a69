// The peer of bench_toolbox_start: a bare Qt window, shown as soon as the
// application runs, until it is ended. With "--menu" it is a main window with
// one menu instead, the least window that shows text (and so reads the font
// configuration and loads a font). bench_qt_window_on_program_libraries is
// the same program linked with every library Kalvora3D loads at start.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool menu = argc > 1 && std::strcmp(argv[1], "--menu") == 0;
    std::unique_ptr<QWidget> window;
    if (menu) {
        auto main = std::make_unique<QMainWindow>();
        main->menuBar()->addMenu(QStringLiteral("&File"));
        window = std::move(main);
    } else {
        window = std::make_unique<QWidget>();
    }
    window->setWindowTitle(QStringLiteral("Bare Qt Window"));
    window->resize(900, 600);
    window->show();
    return QApplication::exec();
}
