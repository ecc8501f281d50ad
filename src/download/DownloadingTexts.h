#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ZQMediaDownloadTask;
struct FetchError;
namespace LibraryDatabaseCheck {
struct Obstacle;
}
namespace OwnFile {
struct SetAside;
}

// The texts a row of the running downloads shows.
namespace DownloadingTexts {

// Puts the values in place of the "%@" of a format, in order (values never count as places).
QString fill(const QString &format, const QStringList &values);
// "3 MB of 10 MB".
QString downloadedSizeOfMediaSize(const ZQMediaDownloadTask &task);
// The time left at that speed, "" when the speed is below 1 or the size is not above what is done.
QString remainTimeWithSpeed(const ZQMediaDownloadTask &task, qint64 speed);
// "3 MB of 10 MB - 700 KB/S, 00:00:10 remaining", or without the time when there is none.
QString downloadingText(const ZQMediaDownloadTask &task, std::optional<qint64> speed);
// The share done, 0-100; 0 while the size is not known.
double share(const ZQMediaDownloadTask &task);
// The short reason of a failure ("The page was not found."...), empty when there is none to give.
QString failureReason(const FetchError &error);
// The tooltip of a failed row: the reason in the user's words (the program's own text goes to the log).
QString failureToolTip(const FetchError &error);
// What a click on a failed row's "record it" tells: where the failure was recorded (the list of failed
// addresses and, when there is one, the downloader's report) and how to pass it on.
QString failureRecordMessage(const QString &pageUrl, const QString &listFile, const QString &logFile);
// What the download page says while the library cannot be saved: why (the folder or file and what is
// wrong with it), and what follows from it; listed says whether what it holds is shown all the same.
QString libraryCannotBeSaved(const LibraryDatabaseCheck::Obstacle &obstacle, bool listed);
// What the download page says of a file of the library's set aside this run: what it was and where it
// is kept now; for the library's own file (database) set aside, that a new library took its place when
// one did (replaced).
QString librarySetAside(const OwnFile::SetAside &setAside, const QString &database, bool replaced);

} // namespace DownloadingTexts
