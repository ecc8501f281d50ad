#include "TempHomeListener.h"
#include "Unprivileged.h"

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

namespace {

void nameApplication()
{
    TestApplication::setApplicationName(QStringLiteral("Vantiqa"));
    TestApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

int main(int argc, char **argv)
{
    // Tests read the resources of the build tree unless told otherwise.
    ::setenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR, 0);
    // Widget tests never need a real display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A child started to run one part of a test as another user: the home is its parent's, and the
    // application sees none of the part's arguments.
    if (const auto call = Unprivileged::childCall(argc, argv)) {
        int applicationArgc = 1;
        TestApplication app(applicationArgc, argv);
        nameApplication();
        Unprivileged::runChild(*call);
    }
    ::testing::InitGoogleTest(&argc, argv);
    // The application object is created inside a temporary home too, so that nothing it touches at
    // construction lands in the real one.
    TempHome::enter();
    TestApplication app(argc, argv);
    nameApplication();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempHomeListener);
    const int rc = RUN_ALL_TESTS();
    TempHome::leave();
    return rc;
}
