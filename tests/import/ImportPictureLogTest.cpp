#include "ImportPictureLog.h"
#include "IM_Logger.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What the list behind the log is told.
class Receiver : public ThumbnailTarget
{
public:
    QStringList heard;
    void onGetThumbnail(const QImage &image, const QString &path, const QSize &) override
    {
        heard << (image.isNull() ? QStringLiteral("none ") : QStringLiteral("picture ")) + path;
    }
    void onThumbnailEnd(const QString &path, double, int) override { heard << QStringLiteral("end ") + path; }
};

// The lines of the log written since the test began that speak of files without a picture.
class ImportPictureLogTest : public ::testing::Test
{
protected:
    void SetUp() override { before_ = text().size(); }
    static QString text()
    {
        IM_Logger::flush();
        QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    QStringList lines() const
    {
        QStringList found;
        for (const QString &line : text().mid(before_).split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("no picture for")))
                found << line.mid(line.indexOf(QStringLiteral("Import list")));
        }
        return found;
    }
    static void answer(ThumbnailTarget &target, const QString &path, bool picture)
    {
        QImage image;
        if (picture) {
            image = QImage(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
        }
        target.onGetThumbnail(image, path, QSize(4, 4));
        target.onThumbnailEnd(path, -1, -1);
    }

    Receiver receiver;

private:
    qsizetype before_ = 0;
};

} // namespace

// Answers go on to the list as they come; the line waits for the last answer of a closed import and
// names the first five files without a picture, a file name's own "%1" left as it is.
TEST_F(ImportPictureLogTest, OneLineOnceTheLastAnswerIsIn)
{
    ImportPictureLog log(receiver, QStringLiteral("Import list"));
    EXPECT_TRUE(log.reportsMissingPictures());
    const QStringList files {QStringLiteral("/m/a%1.mp3"), QStringLiteral("/m/clip.mp4"), QStringLiteral("/m/b.mp3"),
                             QStringLiteral("/m/c.mp3"),   QStringLiteral("/m/d.mp3"),    QStringLiteral("/m/e.mp3"),
                             QStringLiteral("/m/f.mp3"),   QStringLiteral("/m/g.mp3")};
    for (qsizetype i = 0; i < files.size(); ++i)
        log.noteAsked();
    for (qsizetype i = 0; i + 1 < files.size(); ++i)
        answer(log, files.at(i), files.at(i).endsWith(QStringLiteral(".mp4")));
    log.close();
    EXPECT_FALSE(log.isDone()) << "one answer is still out";
    EXPECT_TRUE(lines().isEmpty());
    answer(log, files.last(), false);
    EXPECT_TRUE(log.isDone());
    EXPECT_EQ(receiver.heard.size(), 2 * files.size());
    EXPECT_EQ(receiver.heard.mid(2, 2),
              (QStringList {QStringLiteral("picture /m/clip.mp4"), QStringLiteral("end /m/clip.mp4")}));
    EXPECT_EQ(lines(),
              QStringList {QStringLiteral("Import list: no picture for 7 of 8 file(s) of an import: "
                                          "/m/a%1.mp3, /m/b.mp3, /m/c.mp3, /m/d.mp3, /m/e.mp3 and 2 more")});
}

// An import whose files all gave a picture says nothing; one whose answers are still out when its list
// goes says what it knows; logs kept by a list are dropped once done, not before.
TEST_F(ImportPictureLogTest, NothingToSayOrCutShort)
{
    std::vector<std::shared_ptr<ImportPictureLog>> kept;
    const auto pictures = ImportPictureLog::keptIn(kept, receiver, QStringLiteral("Import list"));
    pictures->noteAsked();
    pictures->close();
    answer(*pictures, QStringLiteral("/m/clip.mp4"), true);
    EXPECT_TRUE(pictures->isDone());

    auto cut = ImportPictureLog::keptIn(kept, receiver, QStringLiteral("Import list"));
    EXPECT_EQ(kept, std::vector<std::shared_ptr<ImportPictureLog>> {cut}) << "the done log is dropped";
    cut->noteAsked();
    cut->noteAsked();
    answer(*cut, QStringLiteral("/m/song.mp3"), false);
    cut->close();
    ImportPictureLog::keptIn(kept, receiver, QStringLiteral("Import list"));
    EXPECT_EQ(kept.size(), 2u) << "a log still waiting is kept";
    EXPECT_TRUE(lines().isEmpty());
    kept.clear();
    cut.reset();
    EXPECT_EQ(lines(),
              QStringList {QStringLiteral("Import list: no picture for 1 of 2 file(s) of an import: /m/song.mp3")});
}
