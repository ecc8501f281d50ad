#include <QApplication>
#include <QMainWindow>

#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantiqa"));
    QApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    // Media engines parse numbers with the C locale; Qt sets the user's locale at start-up.
    std::setlocale(LC_NUMERIC, "C");

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vantiqa"));
    window.resize(1000, 650);
    window.show();
    return app.exec();
}
