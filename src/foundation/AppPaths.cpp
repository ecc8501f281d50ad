#include "AppPaths.h"

#include "NameHold.h"
#include "TemporaryFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString productName = QStringLiteral("Vantiqa");
const QString brandName = QStringLiteral("Pelliqo");

QString homeFolder()
{
    return QDir::homePath();
}

// An XDG base directory: the variable when it holds an absolute path (the base-directory rules ignore
// relative ones), else the given folder inside the home folder.
QString xdgFolder(const char *variable, const QString &fallbackInHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return homeFolder() + QLatin1Char('/') + fallbackInHome;
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString stateHome()
{
    // Qt 6.4 has no state location of its own.
    return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

QString supportPath()
{
    return dataHome() + QLatin1Char('/') + productName;
}

QString brandSupportPath()
{
    return dataHome() + QLatin1Char('/') + brandName + QLatin1Char('/') + productName;
}

QString statePath()
{
    return stateHome() + QLatin1Char('/') + productName;
}

QString cachePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') + productName;
}

QString logsPath()
{
    return statePath() + QStringLiteral("/Logs");
}

QString temporaryPath()
{
    return cachePath() + QStringLiteral("/Temporary");
}

QString privateFolder(const QString &path)
{
    AppPaths::ensurePrivateFolder(path);
    return path;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Tightens an existing folder to 0700, refusing one that belongs to someone else.
bool makeExistingPrivate(const QByteArray &native, const struct stat &st, const QString &path, QString *error)
{
    if (st.st_uid != ::geteuid()) {
        setError(error, QStringLiteral("The folder \"%1\" belongs to another user.").arg(path));
        return false;
    }
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        setError(error, QStringLiteral("Cannot restrict \"%1\": %2").arg(path, errnoText(errno)));
        return false;
    }
    return true;
}

QString notAFolder(const QString &path, const struct stat &st)
{
    return S_ISLNK(st.st_mode) ? QStringLiteral("\"%1\" is a symbolic link, not a folder.").arg(path)
                               : QStringLiteral("\"%1\" is not a folder.").arg(path);
}

// Maps "<rel>" (a path relative to the home folder) when it is prefix or lies below it.
bool mapPrefix(const QString &rel, const QString &prefix, const QString &target, QString *out)
{
    if (rel == prefix) {
        *out = target;
        return true;
    }
    if (rel.startsWith(prefix + QLatin1Char('/'))) {
        *out = target + rel.mid(prefix.size());
        return true;
    }
    return false;
}

} // namespace

QString AppPaths::supportFolder()
{
    return privateFolder(supportPath());
}

QString AppPaths::brandSupportFolder()
{
    return privateFolder(brandSupportPath());
}

QString AppPaths::logsFolder()
{
    return privateFolder(logsPath());
}

QString AppPaths::moviesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QString AppPaths::picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString AppPaths::musicFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

QString AppPaths::temporaryFolder()
{
    return privateFolder(temporaryPath());
}

namespace {

// The temporary folders made in this run and the holds on their locks.
struct OwnTemporaryFolders
{
    std::mutex mutex;
    std::vector<std::pair<QString, NameHold>> held;
};

OwnTemporaryFolders &ownTemporaryFolders()
{
    static OwnTemporaryFolders instance;
    return instance;
}

QString lockPathOf(const QString &folder)
{
    return folder + QStringLiteral(".lock");
}

bool isTemporaryFolderName(const QString &name)
{
    return !QUuid::fromString(name).isNull();
}

} // namespace

QString AppPaths::newTemporaryFolder()
{
    const QString root = temporaryPath();
    if (!ensurePrivateFolder(root))
        return {};
    const QString path = root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The lock comes first: a folder is never there without its owner holding it.
    NameHold hold = NameHold::onFile(lockPathOf(path), NameHold::Kind::Exclusive, true);
    if (!hold)
        return {};
    if (!ensurePrivateFolder(path))
        return {};
    auto &own = ownTemporaryFolders();
    std::lock_guard lock(own.mutex);
    own.held.emplace_back(path, std::move(hold));
    return path;
}

void TemporaryFolders::removeOwn()
{
    std::vector<std::pair<QString, NameHold>> held;
    {
        auto &own = ownTemporaryFolders();
        std::lock_guard lock(own.mutex);
        held.swap(own.held);
    }
    for (auto &[path, hold] : held) {
        QDir(path).removeRecursively();
        hold.release(); // removes the lock file
    }
}

void TemporaryFolders::remove(const QString &folder)
{
    if (folder.isEmpty())
        return;
    NameHold hold;
    {
        auto &own = ownTemporaryFolders();
        std::lock_guard lock(own.mutex);
        const auto found = std::find_if(own.held.begin(), own.held.end(),
                                        [&folder](const auto &held) { return held.first == folder; });
        if (found != own.held.end()) {
            hold = std::move(found->second);
            own.held.erase(found);
        }
    }
    // The folder goes before its lock, so that no sweep of another instance finds it unheld meanwhile.
    QDir(folder).removeRecursively();
    hold.release();
}

int TemporaryFolders::removeStale()
{
    const QDir root(temporaryPath());
    int removed = 0;
    const QStringList names = root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isTemporaryFolderName(name))
            continue;
        const QString path = root.filePath(name);
        // Held by a running instance (this one included): left alone.
        NameHold hold = NameHold::onFile(lockPathOf(path), NameHold::Kind::Exclusive, false);
        if (!hold)
            continue;
        if (QDir(path).removeRecursively())
            ++removed;
    }
    // Locks whose folders are gone (their owner removed the folder, then died).
    for (const QString &name : root.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::System | QDir::Hidden)) {
        const QString folder = root.filePath(name.chopped(5));
        if (!isTemporaryFolderName(name.chopped(5)) || QFileInfo::exists(folder))
            continue;
        // Taken, the lock file goes as the hold is let go.
        NameHold::onFile(root.filePath(name), NameHold::Kind::Exclusive, false).release();
    }
    return removed;
}

QString AppPaths::configFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + brandName
        + QLatin1Char('/') + productName + QStringLiteral(".conf");
}

QString AppPaths::resourcesFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("VANTIQA_RESOURCE_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(QDir(fromEnvironment).absolutePath());

    const QString executableFolder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    const QString beside = executableFolder + QStringLiteral("/resources");
    if (QFileInfo(beside).isDir())
        return beside;
    // In a build tree the executables sit in <build>/src/<folder> or <build>/tests/<folder>, and the
    // resources are copied to <build>/resources.
    const QString buildTree = QDir::cleanPath(executableFolder + QStringLiteral("/../../resources"));
    if (QFileInfo(buildTree).isDir())
        return buildTree;
    return beside;
}

bool AppPaths::isOwnPath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // Cleaned first, so that "<own folder>/../elsewhere" is not taken for one of the app's own.
    const QString clean = QDir::cleanPath(path);
    const QString config = configFile();
    for (const QString &folder : {supportPath(), brandSupportPath(), statePath(), cachePath()}) {
        if (clean.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    // The settings file and what is kept beside it under its name (its lock, its temporary copies).
    return clean.startsWith(config)
        && clean.section(QLatin1Char('/'), 0, -2) == config.section(QLatin1Char('/'), 0, -2);
}

bool AppPaths::ensurePrivateFolder(const QString &path, QString *error, Links links)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("No folder given."));
        return false;
    }
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());

    // Walk down from the root so that every folder created on the way is private too; existing
    // parents are left as they are.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        current += QLatin1Char('/') + parts.at(i);
        const bool last = i == parts.size() - 1;
        const QByteArray native = QFile::encodeName(current);
        const auto examine = last && links == Links::Refuse ? ::lstat : ::stat;
        struct stat st
        {
        };
        if (examine(native.constData(), &st) != 0) {
            if (errno != ENOENT) {
                setError(error, QStringLiteral("Cannot examine \"%1\": %2").arg(current, errnoText(errno)));
                return false;
            }
            if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
                setError(error, QStringLiteral("Cannot create \"%1\": %2").arg(current, errnoText(errno)));
                return false;
            }
            // Another process may have created it meanwhile (EEXIST): examine what is there now.
            if (examine(native.constData(), &st) != 0) {
                setError(error, QStringLiteral("Cannot create \"%1\": %2").arg(current, errnoText(errno)));
                return false;
            }
            if (!S_ISDIR(st.st_mode)) {
                setError(error, notAFolder(current, st));
                return false;
            }
            // mkdir honours the umask; the mode is set explicitly so that it is exactly 0700.
            if (!makeExistingPrivate(native, st, current, error))
                return false;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            setError(error, notAFolder(current, st));
            return false;
        }
        if (last && !makeExistingPrivate(native, st, current, error))
            return false;
    }
    return true;
}

QString AppPaths::expandTilde(const QString &path)
{
    if (path == QLatin1String("~"))
        return homeFolder();
    if (path.startsWith(QLatin1String("~/")))
        return homeFolder() + path.mid(1);
    return path;
}

QString AppPaths::fromMacStylePath(const QString &path)
{
    const QString expanded = expandTilde(path);
    const QString home = QDir::cleanPath(homeFolder());
    if (!expanded.startsWith(home + QLatin1Char('/')))
        return expanded;
    const QString rel = expanded.mid(home.size() + 1);

    // Longer prefixes first: the temporary folder lies inside ~/Music in the macOS layout.
    const struct
    {
        QString prefix;
        QString target;
    } rules[] = {
        {QStringLiteral("Music/Vantiqa/Temporary"), temporaryPath()},
        {QStringLiteral("Library/Application Support"), dataHome()},
        {QStringLiteral("Library/Logs/Vantiqa"), logsPath()},
        {QStringLiteral("Library/Logs"), logsPath()},
        {QStringLiteral("Movies"), moviesFolder()},
        {QStringLiteral("Pictures"), picturesFolder()},
        {QStringLiteral("Music"), musicFolder()},
    };
    QString mapped;
    for (const auto &rule : rules) {
        if (mapPrefix(rel, rule.prefix, rule.target, &mapped))
            return mapped;
    }
    return expanded;
}
