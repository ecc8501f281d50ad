// The end-of-run sound on a machine without a sound player program: libmpv plays it, off the
// calling thread.

#include "FinishedSound.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FinishedSound, WithoutAPlayerProgramLibmpvPlaysIt)
{
    QTemporaryDir dir;
    // No pw-play, paplay or aplay to be found.
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", dir.filePath(u"empty"_s).toUtf8());

    const QString heard = dir.filePath(u"heard.wav"_s);
    ASSERT_TRUE(FinishedSound::play({{"ao", "pcm"}, {"ao-pcm-file", heard.toUtf8()}}));
    const qint64 expected = QFileInfo(FinishedSound::soundFile()).size();
    ASSERT_GT(expected, 0);
    // The whole sound reaches the output (mpv writes the file's header last, when it has played it).
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(QFileInfo(heard).size() - expected) < 1024; }, 20000))
        << QFileInfo(heard).size() << " of " << expected;
}
