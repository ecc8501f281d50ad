#include "TempHomeListener.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the resources of the build tree unless told otherwise.
    ::setenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR, 0);
    // Widget tests never need a real display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application object is created inside a temporary home too, so that nothing it touches at
    // construction lands in the real one.
    TempHome::enter();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantiqa"));
    QApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    std::setlocale(LC_NUMERIC, "C");
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempHomeListener);
    const int rc = RUN_ALL_TESTS();
    TempHome::leave();
    return rc;
}
