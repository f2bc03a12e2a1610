// The program block of QV-Quorvane.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QV-Quorvane  7.1"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
