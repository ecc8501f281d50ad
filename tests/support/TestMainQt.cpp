#include "TempHomeListener.h"

// Built twice: with a QApplication on the offscreen platform, and (VANTIQA_TEST_MAIN_CORE) with a
// QCoreApplication only, for programs that need an event loop but no GUI.
#ifdef VANTIQA_TEST_MAIN_CORE
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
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
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Vantiqa"));
    TestApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    std::setlocale(LC_NUMERIC, "C");
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempHomeListener);
    const int rc = RUN_ALL_TESTS();
    TempHome::leave();
    return rc;
}
