#include "NameHold.h"

#include "ThingsInPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>

namespace {

QStringList lockFiles()
{
    QStringList names = QDir(NameHold::locksFolder()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

// Which holds of one name go together: each hold is an open file of its own, so the rules are the same
// within one process as between two instances.
TEST(NameHold, ConflictingHoldsAreRefusedAndAHoldGoesWithItsHolder)
{
    using Kind = NameHold::Kind;
    struct Case
    {
        Kind first;
        Kind second;
        bool secondTaken;
    };
    const Case cases[] {
        {Kind::Exclusive, Kind::Exclusive, false},
        {Kind::Exclusive, Kind::Shared, false},
        {Kind::Shared, Kind::Exclusive, false},
        {Kind::Shared, Kind::Shared, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.first) << " then " << int(c.second));
        NameHold first = NameHold::tryTake(QStringLiteral("run-1"), c.first);
        ASSERT_TRUE(first.isHeld());
        EXPECT_EQ(NameHold::tryTake(QStringLiteral("run-1"), c.second).isHeld(), c.secondTaken);
        // Another name is free.
        EXPECT_TRUE(NameHold::tryTake(QStringLiteral("run-2"), c.second).isHeld());
        // Once the first lets go (moved away, then released), the name is free again.
        NameHold moved = std::move(first);
        EXPECT_FALSE(first.isHeld());
        moved.release();
        EXPECT_TRUE(NameHold::tryTake(QStringLiteral("run-1"), c.second).isHeld());
        NameHold::removeUnheldLocks();
    }
    // Only plain file names are names.
    EXPECT_FALSE(NameHold::tryTake(QStringLiteral("../escape")).isHeld());
    EXPECT_FALSE(NameHold::tryTake(QString()).isHeld());
}

TEST(NameHold, LockFilesGoWithTheirExclusiveHolderOrTheSweepWhenNobodyHoldsThem)
{
    NameHold::removeUnheldLocks();
    ASSERT_TRUE(lockFiles().isEmpty());
    {
        NameHold exclusive = NameHold::tryTake(QStringLiteral("convert-a"));
        ASSERT_TRUE(exclusive);
        EXPECT_EQ(lockFiles(), QStringList {QStringLiteral("convert-a.lock")});
    }
    EXPECT_TRUE(lockFiles().isEmpty());

    NameHold held = NameHold::tryTake(QStringLiteral("download-held"));
    NameHold shared = NameHold::tryTake(QStringLiteral("partial-x"), NameHold::Kind::Shared);
    shared.release(); // a shared holder leaves the file for others
    EXPECT_EQ(lockFiles(), (QStringList {QStringLiteral("download-held.lock"), QStringLiteral("partial-x.lock")}));
    EXPECT_EQ(NameHold::removeUnheldLocks(), 1);
    EXPECT_EQ(lockFiles(), QStringList {QStringLiteral("download-held.lock")});
}

// What a killed run or someone else left under a lock's name in the locks folder is met by the sweep as
// the hold of a lock file meets it: a FIFO or a link is set aside (nothing made where it points, nothing
// waited for) and a folder is left; the sweep returns at once.
TEST(NameHold, TheSweepSetsAsideWhatIsNoLockFileUnderALocksName)
{
    NameHold::removeUnheldLocks();
    const Thing things[] = {Thing::Fifo, Thing::LinkToZero, Thing::DanglingLink, Thing::Folder};
    QStringList paths;
    for (const Thing thing : things) {
        paths << NameHold::locksFolder() + QStringLiteral("/convert-left-%1.lock").arg(int(thing));
        ASSERT_TRUE(makeThing(paths.last(), thing));
    }
    finishesWithin(std::chrono::seconds(20), "the sweep", [] { return NameHold::removeUnheldLocks(); });
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(describe(things[i]));
        EXPECT_TRUE(setAsideAsExpected(paths[i], things[i])) << setAsideBeside(paths[i]).join(u' ').toStdString();
        EXPECT_TRUE(noLinkTargetTouched(paths[i]));
        EXPECT_EQ(QFileInfo(paths[i]).isDir(), things[i] == Thing::Folder);
    }
    QDir(paths.last()).removeRecursively();
}

// A take that holds nothing says whether someone else holds the name or no hold can be made at all:
// only the first is a sign of another holder. (A file where the locks folder belongs stops every hold,
// whoever runs the test.)
TEST(NameHold, ARefusedTakeSaysWhetherAnotherHoldsTheName)
{
    using Failure = NameHold::Failure;
    NameHold::Failure failure = Failure::CannotHold;
    NameHold mine = NameHold::tryTake(QStringLiteral("download-a"), NameHold::Kind::Exclusive, &failure);
    ASSERT_TRUE(mine);
    EXPECT_EQ(failure, Failure::None);
    EXPECT_FALSE(NameHold::tryTake(QStringLiteral("download-a"), NameHold::Kind::Shared, &failure));
    EXPECT_EQ(failure, Failure::HeldByAnother);
    EXPECT_FALSE(NameHold::tryTake(QStringLiteral("../a"), NameHold::Kind::Exclusive, &failure));
    EXPECT_EQ(failure, Failure::CannotHold);
    mine.release();

    const QString locks = NameHold::locksFolder();
    ASSERT_TRUE(QDir(locks).removeRecursively());
    {
        QFile standIn(locks);
        ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    }
    failure = Failure::None;
    EXPECT_FALSE(NameHold::tryTake(QStringLiteral("download-b"), NameHold::Kind::Exclusive, &failure));
    EXPECT_EQ(failure, Failure::CannotHold);
    QFile::remove(locks);
    EXPECT_TRUE(NameHold::tryTake(QStringLiteral("download-b")));
}
