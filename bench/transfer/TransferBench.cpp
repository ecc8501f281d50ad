// A file sent to a card that mounts as a disk, as the transfer writes it, in one run:
//   plain   the file copied as it is (what a file whose tags need nothing costs);
//   tagged  the file copied with its tags put into the bytes on their way (title, several artists and
//           genres, media kind, a cover picture), through the same copy source the transfer gives the
//           card's entry;
//   cp      the cp program copying the file, then sync (the peer: what copying a file costs anyway);
//   after   the file copied and then tagged in place on the card, as copies were tagged before: the
//           index grows and the tag library moves the whole file along (for comparison).
// Every copy is flushed to the card as the transfer's are, and each starts alike: its own earlier copy
// removed just before, the source in memory. Plain and tagged take turns at running first, each first
// in half of an even number of rounds. Prints the median times and the ratios tagged/plain and
// tagged/cp; a tagged transfer should cost at most 1.2x a plain one.
// Usage: bench_transfer <source.mp4> <card folder> [rounds] [keep]   (keep: leave tagged.mp4 on the card)
#include "BenchRounds.h"
#include "MediaTagFile.h"
#include "MountedMedia.h"
#include "SplicedFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <mp4file.h>

using namespace BenchRounds;

namespace {

MediaTagFile::FileTags benchTags()
{
    MediaTagFile::FileTags tags;
    tags.properties = {{QStringLiteral("TITLE"), {QStringLiteral("A Long Film")}},
                       {QStringLiteral("ARTIST"), {QStringLiteral("Alice"), QStringLiteral("Bob")}},
                       {QStringLiteral("GENRE"), {QStringLiteral("Rock"), QStringLiteral("Pop")}}};
    tags.mp4Kind = 9;
    QImage picture(600, 600, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    }
    QBuffer buffer(&tags.artwork);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return tags;
}

double timed(const std::function<bool()> &job)
{
    QElapsedTimer clock;
    clock.start();
    if (!job()) {
        std::fprintf(stderr, "a copy failed\n");
        std::exit(1);
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Arguments> arguments = readArguments(argc, argv);
    if (!arguments)
        return 2;
    const QString source = arguments->source;
    const QDir card = arguments->work;
    QTemporaryDir scratch;
    const MediaTagFile::FileTags tags = benchTags();
    const MountedMedia::CopySource tagging = [&](const QString &path, QString *note) -> std::unique_ptr<QIODevice> {
        return MediaTagFile::openTagged(path, tags, scratch.path(), note);
    };
    const QString plainCopy = card.filePath(QStringLiteral("plain.mp4"));
    const QString taggedCopy = card.filePath(QStringLiteral("tagged.mp4"));
    const QString cpCopy = card.filePath(QStringLiteral("cp.mp4"));
    const QString afterCopy = card.filePath(QStringLiteral("after.mp4"));

    // Both sides read the source from the page cache, as a file just made or copied is.
    {
        QFile warm(source);
        if (warm.open(QIODevice::ReadOnly)) {
            while (!warm.read(1 << 20).isEmpty()) { }
        }
    }
    std::vector<double> plain, tagged, cp, after;
    for (int round = 0; round < arguments->rounds; ++round) {
        inTurn(
            round,
            [&] {
                QFile::remove(taggedCopy);
                tagged.push_back(timed([&] {
                    MountedMedia::CopyReport report;
                    const bool done = MountedMedia::copyFile(source, taggedCopy, {}, nullptr, tagging, &report);
                    return done && report.note.isEmpty();
                }));
            },
            [&] {
                QFile::remove(plainCopy);
                plain.push_back(timed([&] { return MountedMedia::copyFile(source, plainCopy, {}); }));
            });
        QFile::remove(cpCopy);
        cp.push_back(timed([&] {
            return QProcess::execute(QStringLiteral("cp"), {source, cpCopy}) == 0
                && QProcess::execute(QStringLiteral("sync"), {cpCopy}) == 0;
        }));
        QFile::remove(afterCopy);
        after.push_back(timed([&] {
            if (!MountedMedia::copyFile(source, afterCopy, {}))
                return false;
            TagLib::MP4::File file(QFile::encodeName(afterCopy).constData(), false);
            TagLib::MP4::Tag *tag = file.tag();
            tag->setItem("\251nam", TagLib::StringList(TagLib::String("A Long Film")));
            TagLib::MP4::CoverArtList covers;
            covers.append(TagLib::MP4::CoverArt(
                TagLib::MP4::CoverArt::PNG,
                TagLib::ByteVector(tags.artwork.constData(), static_cast<unsigned int>(tags.artwork.size()))));
            tag->setItem("covr", TagLib::MP4::Item(covers));
            return file.save() && QProcess::execute(QStringLiteral("sync"), {afterCopy}) == 0;
        }));
    }
    for (std::size_t i = 0; i < plain.size(); ++i)
        std::printf("round %zu: plain %.2f s, tagged %.2f s, cp %.2f s, then tag %.2f s\n", i + 1, plain[i], tagged[i],
                    cp[i], after[i]);
    const double size = QFileInfo(source).size() / 1e6;
    std::printf("file: %.0f MB, %d rounds, load %.1f\n", size, arguments->rounds, loadAverage());
    std::printf("plain copy      %7.2f s\n", median(plain));
    std::printf("tagged copy     %7.2f s\n", median(tagged));
    std::printf("cp + sync       %7.2f s\n", median(cp));
    std::printf("copy, then tag  %7.2f s\n", median(after));
    std::printf("tagged / plain  %7.2fx (at most 1.2x)\n", pairedRatio(tagged, plain));
    std::printf("tagged / cp     %7.2fx\n", pairedRatio(tagged, cp));
    std::printf("then tag / plain %6.2fx\n", pairedRatio(after, plain));
    const bool keep = argc > 4 && qstrcmp(argv[4], "keep") == 0;
    for (const QString &path : {plainCopy, taggedCopy, cpCopy, afterCopy}) {
        if (!(keep && path == taggedCopy))
            QFile::remove(path);
    }
    return pairedRatio(tagged, plain) <= 1.2 ? 0 : 1;
}
