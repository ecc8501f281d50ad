// A sound file through libmpv: heard on the chosen output (mpv's file output stands in for a sound
// card), a missing output told apart from a file that cannot be played, and the asynchronous start.

#include "MpvSound.h"
#include "PlayerTestSupport.h"

#include "IM_Logger.h"
#include "ResourcePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

MpvSound::Options fileOutput(const QString &path)
{
    return {{"ao", "pcm"}, {"ao-pcm-file", path.toUtf8()}};
}

} // namespace

TEST(MpvSound, PlaysToTheOutputAndTellsAMissingOutputFromABadFile)
{
    const QString sound = resourcePath(u"sounds/Finished.wav"_s);
    ASSERT_TRUE(QFileInfo(sound).isFile()) << sound.toStdString();
    QTemporaryDir dir;
    const QString heard = dir.filePath(u"heard.wav"_s);
    const QString notASound = dir.filePath(u"notes.wav"_s);
    {
        QFile file(notASound);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("these are words, not samples\n");
    }

    const struct
    {
        const char *what;
        QString path;
        MpvSound::Options options;
        MpvSound::Outcome expected;
    } cases[] = {
        {"played", sound, fileOutput(heard), MpvSound::Outcome::Played},
        // An output that cannot be opened, like a machine without a sound card or server.
        {"no output", sound, fileOutput(dir.filePath(u"missing/heard.wav"_s)), MpvSound::Outcome::NoAudioOutput},
        {"not a sound", notASound, fileOutput(dir.filePath(u"other.wav"_s)), MpvSound::Outcome::Failed},
        {"no file", dir.filePath(u"gone.wav"_s), fileOutput(dir.filePath(u"other.wav"_s)), MpvSound::Outcome::Failed},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MpvSound::playNow(c.path, c.options), c.expected) << c.what;
    // The whole sound went out: as many bytes of samples as the file holds (same format), give or take
    // the headers.
    EXPECT_NEAR(double(QFileInfo(heard).size()), double(QFileInfo(sound).size()), 1024.0);
}

TEST(MpvSound, PlayReturnsAtOnceAndLogsThatNothingWasHeard)
{
    const QString sound = resourcePath(u"sounds/Finished.wav"_s);
    QTemporaryDir dir;
    std::atomic<int> outcome {-1};
    ASSERT_TRUE(MpvSound::play(
        sound, [&](MpvSound::Outcome o) { outcome = int(o); }, fileOutput(dir.filePath(u"missing/heard.wav"_s))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.load() >= 0; }, PlayerTestSupport::kPlayerWait));
    IM_Logger::flush();
    QFile log(QDir(IM_Logger::logFolder()).filePath(u"Vantiqa.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray logged = log.readAll();
    // The log says why, should the outcome be another.
    EXPECT_EQ(outcome.load(), int(MpvSound::Outcome::NoAudioOutput)) << logged.toStdString();
    EXPECT_TRUE(logged.contains("no audio output is available")) << "the missing output is logged";
}
