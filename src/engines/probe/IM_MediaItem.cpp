/*
 * Builds an item around one probe record, `m_info`, and keeps the item's own state in step with
 * it. A record comes in ready-made or is filled from a probed program by `initFromProgram`; tracks
 * are then addressed by index in the item and by stream id in the record, so the selection setters
 * write both forms. Where a program is held, track descriptions and the audio test come from it,
 * otherwise from the record. Text setters write into fixed-size record fields and report whether
 * the text fitted. The one state shared by all items is the multi-track test, which sits behind a
 * mutex and must be installed before `formatSupportMultiTrack` can answer true.
 */
#include "IM_MediaItem.h"

#include "WideString.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Keeps the callback next to the lock that guards it, because a static setter replaces it while
// any item may be running it.
struct MultiTrackTest
{
    std::mutex mutex;
    std::function<bool(int)> test;
};

MultiTrackTest &multiTrackTest()
{
    // A local static is built on first use and thread-safely, so a caller that runs during static
    // initialization still finds a constructed mutex.
    static MultiTrackTest instance;
    return instance;
}

QString fallbackTrackDescription(int index, const QString &language)
{
    // The index counts from 0 and the label from 1: index 0 gives "Track 1", or "Track 1 (eng)"
    // when the language is "eng".
    if (language.isEmpty())
        return QStringLiteral("Track %1").arg(index + 1);
    return QStringLiteral("Track %1 (%2)").arg(index + 1).arg(language);
}

} // namespace

IM_MediaItem::IM_MediaItem() = default;

IM_MediaItem::IM_MediaItem(const MediaInfo &info, int mediaType)
    : m_info(info)
    , m_mediaType(mediaType)
{
    // Only the last extension is cut: "trip.day1.mp4" becomes "trip.day1".
    m_displayName = QFileInfo(m_info.sourcePath()).completeBaseName();
    m_dstTitle = m_displayName;
    // The record already says which audio stream is converted; find its index among the record's
    // tracks so the selection accessors agree with it.
    for (int i = 0; i < m_info.audioStreamCount(); ++i) {
        if (m_info.audioStream(i).streamId == m_info.currentAudioStreamId) {
            m_selectedAudio = i;
            break;
        }
    }
    // An id that matches no track falls back to the first track, while a negative id means no
    // audio and leaves the selection at -1.
    if (m_selectedAudio < 0 && m_info.audioStreamCount() > 0 && m_info.currentAudioStreamId >= 0)
        m_selectedAudio = 0;
    for (int i = 0; i < m_info.subtitleStreamCount(); ++i) {
        // Subtitles have no such fallback: an unknown id leaves -1, so no subtitle is chosen
        // unasked. The test for a negative id keeps "none" from matching an entry whose own id is
        // negative.
        if (m_info.currentSubtitleStreamId >= 0
            && m_info.subtitleStream(i).streamId == m_info.currentSubtitleStreamId) {
            m_selectedSubtitle = i;
            break;
        }
    }
}

IM_MediaItem::IM_MediaItem(const ZQProgramInfo &program, ZQMediaFileInfoPtr fileInfo, bool asChapter)
    : m_fileInfo(std::move(fileInfo))
{
    // The parameter has been moved from by now, so the member has to be tested.
    const bool fromDVD = m_fileInfo && m_fileInfo->isDVD();
    // Outside a DVD the type stays `MediaTypeFile`, even with `asChapter` set. On a DVD, a program
    // starting at 312.5 s becomes a chapter without the flag.
    if (fromDVD)
        m_mediaType = (asChapter || program.startTime > 0) ? MediaTypeDVDChapter : MediaTypeDVDTitle;
    // Comes after `m_fileInfo` is set, since the path, the DVD naming and the tags are read from
    // it.
    initFromProgram(program);
}

// Members take their defaults and the assignment operator then fills them, so the list of copied
// members exists once. A new member has to be added there, or copies lose it.
IM_MediaItem::IM_MediaItem(const IM_MediaItem &other)
{
    *this = other;
}

IM_MediaItem &IM_MediaItem::operator=(const IM_MediaItem &other)
{
    // Without this test, assigning an item to itself would clear the trim sections before they are
    // copied.
    if (this == &other)
        return *this;
    m_info = other.m_info;
    m_mediaType = other.m_mediaType;
    m_program = other.m_program;
    m_fileInfo = other.m_fileInfo;
    m_children = other.m_children;
    m_trimSections.clear();
    // Sections are duplicated one by one so that trimming the copy does not move the original's
    // cuts. A null entry stays null, which keeps positions equal in both lists.
    for (const auto &section : other.m_trimSections)
        m_trimSections.append(section ? section->copy() : TrimSectionPtr());
    m_begin = other.m_begin;
    m_displayName = other.m_displayName;
    m_dstTitle = other.m_dstTitle;
    m_dstName = other.m_dstName;
    m_originTitleForVR = other.m_originTitleForVR;
    m_formatId = other.m_formatId;
    m_exportToiTunes = other.m_exportToiTunes;
    m_image = other.m_image;
    m_thumbnailPath = other.m_thumbnailPath;
    m_id3 = other.m_id3;
    m_hasLoadID3Info = other.m_hasLoadID3Info;
    m_selectedSubtitle = other.m_selectedSubtitle;
    m_selectedAudio = other.m_selectedAudio;
    m_externalSubtitlePaths = other.m_externalSubtitlePaths;
    m_values = other.m_values;
    return *this;
}

IM_MediaItem::~IM_MediaItem() = default;

bool IM_MediaItem::hasOnlyUnreadableVideo() const
{
    // One readable video stream is enough to make this false. An item without a program has no
    // count of unreadable streams and also answers false.
    return !hasVideo() && m_program && m_program->unreadableVideoStreams > 0;
}

IM_MediaItemPtr IM_MediaItem::copy() const
{
    return std::make_shared<IM_MediaItem>(*this);
}

// The order matters here: `m_program` is set first and the record's track lists are filled before
// the selections are made, because the selection setters check the index against the record and
// read sample rate and channels from the program.
void IM_MediaItem::initFromProgram(const ZQProgramInfo &program)
{
    m_program = program;
    m_begin = program.startTime;
    if (m_fileInfo)
        m_info.setSourcePath(m_fileInfo->mediaFileName);
    m_info.programId = program.ID;
    m_info.mediaLength = program.mediaLength;
    m_info.overallBitrate = program.bitrate;
    // Holds the number of video streams; `hasVideo()` only asks whether it is above 0.
    m_info.videoIndicator = int(program.videoStreamInfos.size());

    if (!program.videoStreamInfos.isEmpty()) {
        // The default-marked stream is converted; else the first.
        const ZQStreamInfo *video = &program.videoStreamInfos.first();
        for (const auto &s : program.videoStreamInfos) {
            if (s.isDefault) {
                video = &s;
                break;
            }
        }
        const auto &v = video->videoSrcInfo;
        m_info.currentVideoStreamId = video->ID;
        m_info.width = v.width;
        m_info.height = v.height;
        m_info.frameRate = v.frameRate;
        // Each coded dimension falls back to the display dimension on its own. A 1920x1080 picture
        // coded as 1920x1088 gets a copy height of 1088, and with a coded height of 0 it gets
        // 1080.
        m_info.copyWidth = v.codedWidth > 0 ? v.codedWidth : v.width;
        m_info.copyHeight = v.codedHeight > 0 ? v.codedHeight : v.height;
        m_info.copyFrameRate = v.frameRate;
        m_info.rotation = v.rotation;
        // A file marked as spherical or stereo opens in its VR mode.
        m_info.vrProjection = v.sphericalDegrees == 360 || v.sphericalDegrees == 180 ? v.sphericalDegrees : 0;
        m_info.vrStereoLayout = v.stereoLayout;
        // Starts as the full picture, which `isCropped()` reads as no crop. Code that later
        // changes the width or height must change this rectangle too, or the item counts as
        // cropped.
        m_info.cropRect = tagRECT {0, 0, v.width, v.height};
    }

    // Emptied first, because the loop below appends.
    m_info.setAudioStreamCount(0);
    for (const auto &a : program.audioStreamInfos) {
        MediaInfo::AudioStream entry;
        entry.streamId = a.ID;
        entry.language = a.languageDesc.left(MediaInfo::kMaxLanguageLength);
        // Stops at the first track the record does not take. The record then holds the program's
        // leading tracks in the same order, so one index means the same track in both.
        if (!m_info.appendAudioStream(entry))
            break;
    }
    m_info.setSubtitleStreamCount(0);
    for (const auto &s : program.subPicStreamInfos) {
        MediaInfo::SubtitleStream entry;
        entry.programId = program.ID;
        entry.streamId = s.ID;
        entry.fourCC = s.fourCC;
        entry.language = s.languageDesc.left(MediaInfo::kMaxLanguageLength);
        if (!m_info.appendSubtitleStream(entry))
            break;
    }
    // An index of 0 is still turned into -1 by the setter if the record took no track.
    setIndexOfSelectedAudioStream(program.audioStreamInfos.isEmpty() ? -1 : 0);
    setIndexOfSelectedSubtitle(-1);

    const QFileInfo file(m_info.sourcePath());
    if (m_fileInfo && m_fileInfo->isDVD()) {
        const auto *ifo = static_cast<const ZQIFOFileInfo *>(m_fileInfo.get());
        // A disc without a volume name is named after the path it was loaded from. With the volume
        // "HOLIDAY" and program 3, the list shows "Title 3" and the output title is
        // "HOLIDAY_Title3".
        const QString disc = ifo->volumeName.isEmpty() ? file.completeBaseName() : ifo->volumeName;
        m_displayName = QStringLiteral("Title %1").arg(program.ID);
        m_dstTitle = QStringLiteral("%1_Title%2").arg(disc).arg(program.ID);
    } else {
        m_displayName = file.completeBaseName();
        m_dstTitle = m_displayName;
    }

    if (m_fileInfo) {
        const auto &tags = m_fileInfo->tags;
        m_id3.title = tags.value(QStringLiteral("title")).toString();
        m_id3.artist = tags.value(QStringLiteral("artist")).toString();
        m_id3.album = tags.value(QStringLiteral("album")).toString();
        m_id3.albumArtist = tags.value(QStringLiteral("album_artist")).toString();
        m_id3.genre = tags.value(QStringLiteral("genre")).toString();
        m_id3.comment = tags.value(QStringLiteral("comment")).toString();
        m_id3.description = tags.value(QStringLiteral("description")).toString();
        m_id3.show = tags.value(QStringLiteral("show")).toString();
        const QString date = tags.value(QStringLiteral("date")).toString();
        m_id3.releaseDate = date;
        // Takes the year from dates that begin with it: "2019-05-03" gives 2019. Text whose first
        // four characters are not a number gives 0.
        m_id3.year = date.left(4).toInt();
        // Number and count share one tag: "3/12" gives "3" and "12". A plain "3" leaves the count
        // empty, as `value(1)` returns an empty text past the end of the list.
        const QStringList track = tags.value(QStringLiteral("track")).toString().split(QLatin1Char('/'));
        m_id3.trackNumber = track.value(0);
        m_id3.trackCount = track.value(1);
        const QStringList disc = tags.value(QStringLiteral("disc")).toString().split(QLatin1Char('/'));
        m_id3.discNumber = disc.value(0);
        m_id3.discCount = disc.value(1);
        // Turns bits per second into whole kb/s, dropping the fraction: 1411200 becomes 1411.
        m_id3.bitrate = int(m_fileInfo->bitrate / 1000);
    }
}

void IM_MediaItem::addChild(IM_MediaItemPtr child)
{
    // Null, the item itself and a child already held are ignored without notice. An item holding
    // itself would keep its own reference count above zero and never be freed. Only the item
    // itself is tested, so callers must not add one of its ancestors.
    if (child && child.get() != this && !m_children.contains(child))
        m_children.append(std::move(child));
}

bool IM_MediaItem::hasChild(const IM_MediaItem *child) const
{
    // Compares object identity among the direct children; grandchildren and equal copies do not
    // count.
    for (const auto &c : m_children) {
        if (c.get() == child)
            return true;
    }
    return false;
}

bool IM_MediaItem::setMediaPath(const QString &path)
{
    return m_info.setSourcePath(path);
}

const ZQIFOFileInfo *IM_MediaItem::ifoFileInfo() const
{
    return m_fileInfo && m_fileInfo->isDVD() ? static_cast<const ZQIFOFileInfo *>(m_fileInfo.get()) : nullptr;
}

bool IM_MediaItem::hasAudio() const
{
    // A held program decides alone. A bare record may give a channel count without listing tracks,
    // so either one counts as audio.
    if (m_program)
        return !m_program->audioStreamInfos.isEmpty();
    return m_info.audioStreamCount() > 0 || m_info.channels > 0;
}

QDateTime IM_MediaItem::createAt() const
{
    if (m_fileInfo && m_fileInfo->createAt.isValid())
        return m_fileInfo->createAt;
    const QFileInfo file(mediaPath());
    // Some file systems keep no creation time, in which case the last change stands in for it.
    QDateTime time = file.birthTime();
    if (!time.isValid())
        time = file.lastModified();
    return time;
}

bool IM_MediaItem::supportMetadata() const
{
    if (m_mediaType != MediaTypeFile)
        return false;
    // The file extension decides, in any letter case; the content is not looked at.
    static const QStringList kinds = {QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"),
                                      QStringLiteral("m4a"), QStringLiteral("mp3")};
    return kinds.contains(QFileInfo(mediaPath()).suffix().toLower());
}

// --- time ---

double IM_MediaItem::trimLength() const
{
    if (m_trimSections.isEmpty())
        return length();
    // Section lengths are simply added and overlaps are not merged: sections of 10 s and 5 s give
    // 15 s wherever they lie.
    double total = 0;
    for (const auto &s : m_trimSections) {
        if (s)
            total += s->length();
    }
    return total;
}

double IM_MediaItem::trimBegin() const
{
    // Takes the first section in list order, which need not be the earliest in time.
    return !m_trimSections.isEmpty() && m_trimSections.first() ? m_trimSections.first()->start() : 0.0;
}

void IM_MediaItem::addTrimSection(TrimSectionPtr section)
{
    if (section)
        m_trimSections.append(std::move(section));
}

void IM_MediaItem::addTrimSections(const QList<TrimSectionPtr> &sections)
{
    for (const auto &s : sections)
        addTrimSection(s);
}

void IM_MediaItem::insertTrimSection(TrimSectionPtr section, int index)
{
    if (!section)
        return;
    // With two sections, an index of 7 becomes 2 and appends, and -1 becomes 0 and inserts at the
    // front.
    index = std::clamp(index, 0, int(m_trimSections.size()));
    m_trimSections.insert(index, std::move(section));
}

bool IM_MediaItem::removeTrimSection(const TrimSectionPtr &section)
{
    // Shared pointers compare by object, so a section taken from a copy of this item is not found
    // here, even with the same times.
    return m_trimSections.removeOne(section);
}

// --- streams ---

const ZQStreamInfo *IM_MediaItem::selectedVideoStreamInfo() const
{
    const ZQProgramInfo *program = programInfo();
    if (!program || program->videoStreamInfos.isEmpty())
        return nullptr;
    // The returned pointer leads into the item's own program, so it is valid only until the item
    // is assigned to or destroyed.
    if (const ZQStreamInfo *s = program->videoStreamWithID(m_info.currentVideoStreamId))
        return s;
    return &program->videoStreamInfos.first();
}

QStringList IM_MediaItem::audioTrackDescriptions() const
{
    QStringList list;
    // The program's own descriptions are preferred; a bare record has none, so labels are made
    // from position and language.
    if (m_program) {
        for (const auto &s : m_program->audioStreamInfos)
            list << s.streamDescription;
        return list;
    }
    for (int i = 0; i < m_info.audioStreamCount(); ++i)
        list << fallbackTrackDescription(i, m_info.audioStream(i).language);
    return list;
}

QStringList IM_MediaItem::audioLangs() const
{
    QStringList list;
    for (int i = 0; i < m_info.audioStreamCount(); ++i)
        list << m_info.audioStream(i).language;
    return list;
}

QStringList IM_MediaItem::subtitleDescriptions() const
{
    QStringList list;
    if (m_program) {
        for (const auto &s : m_program->subPicStreamInfos)
            list << s.streamDescription;
        return list;
    }
    for (int i = 0; i < m_info.subtitleStreamCount(); ++i)
        list << fallbackTrackDescription(i, m_info.subtitleStream(i).language);
    return list;
}

QStringList IM_MediaItem::subtitleLangs() const
{
    QStringList list;
    for (int i = 0; i < m_info.subtitleStreamCount(); ++i)
        list << m_info.subtitleStream(i).language;
    return list;
}

QList<int> IM_MediaItem::subtitleIDs() const
{
    QList<int> list;
    // Positions in this list are the indexes that `setIndexOfSelectedSubtitle` takes.
    for (int i = 0; i < m_info.subtitleStreamCount(); ++i)
        list << m_info.subtitleStream(i).streamId;
    return list;
}

void IM_MediaItem::setIndexOfSelectedSubtitle(int index)
{
    // Folds every out-of-range index into -1, so the stream lookup below is never made with a bad
    // index.
    if (index < 0 || index >= m_info.subtitleStreamCount())
        index = -1;
    m_selectedSubtitle = index;
    m_info.currentSubtitleStreamId = index < 0 ? -1 : m_info.subtitleStream(index).streamId;
}

void IM_MediaItem::setIndexOfSelectedAudioStream(int index)
{
    if (index < 0 || index >= m_info.audioStreamCount())
        index = -1;
    m_selectedAudio = index;
    if (index < 0) {
        m_info.currentAudioStreamId = -1;
        return;
    }
    const int id = m_info.audioStream(index).streamId;
    m_info.currentAudioStreamId = id;
    // Sample rate and channels follow the chosen track where the program knows it; without a
    // program the record keeps the values it came with.
    if (m_program) {
        if (const auto *stream = m_program->audioStreamWithID(id)) {
            m_info.sampleRate = stream->audioInfo.sampleRate;
            m_info.channels = stream->audioInfo.channels;
        }
    }
}

QString IM_MediaItem::externalSubtitlePath() const
{
    return WCharToString(m_info.externalSubtitle.path);
}

bool IM_MediaItem::setExternalSubtitlePath(const QString &path)
{
    return StringToWChar(path, m_info.externalSubtitle.path);
}

void IM_MediaItem::setExternalSubtitlePathIndexInArray(int index)
{
    // Only the lower end is normalized; the caller has to keep the index inside the external
    // subtitle list.
    m_info.externalSubtitle.indexInArray = index < 0 ? -1 : index;
}

// Checks the file, the encoding name and the path before anything in the item changes, so a false
// result leaves it as it was. It does not switch the subtitle on: `setUseExternalSubtitle` remains
// a separate step.
bool IM_MediaItem::loadExternalSubtitle(const QString &path, const QString &characterEncoding, const QString &language,
                                        bool reload)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return false;
    const QByteArray encoding = characterEncoding.toLatin1();
    // A name as long as the field is refused too, since the last byte is needed for the
    // terminating zero. A zero character inside the name would cut it short when read back.
    if (encoding.size() >= qsizetype(sizeof(m_info.externalSubtitle.characterEncoding))
        || characterEncoding.contains(QChar(0)))
        return false;
    // Works on a copy that starts from the current record, so the font, colour and position
    // settings survive and a path that does not fit leaves the real record alone.
    tagExternalSubtitle record = m_info.externalSubtitle;
    if (!StringToWChar(path, record.path))
        return false;
    // Clears the whole field first; otherwise a short name such as "UTF-8" written over
    // "windows-1252" would keep the old tail.
    std::memset(record.characterEncoding, 0, sizeof(record.characterEncoding));
    std::memcpy(record.characterEncoding, encoding.constData(), std::size_t(encoding.size()));
    record.loaded = 1;

    // Paths are compared as exact text, so two spellings of one file make two entries.
    int index = int(m_externalSubtitlePaths.indexOf(path));
    if (index < 0) {
        m_externalSubtitlePaths.append(path);
        index = int(m_externalSubtitlePaths.size()) - 1;
    } else if (reload) {
        m_externalSubtitlePaths[index] = path;
    }
    record.indexInArray = index;
    m_info.externalSubtitle = record;

    if (!language.isEmpty()) {
        // The language goes only to an entry that already has this path. Without one it is dropped
        // and the load still succeeds.
        for (int i = 0; i < MediaInfo::kMaxExternalSubtitles; ++i) {
            if (m_info.externalSubtitleEntry(i).path == path) {
                m_info.setExternalSubtitleLanguage(i, language.left(MediaInfo::kMaxLanguageLength));
                break;
            }
        }
    }
    return true;
}

QStringList IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions()
{
    return {QStringLiteral("srt"),  QStringLiteral("ass"), QStringLiteral("ssa"),
            QStringLiteral("vtt"),  QStringLiteral("sub"), QStringLiteral("smi"),
            QStringLiteral("sami"), QStringLiteral("idx"), QStringLiteral("lrc")};
}

bool IM_MediaItem::isNoSubtitle() const
{
    // A stored value wins even when it is false and nothing is selected. Removing the key through
    // `setValue` with an invalid value brings back the answer derived from the selections.
    const QVariant value = m_values.value(QStringLiteral("isNoSubtitleKey"));
    if (value.isValid())
        return value.toBool();
    return m_selectedSubtitle < 0 && !useExternalSubtitle() && !isKeepAllSubtitle();
}

bool IM_MediaItem::formatSupportMultiTrack() const
{
    auto &holder = multiTrackTest();
    // The lock is held while the test runs and `std::mutex` is not recursive, so an installed test
    // must not call this method or `setMultiTrackFormatTest`.
    std::lock_guard lock(holder.mutex);
    return holder.test ? holder.test(m_formatId) : false;
}

void IM_MediaItem::setMultiTrackFormatTest(std::function<bool(int)> test)
{
    auto &holder = multiTrackTest();
    std::lock_guard lock(holder.mutex);
    // Installing an empty function takes the test away, and the answer is false again.
    holder.test = std::move(test);
}

// --- edit record fields ---

QString IM_MediaItem::watermarkImagePath() const
{
    return WCharToString(m_info.watermark.imagePath);
}

bool IM_MediaItem::setWatermarkImagePath(const QString &path)
{
    return StringToWChar(path, m_info.watermark.imagePath);
}

QString IM_MediaItem::watermarkText() const
{
    return WCharToString(m_info.watermark.text.text);
}

bool IM_MediaItem::setWatermarkText(const QString &text)
{
    return StringToWChar(text, m_info.watermark.text.text);
}

QString IM_MediaItem::watermarkTextFontName() const
{
    return WCharToString(m_info.watermark.text.fontName);
}

bool IM_MediaItem::setWatermarkTextFontName(const QString &name)
{
    return StringToWChar(name, m_info.watermark.text.fontName);
}

QString IM_MediaItem::externalSubtitleFontName() const
{
    return WCharToString(m_info.externalSubtitle.fontName);
}

bool IM_MediaItem::setExternalSubtitleFontName(const QString &name)
{
    return StringToWChar(name, m_info.externalSubtitle.fontName);
}

// --- parameters ---

qint64 IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(const MediaInfo &info, double length)
{
    // NaN and infinite lengths are refused as well, because converting them to an integer at the
    // end would be undefined.
    if (!std::isfinite(length) || length <= 0)
        return 0;
    double bitsPerSecond = double(info.overallBitrate);
    if (bitsPerSecond <= 0) {
        // Used only when the overall bit rate is unknown. 1920x1080 with no frame rate counts as
        // 25 fps and gives 5,184,000 b/s; with audio that is 5,312,000 b/s, so 10 s need 6,640,000
        // bytes. Starting the product with a double keeps large frame sizes from overflowing an
        // int.
        const double video = info.videoIndicator > 0
            ? double(info.width) * info.height * (info.frameRate > 0 ? info.frameRate : 25.0) * 0.1
            : 0.0;
        const double audio = (info.channels > 0 || info.sampleRate > 0) ? 128000.0 : 0.0;
        bitsPerSecond = video + audio;
    }
    return qint64(bitsPerSecond * length / 8.0);
}

void IM_MediaItem::setValue(const QString &key, const QVariant &value)
{
    // An empty string is still a valid value and is stored; only a `QVariant` holding nothing
    // removes the key.
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
}

bool IM_MediaItem::hasEffect() const
{
    // Enhancement and volume live in the same record but are left out here, as `hasEnhance()` and
    // `hasAudioChange()` answer for them.
    const tagEffectData &e = m_info.effect;
    return e.brightness != 0 || e.contrast != 0 || e.saturation != 0 || e.deinterlace != 0 || e.reserved != 0
        || e.filterGuid[0] != 0;
}

bool IM_MediaItem::isCropped() const
{
    const tagRECT &r = m_info.cropRect;
    // An empty or inverted rectangle is sorted out first, since a zeroed one would otherwise
    // differ from the picture size and pass as a crop.
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    // For a 1920x1080 source, {0, 0, 1920, 1080} is no crop, while {0, 140, 1920, 940} is one.
    return r.left != 0 || r.top != 0 || r.right != m_info.width || r.bottom != m_info.height;
}
