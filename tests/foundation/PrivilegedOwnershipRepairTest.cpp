// Giving a folder back with administrator rights: the exact argument list pkexec is started with,
// and how its answers (granted, refused, dismissed, no pkexec at all) are told apart.

#include "PrivilegedOwnershipRepair.h"

#include "FakePkexec.h"
#include "PumpEvents.h"

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

struct Ended
{
    PrivilegedOwnershipRepair::Outcome outcome;
    int status;
};

std::optional<Ended> runAndWait(const QString &folder)
{
    QObject context;
    std::optional<Ended> ended;
    PrivilegedOwnershipRepair::run(folder, &context, [&ended](PrivilegedOwnershipRepair::Outcome outcome, int status) {
        ended = Ended {outcome, status};
    });
    pumpEventsUntil([&] { return ended.has_value(); }, 10000);
    return ended;
}

} // namespace

TEST(PrivilegedOwnershipRepair, StartsChownOnTheOneFolderWithAnArgumentListAndTellsTheAnswersApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name a shell would split or expand, and one that reads like an option: it must arrive as one
    // argument, after "--".
    const QString folder = dir.filePath(QStringLiteral("-R Pelliqo $(touch x); *"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FakePkexec pkexec;

    using Outcome = PrivilegedOwnershipRepair::Outcome;
    const struct
    {
        FakePkexec::Answer answer;
        Outcome outcome;
        int status;
    } cases[] = {
        {FakePkexec::Granted, Outcome::Granted, 0},
        {FakePkexec::Refused, Outcome::Refused, 127},
        {FakePkexec::Dismissed, Outcome::Dismissed, 126},
    };
    const QStringList expected {QStringLiteral("/bin/chown"),
                                QStringLiteral("-R"),
                                QStringLiteral("-P"),
                                QStringLiteral("-h"),
                                QStringLiteral("--"),
                                QStringLiteral("%1:%2").arg(::getuid()).arg(::getgid()),
                                folder};
    for (const auto &c : cases) {
        pkexec.forgetRun();
        pkexec.setAnswer(c.answer);
        const auto ended = runAndWait(folder);
        ASSERT_TRUE(ended) << int(c.answer);
        EXPECT_EQ(ended->outcome, c.outcome) << int(c.answer);
        EXPECT_EQ(ended->status, c.status) << int(c.answer);
        EXPECT_EQ(pkexec.arguments(), expected) << int(c.answer);
        EXPECT_EQ(PrivilegedOwnershipRepair::messageFor(ended->outcome, ended->status, folder).isEmpty(),
                  c.outcome == Outcome::Granted);
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("x"))) << "nothing went through a shell";
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(PrivilegedOwnershipRepair, WithoutPkexecNothingRunsAndTheUserIsTold)
{
    FakePkexec pkexec;
    pkexec.removeFromPath();
    const auto ended = runAndWait(QStringLiteral("/nonexistent/Pelliqo"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->outcome, PrivilegedOwnershipRepair::Outcome::Unavailable);
    EXPECT_FALSE(pkexec.wasRun());
    EXPECT_TRUE(PrivilegedOwnershipRepair::messageFor(ended->outcome, ended->status, QStringLiteral("/f"))
                    .contains(QStringLiteral("\"/f\" was not repaired")));
}

TEST(PrivilegedOwnershipRepair, AFailureOfChownItselfIsNoSuccess)
{
    // Granted, but chown fails (the folder does not exist): its own status comes back.
    FakePkexec pkexec;
    const auto ended = runAndWait(QStringLiteral("/nonexistent/Pelliqo"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->outcome, PrivilegedOwnershipRepair::Outcome::Failed);
    EXPECT_NE(ended->status, 0);
}
