// The peer of bench_toolbox_start: a bare Qt window, shown as soon as the
// application runs, until it is ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt Window"));
    window.resize(900, 600);
    window.show();
    return QApplication::exec();
}
