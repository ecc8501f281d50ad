/*
 * Holds the extension lists as blank-separated literals, splits them on each call, and looks
 * extensions up in them. Most tests carry a literal of their own, so a change to a getter's list
 * does not reach the test for the same target; isAudiofile() is the exception and reads
 * convertAudioSupportTypes().
 */
#include "FormatSupportUtil.h"

namespace {

// Entries must be parted by exactly one blank: two in a row would yield an empty entry, which an
// empty extension would then match.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

// Whole entries are compared: "MP3" passes as "mp3", but ".mp3" does not.
bool containsLowered(const char *list, const QString &extension)
{
    return words(list).contains(extension.toLower());
}

} // namespace

QStringList FormatSupportUtil::AndroidAudioSupportTypes()
{
    return words("mp3 aac ogg m4a flac m4b");
}

QStringList FormatSupportUtil::AndroidVideoSupportTypes()
{
    return words("mp4 3gp m4v m4p");
}

QStringList FormatSupportUtil::iOSAudioSupportTypes()
{
    return words("mp3 m4a m4b m4r aac wav aif");
}

QStringList FormatSupportUtil::iOSVideoSupportTypes()
{
    return words("mp4 3gp m4v mov m4p");
}

QStringList FormatSupportUtil::iTunesSupportTypes()
{
    return words("mp2 mp3 m4a wav aif aiff m4r m4b 3g2 m4v mov mp4");
}

QStringList FormatSupportUtil::convertAudioSupportTypes()
{
    return words("ac3 mka flac ogg ape mp2 wma amr mp3 aac m4a wav aif aiff m4r m4b m4p");
}

QStringList FormatSupportUtil::convertVideoSupportTypes()
{
    // The blank after "mov" at the end of the first literal keeps "mov" and "mp4" apart when the
    // two are joined.
    return words("avi flv mpg 3gp 3g2 3gpp ts tp trp m2ts mts mkv dv wmv mod asf dat f4v vob nsv rmvb divx m4v mov "
                 "mp4 webm");
}

QStringList FormatSupportUtil::supportArtworkTypes()
{
    return words("jpg jpeg png");
}

QStringList FormatSupportUtil::mediaInfoSupportTypes()
{
    return words("mp3 aif flac it xm s3m mod mpc ogg oga spx tta wv m4a m4r m4b m4p mp4 m4v mov");
}

bool FormatSupportUtil::isAndroidAudioSupportType(const QString &extension)
{
    // "m4p" passes both the audio and the video test of Android, iOS and iTunes, so passing one
    // does not rule out the other.
    return containsLowered("mp3 aac ogg m4a flac m4b m4p", extension);
}

bool FormatSupportUtil::isAndroidVideoSupportType(const QString &extension)
{
    return containsLowered("mp4 3gp m4v m4p", extension);
}

bool FormatSupportUtil::isiOSAudioSupportType(const QString &extension)
{
    return containsLowered("mp3 m4a m4b m4r aac wav aif aiff m4p", extension);
}

bool FormatSupportUtil::isiOSVideoSupportType(const QString &extension)
{
    return containsLowered("mp4 3gp m4v mov m4p", extension);
}

bool FormatSupportUtil::isCarAudioSupportType(const QString &extension)
{
    return containsLowered("mp3 wav", extension);
}

bool FormatSupportUtil::isiTunesAudioSupportType(const QString &extension)
{
    return containsLowered("mp2 mp3 m4a m4b wav aif aiff m4p", extension);
}

bool FormatSupportUtil::isiTunesVideoSupportType(const QString &extension)
{
    return containsLowered("3g2 3gp m4v mov mp4 mpg m4p", extension);
}

bool FormatSupportUtil::isAudiofile(const QString &extension)
{
    return convertAudioSupportTypes().contains(extension);
}
