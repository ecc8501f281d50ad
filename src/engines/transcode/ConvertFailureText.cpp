/*
 * Turns the text a worker printed into one sentence for the user, by searching it for known
 * phrases. A full disk is looked for first, in both the worker's failure and the output's, and has
 * one fixed sentence. For a worker's failure a crash comes next, then a fault in the source, then
 * a general sentence that points to the log. Nothing is kept between calls.
 */
#include "ConvertFailureText.h"

#include <algorithm>
#include <iterator>

namespace ConvertFailureText {

bool isOutOfSpace(const QString &text)
{
    // The system's messages as the worker prints them (they are not translated), and the app's own
    // sentences for it, which end alike.
    static const QLatin1String kFull[] = {QLatin1String("No space left on device"),
                                          QLatin1String("Disk quota exceeded"), QLatin1String("File too large")};
    // The app's sentence has to end the text, while the system's words may stand anywhere in it,
    // in exactly this case.
    return text.endsWith(QLatin1String(": the disk is full"))
        || std::any_of(std::begin(kFull), std::end(kFull), [&](QLatin1String words) { return text.contains(words); });
}

QString diskFull()
{
    // The ending must stay the one isOutOfSpace looks for, or this sentence is no longer
    // recognised when passed back to it.
    return QStringLiteral("The video could not be converted: the disk is full");
}

QString sourceFault(const QString &lines)
{
    // ffmpeg's words (never translated) for what it found wrong with its input.
    struct Fault
    {
        QLatin1String words;
        const char *said;
    };
    // Table order decides, not the order of the lines: text with both "corrupt" and "Permission
    // denied" gives "the source file may not be read".
    static const Fault kFaults[] = {
        {QLatin1String("No such file or directory"), "the source file is no longer there"},
        {QLatin1String("Permission denied"), "the source file may not be read"},
        {QLatin1String("moov atom not found"), "the source file is damaged or incomplete"},
        {QLatin1String("Invalid data found when processing input"), "the source file is damaged or incomplete"},
        {QLatin1String("EBML header parsing failed"), "the source file is damaged or incomplete"},
        {QLatin1String("corrupt"), "the source file is damaged or incomplete"},
        {QLatin1String("error while decoding"), "the source file is damaged or incomplete"},
        {QLatin1String("Decoder (codec"), "its picture or sound is in a format that cannot be read"},
        {QLatin1String("does not contain any stream"), "the source holds no picture or sound"},
        {QLatin1String("matches no streams"), "the source holds no picture or sound"},
    };
    for (const Fault &fault : kFaults) {
        if (lines.contains(fault.words, Qt::CaseInsensitive))
            return QString::fromLatin1(fault.said);
    }
    return {};
}

QString ofWorker(const QString &lines, bool crashed)
{
    if (isOutOfSpace(lines))
        return diskFull();
    // Tested before the source's faults, so a crash is reported as one even when the lines also
    // name damaged input.
    if (crashed)
        return QStringLiteral("The video could not be converted: the converter stopped unexpectedly");
    const QString fault = sourceFault(lines);
    // The fault is set in after the colon, so the table's phrases start in lower case and have no
    // full stop.
    return fault.isEmpty() ? QStringLiteral("The video could not be converted: an error occurred while converting "
                                            "(the details are in the log)")
                           : QStringLiteral("The video could not be converted: %1").arg(fault);
}

QString ofOutputWrite(const QString &line)
{
    if (isOutOfSpace(line))
        return diskFull();
    return QStringLiteral("The video could not be converted: its file could not be written (the message is in the "
                          "log)");
}

} // namespace ConvertFailureText
