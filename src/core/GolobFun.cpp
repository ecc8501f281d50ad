/*
 * Gathers helpers for text, times, colours and the system, a few of which keep state for the whole
 * process. The helpers that word a number take the text from Localizer and put the number in
 * afterwards, and the two that parse times and resolutions rest on leadingInteger(). The system
 * tests go through gate(), which reads a version guarded by versionMutex. The settings functions
 * share one file and hold customPlistMutex for all their work on it. The entity table and the
 * default images are loaded on first use and then kept.
 */
#include "GolobFun.h"

#include "AppPaths.h"
#include "DamagedFileAside.h"
#include "DownloadFailedLog.h"
#include "FileNameBytes.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <sys/times.h>
#include <sys/utsname.h>

namespace {

// Fills the first occurrence of a printf-style placeholder in a (possibly translated) format with
// ready text, so that a translation can never make the program read a wrong argument.
QString fill(QString format, QLatin1StringView placeholder, const QString &value)
{
    // A translation that lacks the placeholder is returned unchanged, without the value.
    const qsizetype at = format.indexOf(placeholder);
    if (at >= 0)
        format.replace(at, placeholder.size(), value);
    return format;
}

// The leading integer of a text as a string-to-int conversion reads it: blanks, a sign, digits.
qint64 leadingInteger(const QString &text)
{
    // " -12abc" gives -12; a text without leading digits gives 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // isDigit() also accepts the digits of other scripts, for which subtracting '0' would give
    // nonsense; the test against 128 keeps to ASCII.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        // Up to this limit value * 10 + 9 still fits in a qint64. Past it reading stops, and the
        // digits read so far are the result.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -value : value;
}

// The value is built on first use. Callers must hold versionMutex while they use the reference.
std::optional<GolobFun::SystemVersion> &versionOverride()
{
    static std::optional<GolobFun::SystemVersion> version;
    return version;
}
QMutex versionMutex;

// With no version set each of these tests passes; a set version must be at least 10.minor.
bool gate(int minor)
{
    const std::optional<GolobFun::SystemVersion> version = GolobFun::systemVersion();
    return !version || GolobFun::isAtLeast(*version, 10, minor);
}

QString customPlistPath()
{
    return AppPaths::supportFolder() + QStringLiteral("/custom.plist");
}

// One lock for every read-modify-write of the settings file.
std::mutex customPlistMutex;

// Tries the PNG before the SVG. A file that exists but cannot be decoded does not end the search;
// a null image is returned only after both have failed.
QImage resourceImage(const QString &name)
{
    const QDir dir(AppPaths::resourcesFolder() + QStringLiteral("/images"));
    for (const char *extension : {".png", ".svg"}) {
        const QString path = dir.filePath(name + QLatin1String(extension));
        if (QFile::exists(path)) {
            QImage image(path);
            if (!image.isNull())
                return image;
        }
    }
    IM_Logger::error(QStringLiteral("GolobFun: the image \"%1\" is missing from the resources").arg(name));
    return {};
}

} // namespace

// Each forbidden character becomes one underscore, so "a/b:c" gives "a_b_c". An empty name stays
// empty.
QString GolobFun::validFileName(const QString &name)
{
    QString result = name;
    for (const QChar c : {u'*', u'|', u':', u'"', u'<', u'>', u'?', u'\\', u'/', u'\0'})
        result.replace(c, QLatin1Char('_'));

    // File names are limited to 255 bytes; cut on a character boundary.
    const QByteArray bytes = result.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 85 characters of three bytes make 255 and are
    // cut, while a name of 254 bytes stays whole.
    if (bytes.size() >= 255)
        result = QString::fromStdString(FileNameBytes::cutAtCharacter(bytes.toStdString(), 249));
    return result;
}

QString GolobFun::speed(qint64 bytesPerSecond)
{
    // Each unit is rounded to the nearest from the one before, and a larger unit is used once it
    // rounds to 2. 1,500,000 bytes give 1500 KB and then 2 MB, shown as 2 MB/S; 1,499,000 give
    // 1499 KB and only 1 MB, shown as 1499 KB/S. A negative rate counts as 0.
    const qint64 rate = std::max<qint64>(bytesPerSecond, 0);
    const qint64 kb = qint64(double(rate) / 1000.0 + 0.5);
    const qint64 mb = qint64(double(kb) / 1000.0 + 0.5);
    const qint64 gb = qint64(double(mb) / 1000.0 + 0.5);
    if (gb >= 2)
        return Localizer::string(QStringLiteral("%1 GB/S")).arg(gb);
    if (mb >= 2)
        return Localizer::string(QStringLiteral("%1 MB/S")).arg(mb);
    return Localizer::string(QStringLiteral("%1 KB/S")).arg(kb);
}

QString GolobFun::convertTimeToString(qint64 seconds)
{
    if (seconds <= 0)
        return Localizer::string(QStringLiteral("1 second"));
    // The largest unit that reaches 1 is used: 5400 seconds read as 1.5 hours, 90 as 1.5 minutes,
    // 45 as 45 seconds. The unit is chosen before rounding, so 3599 seconds read as 60.0 minutes.
    const double hours = double(seconds) / 3600.0;
    if (hours >= 1.0)
        return fill(Localizer::string(QStringLiteral("%.1f hours")), QLatin1StringView("%.1f"),
                    QString::number(hours, 'f', 1));
    const double minutes = double(seconds) / 60.0;
    if (minutes >= 1.0)
        return fill(Localizer::string(QStringLiteral("%.1f minutes")), QLatin1StringView("%.1f"),
                    QString::number(minutes, 'f', 1));
    if (seconds >= 2)
        return fill(Localizer::string(QStringLiteral("%lld seconds")), QLatin1StringView("%lld"),
                    QString::number(seconds));
    return Localizer::string(QStringLiteral("1 second"));
}

qint64 GolobFun::convertStringToTime(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // A request's text may hold any number: too large a time is held at the largest one.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    qint64 total = 0;
    // Each further part multiplies the total so far by 60: "1:02:03" goes 1, 62, 3723. Any number
    // of parts is accepted, and an empty one counts as 0, so "5:" gives 300.
    for (const QString &part : text.split(QLatin1Char(':'))) {
        const qint64 value = leadingInteger(part);
        qint64 next = 0;
        // The sign of the total tells which end was passed. Once held at a limit, the total
        // overflows again with each further part and so stays there.
        if (__builtin_mul_overflow(total, qint64(60), &next) || __builtin_add_overflow(next, value, &next))
            next = (total < 0 || (total == 0 && value < 0)) ? smallest : largest;
        total = next;
    }
    return total;
}

qint64 GolobFun::timeGetTime()
{
    struct tms buffer;
    // Takes a clock tick as 10 ms, which is right at 100 ticks a second, so the result moves in
    // steps of 10. The starting point is arbitrary; only differences between two calls have a
    // meaning.
    return qint64(::times(&buffer)) * 10;
}

int GolobFun::covertStringToResolution(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() < 2)
        return 0;
    // The number after the first "*" is matched to the nearest standard height: "1280*700" gives
    // 720, which is 20 away.
    const qint64 height = leadingInteger(parts.at(1));
    static const int standard[] = {0, 240, 360, 480, 720, 1080, 1440, 2160};
    int best = standard[0];
    qint64 bestDistance = std::abs(height - standard[0]);
    for (int candidate : standard) {
        const qint64 distance = std::abs(height - candidate);
        // The strict comparison lets the lower height win a tie: 300 is 60 away from both 240 and
        // 360 and gives 240.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

QColor GolobFun::colorWithHexString(const QString &text)
{
    // Upper-casing first lets one test cover both "0x" and "0X". "#FF8000" gives red 255, green
    // 128 and blue 0; a text that does not come down to six hex digits gives white.
    QString s = text.trimmed().toUpper();
    if (s.size() <= 5)
        return QColor(Qt::white);
    if (s.startsWith(QLatin1String("0X")))
        s = s.mid(2);
    else if (s.startsWith(QLatin1Char('#')))
        s = s.mid(1);
    if (s.size() != 6)
        return QColor(Qt::white);
    bool ok = false;
    const uint rgb = s.toUInt(&ok, 16);
    if (!ok)
        return QColor(Qt::white);
    return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
}

QString GolobFun::replacePercentString(const QString &text)
{
    // The order matters, as each pair runs over the result of those before it. The two "%25" rows
    // come first and undo up to two extra levels of encoding: "%25252F" becomes "%252F", then
    // "%2F", and a later row makes it "/". Matching is case-sensitive, so "%3a" stays, as do codes
    // not listed here.
    static const char *const pairs[][2] = {
        {"%25", "%"},  {"%25", "%"}, {"%3A", ":"}, {"%3B", ";"}, {"%2C", ","},  {"%27", "'"}, {"%28", "("},
        {"%29", ")"},  {"%2A", "*"}, {"%21", "!"}, {"%7E", "~"}, {"%2B", "+"},  {"%2F", "/"}, {"%20", " "},
        {"%09", "\t"}, {"%3D", "="}, {"%3F", "?"}, {"%26", "&"}, {"%22", "\""},
    };
    QString result = text;
    for (const auto &pair : pairs)
        result.replace(QLatin1String(pair[0]), QLatin1String(pair[1]));
    return result;
}

QString GolobFun::convertHtml(const QString &text)
{
    // The table is read once; longer entities are tried first so that no entity is cut short.
    static const QList<QPair<QString, QString>> table = [] {
        QList<QPair<QString, QString>> entries;
        const PlistResult read
            = PropertyList::readResource(AppPaths::resourcesFolder() + QStringLiteral("/htmltrans.plist"));
        // The empty table is kept too: after a failed read the file is not tried again in this
        // process, and texts come back unchanged.
        if (!read.ok) {
            IM_Logger::error(QStringLiteral("GolobFun::convertHtml: cannot read htmltrans.plist: %1").arg(read.error));
            return entries;
        }
        const QVariantMap map = read.value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (!it.key().isEmpty())
                entries.append({it.key(), it.value().toString()});
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        return entries;
    }();

    if (!text.contains(QLatin1Char('&')) && !text.contains(QLatin1Char(';')))
        return text;
    // One pass from left to right: a replacement is never decoded again, so "&amp;lt;" reads "&lt;".
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto &[entity, replacement] : table) {
            // The first match wins, which is why the table must be sorted with the longest
            // entities first.
            if (QStringView(text).mid(i).startsWith(entity)) {
                result += replacement;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += text.at(i++);
    }
    return result;
}

bool GolobFun::isYouTubeURL(const QString &text)
{
    // The names may stand anywhere in the text; it is not parsed as an address.
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("youtube.com")) || lower.contains(QLatin1String("youtu.be"));
}

bool GolobFun::isAtLeast(const SystemVersion &version, int major, int minor)
{
    // The minor number counts only when the major numbers are equal: 11.0 passes for 10.13, while
    // 10.6 fails for 10.7.
    return version.major > major || (version.major == major && version.minor >= minor);
}

std::optional<GolobFun::SystemVersion> GolobFun::systemVersion()
{
    QMutexLocker lock(&versionMutex);
    return versionOverride();
}

void GolobFun::setSystemVersionForTesting(std::optional<SystemVersion> version)
{
    // An empty optional removes the set version, after which the system tests all pass again.
    QMutexLocker lock(&versionMutex);
    versionOverride() = version;
}

bool GolobFun::isOSOfSnowLeopard()
{
    return gate(6);
}

bool GolobFun::isOSOfLion()
{
    return gate(7);
}

bool GolobFun::isOSOfMountainLion()
{
    return gate(8);
}

bool GolobFun::isMavericksOS()
{
    return gate(9);
}

bool GolobFun::isHighSierraOS()
{
    return gate(13);
}

QString GolobFun::runningSystemDescription()
{
    QString name;
    QFile osRelease(QStringLiteral("/etc/os-release"));
    // The second path is tried only when the first cannot be opened. The name can be changed here
    // because the file is not open, and the next condition then opens it.
    if (!osRelease.open(QIODevice::ReadOnly))
        osRelease.setFileName(QStringLiteral("/usr/lib/os-release"));
    if (osRelease.isOpen() || osRelease.open(QIODevice::ReadOnly)) {
        QString fallback;
        while (!osRelease.atEnd()) {
            const QString line = QString::fromUtf8(osRelease.readLine()).trimmed();
            const auto value = [&line] {
                // Everything after the first "=" is taken, so a value may itself contain "=". If
                // it starts with a quote, its first and last characters are dropped.
                QString v = line.section(QLatin1Char('='), 1);
                if (v.size() >= 2 && (v.startsWith(QLatin1Char('"')) || v.startsWith(QLatin1Char('\''))))
                    v = v.mid(1, v.size() - 2);
                return v;
            };
            if (line.startsWith(QLatin1String("PRETTY_NAME=")))
                name = value();
            else if (line.startsWith(QLatin1String("NAME=")))
                fallback = value();
        }
        // NAME serves only when PRETTY_NAME is missing or empty, whichever comes first in the
        // file.
        if (name.isEmpty())
            name = fallback;
    }
    struct utsname uts;
    QString kernel;
    if (::uname(&uts) == 0)
        kernel = QString::fromUtf8(uts.sysname) + QLatin1Char(' ') + QString::fromUtf8(uts.release);
    // Either half may be missing: the result is the name, the kernel, both joined by "; ", or a
    // null string.
    if (name.isEmpty())
        return kernel;
    return kernel.isEmpty() ? name : name + QStringLiteral("; ") + kernel;
}

bool GolobFun::isInstallVLC()
{
    if (QStandardPaths::findExecutable(QStringLiteral("vlc")).size() > 2)
        return true;
    // The desktop entries cover an installation whose program is not found as "vlc" in the search
    // path.
    for (const char *entry : {"applications/vlc.desktop", "applications/org.videolan.VLC.desktop"})
        if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, QLatin1String(entry)).size() > 2)
            return true;
    return false;
}

void GolobFun::addDowbloadFailedLog(const QString &logId, const QString &url)
{
    DownloadFailedLog::shared().addLater(logId, url);
}

QVariantMap GolobFun::createDowbloadFailedInfo(const QString &logId, const QString &url)
{
    return DownloadFailedLog::shared().createInfo(logId, url);
}

QString GolobFun::getLastFailedURLS()
{
    return DownloadFailedLog::shared().lastFailedUrls();
}

QVariant GolobFun::infoValueForKey(const QString &key)
{
    std::lock_guard lock(customPlistMutex);
    const PlistResult read = PropertyList::read(customPlistPath());
    // An unreadable file and a missing key look the same to the caller: both give an invalid
    // value.
    if (!read.ok)
        return {};
    return read.value.toMap().value(key);
}

bool GolobFun::setInfoValue(const QVariant &value, const QString &key)
{
    // Held from the read to the write, so that two callers cannot each write back a map lacking
    // the other's key. The mutex is not recursive: calling infoValueForKey() from here would
    // deadlock.
    std::lock_guard lock(customPlistMutex);
    const QString path = customPlistPath();
    const PlistResult read = PropertyList::read(path);
    // A file that is there but unreadable would be replaced by one holding only this key: its
    // other settings are kept aside first, or nothing is written.
    if (!read.ok && QFileInfo::exists(path)) {
        IM_Logger::error(QStringLiteral("GolobFun::setInfoValue: %1").arg(read.error));
        if (setDamagedFileAside(path).isEmpty())
            return false;
    }
    // Starts empty when there was no file or the damaged one has just been set aside. The whole
    // map is written back, so the other keys survive.
    QVariantMap settings = read.ok ? read.value.toMap() : QVariantMap();
    settings.insert(key, value);
    QString error;
    if (!PropertyList::write(path, settings, PropertyList::Format::Xml, &error)) {
        IM_Logger::error(QStringLiteral("GolobFun::setInfoValue: %1").arg(error));
        return false;
    }
    return true;
}

void GolobFun::removeCustomPlist()
{
    std::lock_guard lock(customPlistMutex);
    QFile file(customPlistPath());
    // A file that does not exist counts as already removed and is not logged.
    if (file.exists() && !file.remove())
        IM_Logger::error(QStringLiteral("==>>removeCustomPlist Failed:%1!!!").arg(file.errorString()));
}

QImage GolobFun::defaultThumbnail()
{
    // Loaded once; later calls share the same pixel data. A failed load is kept as well, so the
    // null image stays for the life of the process.
    static const QImage image = resourceImage(QStringLiteral("defaultThumbnail"));
    return image;
}

QImage GolobFun::defaultWebIcon()
{
    static const QImage image = resourceImage(QStringLiteral("defaultWebIcon"));
    return image;
}
