#pragma once

#include <QByteArray>
#include <QString>

// The text encoding of a subtitle file whose encoding the user left on "Automatic". FFmpeg's
// subtitle reader takes UTF-8 and text that starts with a byte order mark; anything else it refuses
// (and with it the whole conversion) unless it is told the character set.
class SubtitleTextEncoding
{
public:
    // What FFmpeg is handed for a subtitle file.
    struct Source
    {
        QString path; // the file to read
        QString encoding; // the character set to read it with (an iconv name), empty for UTF-8
    };

    // The iconv name of the encoding the text is most likely in: empty when it is UTF-8 or starts
    // with a byte order mark (FFmpeg reads those as they are), or when no candidate reads it
    // sensibly. Candidates are the Unicode forms without a byte order mark and the legacy character
    // sets of the subtitle encoding menu that this system can convert.
    static QString detect(const QByteArray &text);

    // The file as FFmpeg can read it. A file in UTF-16 or UTF-32 without a byte order mark is beyond
    // FFmpeg's reader whatever it is told, so a UTF-8 copy is made in the private temporary folder
    // (one per content, kept for reuse). A file that cannot be read is handed on as it is.
    // Reads the file: not for the main thread with large files (subtitle files are small).
    static Source forFFmpeg(const QString &path);
};
