/*
 * Implements the bounded setters, the fallback getters and the opaque parameter block of the probe
 * record. Each text or index passes through the small helpers below before anything is stored, so
 * a refused call leaves the record as it was. The entry arrays have a fixed size and the counts
 * are kept apart from them: writing an entry does not move a count, and only the append methods do
 * both.
 */
#include "MediaInfo.h"

#include "WideString.h"

#include <algorithm>
#include <cstring>

namespace {

// Accepts an empty path and one of exactly 1023 code points; 1024 is refused. An embedded null is
// refused too, since a reader that stops at a terminator would see a shorter path.
bool fitsPath(const QString &path)
{
    return codePointCount(path) <= std::size_t(MediaInfo::kMaxPathLength) && !path.contains(QChar(0));
}

bool fitsLanguage(const QString &language)
{
    return codePointCount(language) <= std::size_t(MediaInfo::kMaxLanguageLength) && !language.contains(QChar(0));
}

// Tests against the capacity N, not the count in use, so callers can reach entries that the count
// does not cover yet. The array parameter only serves to deduce N.
template<typename T, std::size_t N> bool inRange(const std::array<T, N> &, int index)
{
    return index >= 0 && std::size_t(index) < N;
}

} // namespace

// The header brace-initialises the edit records, so only fields that need another starting value
// are set here.
MediaInfo::MediaInfo()
{
    // A fresh item has no edits: full volume, an opaque watermark style and a readable subtitle
    // style ready for when the user turns them on.
    effect.volume = 100;
    watermark.opacity = 100;
    watermark.text.fontSize = 24;
    watermark.text.color = RGBCOLOR {255, 255, 255, 255};
    externalSubtitle.indexInArray = -1;
    externalSubtitle.fontSize = 24;
    externalSubtitle.color = RGBCOLOR {255, 255, 255, 255};
    externalSubtitle.verticalPosPercent = 5.0f;
}

bool MediaInfo::setSourcePath(const QString &path)
{
    if (!fitsPath(path))
        return false;
    m_sourcePath = path;
    return true;
}

// Leaves keepOriginalAudio alone; the caller has to switch that flag itself.
bool MediaInfo::setReplacementAudioPath(const QString &path)
{
    if (!fitsPath(path))
        return false;
    m_replacementAudioPath = path;
    return true;
}

// --- audio ---

bool MediaInfo::setAudioStreamCount(int count)
{
    if (count < 0 || count > kMaxAudioStreams)
        return false;
    m_audioCount = count;
    return true;
}

const MediaInfo::AudioStream &MediaInfo::audioStream(int index) const
{
    // One shared static entry, so the returned reference stays valid after the call even for a bad
    // index.
    static const AudioStream empty;
    return inRange(m_audio, index) ? m_audio[std::size_t(index)] : empty;
}

bool MediaInfo::setAudioStream(int index, const AudioStream &stream)
{
    if (!inRange(m_audio, index) || !fitsLanguage(stream.language))
        return false;
    m_audio[std::size_t(index)] = stream;
    return true;
}

bool MediaInfo::setAudioStreamLanguage(int index, const QString &language)
{
    if (!inRange(m_audio, index) || !fitsLanguage(language))
        return false;
    m_audio[std::size_t(index)].language = language;
    return true;
}

// Touches this one flag: other tracks stay selected, and currentAudioStreamId does not follow.
bool MediaInfo::setAudioStreamSelected(int index, bool selected)
{
    if (!inRange(m_audio, index))
        return false;
    m_audio[std::size_t(index)].selected = selected;
    return true;
}

bool MediaInfo::appendAudioStream(const AudioStream &stream)
{
    // The count is the index of the next free entry. With 58 tracks, entry 58 is written and the
    // count becomes 59, after which appends fail. A language that is too long also fails here,
    // before the count moves.
    if (m_audioCount >= kMaxAudioStreams || !setAudioStream(m_audioCount, stream))
        return false;
    ++m_audioCount;
    return true;
}

// --- embedded subtitles ---

bool MediaInfo::setSubtitleStreamCount(int count)
{
    if (count < 0 || count > kMaxSubtitleStreams)
        return false;
    m_subtitleCount = count;
    return true;
}

const MediaInfo::SubtitleStream &MediaInfo::subtitleStream(int index) const
{
    static const SubtitleStream empty;
    return inRange(m_subtitles, index) ? m_subtitles[std::size_t(index)] : empty;
}

bool MediaInfo::setSubtitleStream(int index, const SubtitleStream &stream)
{
    if (!inRange(m_subtitles, index) || !fitsLanguage(stream.language))
        return false;
    m_subtitles[std::size_t(index)] = stream;
    return true;
}

bool MediaInfo::setSubtitleStreamLanguage(int index, const QString &language)
{
    if (!inRange(m_subtitles, index) || !fitsLanguage(language))
        return false;
    m_subtitles[std::size_t(index)].language = language;
    return true;
}

bool MediaInfo::setSubtitleStreamSelected(int index, bool selected)
{
    if (!inRange(m_subtitles, index))
        return false;
    m_subtitles[std::size_t(index)].selected = selected;
    return true;
}

bool MediaInfo::appendSubtitleStream(const SubtitleStream &stream)
{
    if (m_subtitleCount >= kMaxSubtitleStreams || !setSubtitleStream(m_subtitleCount, stream))
        return false;
    ++m_subtitleCount;
    return true;
}

// --- external subtitles ---

bool MediaInfo::setExternalSubtitleCount(int count)
{
    if (count < 0 || count > kMaxExternalSubtitles)
        return false;
    m_externalCount = count;
    return true;
}

const MediaInfo::ExternalSubtitle &MediaInfo::externalSubtitleEntry(int index) const
{
    static const ExternalSubtitle empty;
    return inRange(m_external, index) ? m_external[std::size_t(index)] : empty;
}

bool MediaInfo::setExternalSubtitleEntry(int index, const ExternalSubtitle &entry)
{
    // Both texts are checked before the assignment, so an entry is never half replaced.
    if (!inRange(m_external, index) || !fitsPath(entry.path) || !fitsLanguage(entry.language))
        return false;
    m_external[std::size_t(index)] = entry;
    return true;
}

bool MediaInfo::setExternalSubtitlePath(int index, const QString &path)
{
    if (!inRange(m_external, index) || !fitsPath(path))
        return false;
    m_external[std::size_t(index)].path = path;
    return true;
}

bool MediaInfo::setExternalSubtitleLanguage(int index, const QString &language)
{
    if (!inRange(m_external, index) || !fitsLanguage(language))
        return false;
    m_external[std::size_t(index)].language = language;
    return true;
}

bool MediaInfo::setExternalSubtitleSelected(int index, bool selected)
{
    if (!inRange(m_external, index))
        return false;
    m_external[std::size_t(index)].selected = selected;
    return true;
}

// --- encoding parameters ---

void MediaInfo::setEncodeParam(const tagEncodeParamEx *param)
{
    if (!param) {
        std::memset(m_encodeParam, 0, kEncodeParamSize);
        return;
    }
    // The pointer may come from this object's own encodeParam(), in which case the bytes are
    // already in place.
    if (static_cast<const void *>(param) == static_cast<const void *>(m_encodeParam))
        return;
    std::memmove(m_encodeParam, param, kEncodeParamSize);
}

// Stops at the first non-zero byte, but reads the whole block when it is clear. A record copied in
// with all bytes zero counts as none.
bool MediaInfo::hasEncodeParam() const
{
    return std::any_of(std::begin(m_encodeParam), std::end(m_encodeParam),
                       [](std::byte b) { return b != std::byte {0}; });
}
