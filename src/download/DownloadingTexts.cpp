/*
 * Builds the user-visible sentences for downloads: progress lines, failure explanations and
 * notices about the library's own files. The functions keep no state here; they read the task,
 * error or check result passed in and return text. Progress wording is composed from smaller
 * pieces, sizes first, then speed, then remaining time, and an empty string from a helper tells
 * its caller to use a shorter or more general sentence. Sentences are translated before names and
 * numbers go in, so the lookup key stays constant.
 */
#include "DownloadingTexts.h"

#include "FetchError.h"
#include "HumanReadable.h"
#include "LibraryDatabaseCheck.h"
#include "Localizer.h"
#include "OwnFile.h"
#include "ZQMediaDownloadTask.h"

#include <QDir>
#include <QFile>

// Replaces each "%@" in turn with the next value. The search runs over format alone, so a "%@"
// inside a value is never expanded. Surplus values are dropped and surplus placeholders stay in
// the text. With "%@ of %@" and {"3 MB", "10 MB"}, matches at 0 and 6 give "3 MB of 10 MB".
QString DownloadingTexts::fill(const QString &format, const QStringList &values)
{
    QString out;
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = format.indexOf(QStringLiteral("%@"), from);
        if (at < 0)
            break;
        out += format.mid(from, at - from) + value;
        from = at + 2;
    }
    return out + format.mid(from);
}

QString DownloadingTexts::downloadedSizeOfMediaSize(const ZQMediaDownloadTask &task)
{
    return fill(Localizer::string(QStringLiteral("%@ of %@")),
                {HumanReadable::stringWithFilesize(task.downloadedSize()),
                 HumanReadable::stringWithFilesize(task.mediaSize())});
}

QString DownloadingTexts::remainTimeWithSpeed(const ZQMediaDownloadTask &task, qint64 speed)
{
    // Keeps the division below from dividing by zero, and covers a size that is still 0 or already
    // reached; the empty result means no estimate.
    if (speed < 1 || task.mediaSize() <= task.downloadedSize())
        return QString();
    // Whole seconds, rounded down: 600 bytes left at 250 bytes per second gives 2.
    return HumanReadable::stringWithSeconds((task.mediaSize() - task.downloadedSize()) / speed);
}

QString DownloadingTexts::downloadingText(const ZQMediaDownloadTask &task, std::optional<qint64> speed)
{
    // A missing speed counts as 0, which also suppresses the remaining time.
    const qint64 bytesPerSecond = speed.value_or(0);
    const QString sizes = downloadedSizeOfMediaSize(task);
    const QString speedText = HumanReadable::stringWithSpeed(bytesPerSecond);
    const QString remaining = remainTimeWithSpeed(task, bytesPerSecond);
    if (!remaining.isEmpty())
        return fill(Localizer::string(QStringLiteral("%@ - %@, %@ remaining")), {sizes, speedText, remaining});
    return fill(QStringLiteral("%@ - %@"), {sizes, speedText});
}

// Percentage downloaded, not a fraction: 50 of 200 bytes gives 25. An unknown size gives 0, and
// the result is not capped at 100.
double DownloadingTexts::share(const ZQMediaDownloadTask &task)
{
    if (task.mediaSize() < 1)
        return 0;
    return double(task.downloadedSize()) * 100.0 / double(task.mediaSize());
}

QString DownloadingTexts::failureReason(const FetchError &error)
{
    switch (error.reason) {
    case FetchError::Reason::NotFound:
        return Localizer::string(QStringLiteral("The page was not found."));
    case FetchError::Reason::Forbidden:
        return Localizer::string(QStringLiteral("The site refused access to the page."));
    case FetchError::Reason::NoVideo:
        return Localizer::string(QStringLiteral("No video was found on the page."));
    case FetchError::Reason::Network:
        return Localizer::string(QStringLiteral("The site could not be reached. Please check the network."));
    // Has no specific wording; the empty string returned below makes failureToolTip use its
    // general sentence.
    case FetchError::Reason::Other:
        break;
    }
    return {};
}

QString DownloadingTexts::failureToolTip(const FetchError &error)
{
    // The downloader's own words (and its version) are in the log, for a problem report.
    const QString reason = failureReason(error);
    return reason.isEmpty() ? Localizer::string(QStringLiteral("The video on this page could not be downloaded."))
                            : reason;
}

QString DownloadingTexts::failureRecordMessage(const QString &pageUrl, const QString &listFile, const QString &logFile)
{
    QString text = Localizer::string(QStringLiteral("This failure was recorded for a problem report."))
        + QLatin1Char('\n')
        + fill(Localizer::string(QStringLiteral("The failed address %@ was recorded in %@.")),
               {pageUrl, QDir::toNativeSeparators(listFile)});
    // The log sentence is added only when there is a log file to name.
    if (!logFile.isEmpty())
        text += QLatin1Char(' ')
            + fill(Localizer::string(QStringLiteral("What the downloader reported is in %@.")),
                   {QDir::toNativeSeparators(logFile)});
    return text + QStringLiteral("\n\n")
        + Localizer::string(QStringLiteral("To report the problem, click Feedback and attach these files."));
}

QString DownloadingTexts::libraryCannotBeSaved(const LibraryDatabaseCheck::Obstacle &obstacle, bool listed)
{
    // The cause's words translate as a whole; the names are put in afterwards, in one pass.
    const QString words = Localizer::string(QString::fromLatin1(obstacle.pattern()));
    const QString named = QFile::decodeName(obstacle.path.c_str());
    // Both names go in through one arg call, since chained calls would treat a "%2" within the
    // path as a placeholder. Without a detail, only the path is filled in.
    const QString cause
        = obstacle.detail.empty() ? words.arg(named) : words.arg(named, QString::fromStdString(obstacle.detail));
    const QString then = listed
        ? Localizer::string(QStringLiteral("The downloads it holds are listed, but they do not resume and new "
                                           "downloads are not kept in it until this is mended."))
        : Localizer::string(QStringLiteral("The downloads it holds cannot be listed until this is mended."));
    return Localizer::string(QStringLiteral("The library cannot be saved: %1.")).arg(cause) + QLatin1Char(' ') + then;
}

// A new library is mentioned only if the file set aside is the database itself and it was
// replaced; any other file gets the shorter sentence. The paths are compared before their
// separators are converted for display.
QString DownloadingTexts::librarySetAside(const OwnFile::SetAside &setAside, const QString &database, bool replaced)
{
    // The names are put in in one pass: a path may itself hold "%2".
    const QString words = setAside.path == database && replaced
        ? Localizer::string(
            QStringLiteral("%1 was %2: it was set aside as %3, and a new library was made in its place."))
        : Localizer::string(QStringLiteral("%1 was %2: it was set aside as %3."));
    return words.arg(QDir::toNativeSeparators(setAside.path), setAside.what, QDir::toNativeSeparators(setAside.keptAs));
}
