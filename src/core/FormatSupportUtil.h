#pragma once

#include <QString>
#include <QStringList>

// Fixed extension lists (lower case, no dot) that decide which files may go to a target unchanged,
// which inputs count as audio, which images serve as artwork and which files can be tagged.
// The tests build their own lists, which for some targets are longer than the matching getter's.
class FormatSupportUtil
{
public:
    static QStringList AndroidAudioSupportTypes();
    static QStringList AndroidVideoSupportTypes();
    static QStringList iOSAudioSupportTypes();
    static QStringList iOSVideoSupportTypes();
    static QStringList iTunesSupportTypes();
    static QStringList convertAudioSupportTypes();
    static QStringList convertVideoSupportTypes();
    static QStringList supportArtworkTypes();
    static QStringList mediaInfoSupportTypes();

    // These lower-case the extension before looking it up.
    static bool isAndroidAudioSupportType(const QString &extension);
    static bool isAndroidVideoSupportType(const QString &extension);
    static bool isiOSAudioSupportType(const QString &extension);
    static bool isiOSVideoSupportType(const QString &extension);
    static bool isCarAudioSupportType(const QString &extension);
    static bool isiTunesAudioSupportType(const QString &extension);
    static bool isiTunesVideoSupportType(const QString &extension);
    // Looks the extension up as given: only lower-case extensions pass.
    static bool isAudiofile(const QString &extension);
};
