/*
 * Makes a GIF from photos with the external program gifmill. preparePhotos() writes oriented
 * copies into the model's temporary folder, destinationFor() settles the output path, and
 * generateGIF() writes a request file, runs the program and checks that a new file has appeared.
 * The folder is removed with the model, so prepared paths are valid only while it lives. The
 * counters, the program path and the locks are shared by all models in the process.
 */
#include "GifMakerModel.h"

#include "AppPaths.h"
#include "ChildProcessLifetime.h"
#include "CommonFunUI.h"
#include "GifRequest.h"
#include "IM_Logger.h"
#include "PhotoOrientationHelper.h"
#include "TemporaryFolders.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace {

// Held for the whole preparation of a photo, so copies are made one at a time across all models.
std::mutex g_prepareMutex;
std::mutex g_programMutex;
QString g_gifMillPath;
std::atomic<qint64> g_renameCounter {0};
std::atomic<qint64> g_preparedCounter {0};

// Which file a path names: a file put in its place by a rename is another file.
struct FileIdentity
{
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity &other) const = default;
};

// stat() follows symbolic links, so a link yields the identity of its target. Nothing is returned
// when the path cannot be examined, for instance because no file is there.
std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity {info.st_dev, info.st_ino};
}

} // namespace

GifMakerModel::GifMakerModel()
    : m_workFolder(AppPaths::newTemporaryFolder())
{
}

GifMakerModel::~GifMakerModel()
{
    TemporaryFolders::remove(m_workFolder);
}

QString GifMakerModel::gifMillPath()
{
    {
        std::lock_guard lock(g_programMutex);
        if (!g_gifMillPath.isEmpty())
            return g_gifMillPath;
    }
    // Without a path set through setGifMillPath(), the program is expected beside the
    // application's own executable.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gifmill"));
}

void GifMakerModel::setGifMillPath(const QString &path)
{
    std::lock_guard lock(g_programMutex);
    g_gifMillPath = path;
}

double GifMakerModel::photoDelayTime()
{
    const qint64 ms = UserDefaults::standard().value(kDelayTimeKey).toLongLong();
    // A missing or non-numeric setting reads as 0 and gives half a second; 250 gives 0.25 s.
    return ms == 0 ? 0.5 : double(ms) / 1000.0;
}

QString GifMakerModel::renamePath(const QString &folder, const QString &fileName)
{
    QDir().mkpath(folder);
    const QFileInfo name(fileName);
    QString candidate;
    do {
        // The counter is shared and rises on every try, so no two calls get the same number. If
        // 000001 is the next one, "holiday.png.gif" becomes "holiday.png_000001.gif", as
        // completeBaseName() cuts off only the last suffix. The file itself is not created here.
        const qint64 n = ++g_renameCounter;
        candidate = QStringLiteral("%1/%2_%3.%4")
                        .arg(folder, name.completeBaseName())
                        .arg(n, 6, 10, QLatin1Char('0'))
                        .arg(name.suffix());
    } while (QFileInfo::exists(candidate));
    return candidate;
}

QString GifMakerModel::defaultGifName()
{
    return QStringLiteral("%1.GIF").arg(CommonFunUI::bundleDisplayName());
}

QString GifMakerModel::prepareThumbnailWithPhotoPath(const QString &photoPath) const
{
    std::lock_guard lock(g_prepareMutex);
    if (m_workFolder.isEmpty())
        return {};
    const QString thumb = m_workFolder + QStringLiteral("/thumb");
    if (!QDir().mkpath(thumb))
        return {};
    // A number in front keeps photos of the same name (from different folders) apart.
    const QString target = QStringLiteral("%1/%2-%3")
                               .arg(thumb)
                               .arg(++g_preparedCounter, 4, 10, QLatin1Char('0'))
                               .arg(QFileInfo(photoPath).fileName());
    const bool keep = UserDefaults::standard().value(kKeepProportionKey).toBool();
    // Any result but 0 means no usable copy; the empty path makes preparePhotos() leave this photo
    // out.
    if (PhotoOrientationHelper::fixPhotoOrientation(photoPath, target, keep) != 0)
        return {};
    return target;
}

QStringList GifMakerModel::preparePhotos(const QStringList &photoPaths, int present) const
{
    QStringList prepared;
    // present is the number of photos already held. With room for two and five paths given, only
    // the first two are tried, and a later path does not replace one that fails.
    const int room = std::max(0, kMaxPhotos - present);
    for (const QString &path : photoPaths.mid(0, room)) {
        const QString copy = prepareThumbnailWithPhotoPath(path);
        if (!copy.isEmpty())
            prepared << copy;
    }
    return prepared;
}

QString GifMakerModel::destinationFor(const QString &chosenPath)
{
    // A GIF already there stays until gifmill puts the new one in its place: a failed run keeps it.
    const QFileInfo chosen(chosenPath);
    if (chosen.suffix().compare(QLatin1String("GIF"), Qt::CaseInsensitive) == 0)
        return chosenPath;
    // "photos" is saved as "photos.gif"; "holiday.png" as "holiday.png.gif", never as a picture of
    // another kind under its name.
    const QString typed = chosen.fileName() + QStringLiteral(".gif");
    const QString withExtension = chosen.dir().filePath(typed);
    // exists() follows links and is false for a link whose target is missing, so links are tested
    // separately to keep such a name from being taken as free.
    if (!QFileInfo::exists(withExtension) && !QFileInfo(withExtension).isSymLink())
        return withExtension;
    return renamePath(chosen.absolutePath(), typed);
}

int GifMakerModel::generateGIF(const QStringList &frames, double delayTime, const QString &gifPath,
                               const std::function<void(double)> &progress) const
{
    const auto step = [&progress](double value) {
        if (progress)
            progress(value);
    };
    std::vector<std::string> content;
    for (const QString &frame : frames)
        content.push_back(QFile::encodeName(frame).toStdString());
    step(0.2);
    const GifRequest request
        = GifRequest::photo(std::move(content), delayTime, QFile::encodeName(gifPath).toStdString());
    const QString requestPath = QDir(m_workFolder).filePath(QString::fromLatin1(GifRequest::kFileName));
    std::string why;
    // The empty folder is tested first, since the request path would otherwise be relative to the
    // current directory.
    if (m_workFolder.isEmpty() || !request.writeToFile(QFile::encodeName(requestPath).toStdString(), &why)) {
        IM_Logger::error(QStringLiteral("write makegif.plist failed."));
        return RequestNotWritten;
    }
    step(0.1);
    const QString program = gifMillPath();
    step(0.1);
    if (!QFileInfo(program).isExecutable()) {
        IM_Logger::error(QStringLiteral("Generator Gif failed."));
        return NotMade;
    }
    step(0.1);
    // A file already at the destination is the old GIF until gifmill renames its new one over it.
    const std::optional<FileIdentity> before = fileIdentity(gifPath);
    QProcess gifmill;
    gifmill.setProgram(program);
    gifmill.setArguments({requestPath});
    // With the null device as input the program cannot wait for something to be typed.
    gifmill.setStandardInputFile(QProcess::nullDevice());
    gifmill.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(gifmill);
    gifmill.start();
    // -1 switches off the default limit of 30 seconds, as many frames may take longer. The result
    // is also false when the program could not be started.
    const bool ended = gifmill.waitForFinished(-1);
    const bool statusOk = ended && gifmill.exitStatus() == QProcess::NormalExit && gifmill.exitCode() == 0;
    const std::optional<FileIdentity> after = fileIdentity(gifPath);
    // Exit code 0 alone is not enough. A file where there was none counts as new, and so does one
    // with another inode; the same device and inode as before mean the old GIF is still there, and
    // the run is reported as NotMade.
    const bool replaced = after && after != before;
    if (statusOk && replaced && QFileInfo(gifPath).isFile() && QFileInfo(gifPath).size() > 0) {
        step(0.1);
        return Made;
    }
    IM_Logger::error(QStringLiteral("Generator Gif failed."));
    return NotMade;
}
