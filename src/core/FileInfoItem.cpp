/*
 * Keeps the facts about one media file, writes them to a keyed archive and reads them back, and
 * derives display texts from them. The constructor that takes an archive and encodeWithCoder()
 * mirror each other through the shared key constants. Names, extension, duration text and the
 * subtitle beside the file are worked out on each call from the stored path and time, so they
 * follow the setters at once.
 */
#include "FileInfoItem.h"

#include "KeyedUnarchiver.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Reading and writing share these keys. Changing one makes records saved earlier read 0 or null
// for that field.
const QString kIdentity = QStringLiteral("Identity");
const QString kResolution = QStringLiteral("resolution");
const QString kVideoWidth = QStringLiteral("videoWidth");
const QString kVideoHeight = QStringLiteral("videoHeight");
const QString kVideoBitrate = QStringLiteral("videoBitrate");
const QString kVideoTime = QStringLiteral("videoTime");
const QString kVideoSize = QStringLiteral("videoSize");
const QString kVideoFrame = QStringLiteral("videoFrame");
const QString kPageURL = QStringLiteral("strPageURL");
const QString kFilePath = QStringLiteral("strFilePath");
const QString kSubtitlePath = QStringLiteral("subtitlePath");
const QString kThumbnailPath = QStringLiteral("thumbnailPath");
const QString kIconFilePath = QStringLiteral("iconFilePath");

// Leaves empty texts out of the archive, so an empty text comes back as a null one.
void encodeText(KeyedArchiver &coder, const QString &key, const QString &text)
{
    if (!text.isEmpty())
        coder.encodeString(key, text);
}

// The extension is what follows the last dot; a name that only starts with a dot (".hidden") has none.
qsizetype extensionDot(const QString &name)
{
    // "a.tar.gz" gives 5, so the extension is "gz"; ".hidden" gives 0, which counts as no
    // extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

} // namespace

FileInfoItem::FileInfoItem() = default;

// The 32-bit fields are stored as 64-bit integers and narrowed again here. A new stored field
// needs an entry here, in encodeWithCoder() and in copyFileInfoFrom().
FileInfoItem::FileInfoItem(KeyedUnarchiver &coder)
    : m_fileID(static_cast<qint32>(coder.decodeInt64(kIdentity)))
    , m_pageURL(coder.decodeString(kPageURL))
    , m_filePath(coder.decodeString(kFilePath))
    , m_subtitlePath(coder.decodeString(kSubtitlePath))
    , m_thumbnailPath(coder.decodeString(kThumbnailPath))
    , m_iconFilePath(coder.decodeString(kIconFilePath))
    , m_time(coder.decodeDouble(kVideoTime))
    , m_videoSize(coder.decodeInt64(kVideoSize))
    , m_resolution(static_cast<qint32>(coder.decodeInt64(kResolution)))
    , m_videoWidth(static_cast<qint32>(coder.decodeInt64(kVideoWidth)))
    , m_videoHeight(static_cast<qint32>(coder.decodeInt64(kVideoHeight)))
    , m_videoFrame(coder.decodeDouble(kVideoFrame))
    , m_videoBitrate(static_cast<qint32>(coder.decodeInt64(kVideoBitrate)))
{
}

FileInfoItem::~FileInfoItem() = default;

void FileInfoItem::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeInt64(kIdentity, m_fileID);
    coder.encodeInt64(kResolution, m_resolution);
    coder.encodeInt64(kVideoWidth, m_videoWidth);
    coder.encodeInt64(kVideoHeight, m_videoHeight);
    coder.encodeInt64(kVideoBitrate, m_videoBitrate);
    coder.encodeDouble(kVideoTime, m_time);
    coder.encodeInt64(kVideoSize, m_videoSize);
    coder.encodeDouble(kVideoFrame, m_videoFrame);
    encodeText(coder, kPageURL, m_pageURL);
    encodeText(coder, kFilePath, m_filePath);
    encodeText(coder, kSubtitlePath, m_subtitlePath);
    encodeText(coder, kThumbnailPath, m_thumbnailPath);
    encodeText(coder, kIconFilePath, m_iconFilePath);
}

// A QObject cannot be copied by its copy constructor, so a fresh record is made and filled field
// by field. It has its own shared pointer and no signal connections.
std::shared_ptr<FileInfoItem> FileInfoItem::copy() const
{
    auto item = std::make_shared<FileInfoItem>();
    item->copyFileInfoFrom(*this);
    return item;
}

// m_strResolution is left as it was in this record, not cleared.
void FileInfoItem::copyFileInfoFrom(const FileInfoItem &other)
{
    m_fileID = other.m_fileID;
    m_pageURL = other.m_pageURL;
    m_filePath = other.m_filePath;
    m_subtitlePath = other.m_subtitlePath;
    m_thumbnailPath = other.m_thumbnailPath;
    m_iconFilePath = other.m_iconFilePath;
    m_time = other.m_time;
    m_videoSize = other.m_videoSize;
    m_resolution = other.m_resolution;
    m_videoWidth = other.m_videoWidth;
    m_videoHeight = other.m_videoHeight;
    m_videoFrame = other.m_videoFrame;
    m_videoBitrate = other.m_videoBitrate;
}

// The disk is checked on each call, so the answer can change while the record does not. For
// "/v/clip.mp4" with no usable stored path, the file looked for is "/v/clip.srt".
QString FileInfoItem::subtitlePath() const
{
    if (!m_subtitlePath.isEmpty() && QFileInfo::exists(m_subtitlePath))
        return m_subtitlePath;
    if (m_filePath.isEmpty())
        return {};
    const QFileInfo file(m_filePath);
    const QString beside = file.path() + QLatin1Char('/') + fileName() + QStringLiteral(".srt");
    if (QFileInfo::exists(beside))
        return beside;
    return {};
}

QString FileInfoItem::fileName() const
{
    const QString name = QFileInfo(m_filePath).fileName();
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString FileInfoItem::fileExt() const
{
    const QString name = QFileInfo(m_filePath).fileName();
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FileInfoItem::timeString() const
{
    // The duration text of every list: whole seconds, at least two digits of hours.
    double seconds = m_time;
    // Besides NaN and negative times this turns away values so large that the cast to qint64 would
    // be undefined; all of them read "00:00:00".
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= 1e12)
        seconds = 0;
    // 3725.9 becomes 3725, giving 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5: "01:02:05".
    // Hours are not wrapped, so 360000 seconds read "100:00:00".
    const auto whole = static_cast<qint64>(std::floor(seconds));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}
