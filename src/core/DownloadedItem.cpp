/*
 * Follows a downloaded file through its conversion and carries out the file work at the end. A
 * task attached with setConverterItem() reports start, progress and end; each report is copied
 * into a TaskReport, brought to the main thread by applyReport() and turned into status fields and
 * observer calls. When a conversion finishes, the record either notes the converted file beside
 * the download or, in one-mode, lets it replace the download, and then takes over the resulting
 * path and size. One mutex guards both the observer list and the link to the task, and it is
 * released before observers are called.
 */
#include "DownloadedItem.h"

#include "ConvertTaskLink.h"
#include "DataBaseManager.h"
#include "DownloadedItemDelegate.h"
#include "FileOperations.h"
#include "FormatSupportUtil.h"
#include "GolobFun.h"
#include "IM_Logger.h"
#include "KeyedUnarchiver.h"
#include "Localizer.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "NumberedTitle.h"
#include "OwnFile.h"
#include "OwnImage.h"
#include "PropertyList.h"
#include "ResourcePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace {

// The extensions the importer treats as audio: "AudioTypeKey" of the "MediaType" resource, read once.
// Without that resource the converter's audio inputs stand in.
const QStringList &applicationAudioExtensions()
{
    static const QStringList list = [] {
        // Runs once, on the first call, and the result is kept for the life of the program. The
        // fallback also applies when the resource is readable but has no text entries under the
        // key.
        const PlistResult plist = PropertyList::readResource(resourcePath(QStringLiteral("MediaType.plist")));
        QStringList extensions;
        if (plist.ok) {
            const QVariantList entries = plist.value.toMap().value(QStringLiteral("AudioTypeKey")).toList();
            for (const QVariant &entry : entries) {
                if (entry.typeId() == QMetaType::QString)
                    extensions.append(entry.toString());
            }
        }
        if (extensions.isEmpty())
            extensions = FormatSupportUtil::convertAudioSupportTypes();
        return extensions;
    }();
    return list;
}

// A localised text with one number in it: the translation is used as a template and the number is put
// in place of its printf-style marker, so a translation can never act as a format string.
QString withNumber(const QString &english, const QString &marker, const QString &number)
{
    QString text = Localizer::string(english);
    const qsizetype at = text.indexOf(marker);
    // A translation that lost its marker is shown without the number. Otherwise only the first
    // marker is replaced: "%d seconds remaining" with 42 becomes "42 seconds remaining".
    if (at < 0)
        return text;
    return text.replace(at, marker.size(), number);
}

// exists() follows links, so a link whose target is gone would look like a free name; isSymLink()
// catches that case.
bool pathTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

// Copies the values at the moment of the report, so that the main thread later applies what was
// true then and not what the task has become. The task pointer is kept for comparing addresses in
// applyEnd() and is not followed there, as the task may be gone by then.
DownloadedItem::TaskReport DownloadedItem::TaskReport::of(const ConvertTaskLink &task)
{
    TaskReport report;
    report.task = &task;
    report.state = task.state();
    report.progressPercent = task.progressPercent();
    report.tmRemain = task.tmRemain();
    report.outputFile = task.outputFile();
    report.dstResolutionSize = task.dstResolutionSize();
    return report;
}

DownloadedItem::DownloadedItem() = default;

DownloadedItem::DownloadedItem(KeyedUnarchiver &coder)
    : FileInfoItem(coder)
{
    // A decoded record starts outside one-mode and without observers.
}

DownloadedItem::DownloadedItem(const FileInfoItem &item)
{
    copyFileInfoFrom(item);
}

// The task was given a raw pointer to this record in setConverterItem(), so it must be told before
// the record goes. A task that has already gone leaves nothing to do.
DownloadedItem::~DownloadedItem()
{
    if (std::shared_ptr<ConvertTaskLink> task = m_converterItem.lock())
        task->removeDelegate(this);
}

// The most derived class comes first and the root last, the order in which a keyed archive lists a
// class and its ancestors. The first two names must match those in registerArchiveClasses().
QStringList DownloadedItem::archiveClassChain() const
{
    return {QStringLiteral("DownloadedItem"), QStringLiteral("FileInfoItem"), QStringLiteral("NSObject")};
}

// Has to run before an archive with these records is decoded by class name. Repeated calls, from
// different threads too, register just once.
void DownloadedItem::registerArchiveClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        KeyedUnarchiver::registerClass<FileInfoItem>(QStringLiteral("FileInfoItem"));
        KeyedUnarchiver::registerClass<DownloadedItem>(QStringLiteral("DownloadedItem"));
    });
}

bool DownloadedItem::isAudioFile() const
{
    const QString extension = fileSuffix();
    // The comparison is case-sensitive, and a file without a suffix is not audio.
    return !extension.isEmpty() && applicationAudioExtensions().contains(extension);
}

QImage DownloadedItem::thumbnail()
{
    if (!m_thumbnailLoaded && m_thumbnail.isNull()) {
        // Set before the read, so a missing or unreadable picture is tried once and the default
        // image then stays. Without the flag and the stored default, each redraw could go back to
        // the disk.
        m_thumbnailLoaded = true;
        const QString path = thumbnailPath();
        // A thumbnail of the app's own folder, or a file of the person's that a record from elsewhere
        // names: a FIFO or a device left there must not hold the caller.
        m_thumbnail = OwnImage::readOwnOrChosen(path);
        if (m_thumbnail.isNull())
            m_thumbnail = GolobFun::defaultThumbnail();
    }
    return m_thumbnail;
}

QString DownloadedItem::percentString() const
{
    return QString::number(m_percent) + QLatin1Char('%');
}

// The link is weak: the record does not keep its task alive, and the result is null once the task
// has gone.
std::shared_ptr<ConvertTaskLink> DownloadedItem::converterItem() const
{
    std::lock_guard lock(m_delegatesMutex);
    return m_converterItem.lock();
}

void DownloadedItem::setConverterItem(const std::shared_ptr<ConvertTaskLink> &task)
{
    std::shared_ptr<ConvertTaskLink> old;
    {
        // Only the swap happens under the lock. The calls into the old and new task come after it,
        // so no code of theirs runs while the mutex is held.
        std::lock_guard lock(m_delegatesMutex);
        old = m_converterItem.lock();
        m_converterItem = task;
    }
    if (old != task && old)
        old->removeDelegate(this);
    // Attaching a task marks the record as queued; passing null detaches the old one and leaves
    // the task status as it was.
    if (task) {
        task->addDelegate(this);
        m_taskStatus = TaskQueued;
    }
}

// The pointer is not owned, so an observer must call removeDelegate() before it is destroyed, as
// DownloadNode does in its destructor. Adding the same observer twice still gives it one call per
// change.
void DownloadedItem::addDelegate(DownloadedItemDelegate *observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_delegatesMutex);
    if (std::find(m_delegates.begin(), m_delegates.end(), observer) == m_delegates.end())
        m_delegates.push_back(observer);
}

void DownloadedItem::removeDelegate(DownloadedItemDelegate *observer)
{
    std::lock_guard lock(m_delegatesMutex);
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), observer), m_delegates.end());
}

template<class Fn> void DownloadedItem::notifyObservers(Fn fn)
{
    // Over a copy, so observers may add or remove observers; one removed meanwhile is skipped.
    std::vector<DownloadedItemDelegate *> observers;
    {
        std::lock_guard lock(m_delegatesMutex);
        observers = m_delegates;
    }
    for (DownloadedItemDelegate *observer : observers) {
        {
            // Looked up afresh before each call. With observers A, B and C, if A removes B then B
            // is passed over and C is still called; one added during the round first hears of the
            // next change.
            std::lock_guard lock(m_delegatesMutex);
            if (std::find(m_delegates.begin(), m_delegates.end(), observer) == m_delegates.end())
                continue;
        }
        fn(*observer);
    }
}

// This and the two methods after it call the observers on the calling thread, unlike the task
// reports, which go through applyReport() to the main thread.
void DownloadedItem::notifyDataChange()
{
    notifyObservers([this](DownloadedItemDelegate &observer) { observer.fileInfoItemDataChange(*this); });
}

// The percentage is only passed on; m_percent keeps its value, so percentString() does not change
// with it.
void DownloadedItem::notifyTaskProgress(int percent)
{
    notifyObservers(
        [this, percent](DownloadedItemDelegate &observer) { observer.taskDidChangeProgress(*this, percent); });
}

void DownloadedItem::notifyTaskState()
{
    notifyObservers([this](DownloadedItemDelegate &observer) { observer.taskDidChangeState(*this); });
}

// The report is taken here, on the thread of the task, before any change of thread.
void DownloadedItem::mediaConvertStartTask(ConvertTaskLink &task)
{
    applyReport(Report::Start, TaskReport::of(task));
}

void DownloadedItem::mediaConvertProgressTask(ConvertTaskLink &task)
{
    applyReport(Report::Progress, TaskReport::of(task));
}

// A coming pause changes nothing in the record, and the observers are not told.
void DownloadedItem::mediaConvertWillPauseTask(ConvertTaskLink &task)
{
    (void)task;
}

void DownloadedItem::mediaConvertWillExportToiTunes(ConvertTaskLink &task)
{
    (void)task;
    IM_Logger::info(QStringLiteral("mediaConvertWillExportToiTunes"));
}

void DownloadedItem::mediaConvertEndTask(ConvertTaskLink &task)
{
    applyReport(Report::End, TaskReport::of(task));
}

void DownloadedItem::applyReport(Report kind, const TaskReport &report)
{
    // The record, its observers and the rows behind them belong to the main thread.
    std::weak_ptr<FileInfoItem> weak = weak_from_this();
    auto apply = [weak, kind, report](DownloadedItem &self) {
        // Keep the record alive while its observers run: one of them may drop the last reference.
        std::shared_ptr<FileInfoItem> keep = weak.lock();
        switch (kind) {
        case Report::Start:
            self.applyStart();
            break;
        case Report::Progress:
            self.applyProgress(report);
            break;
        case Report::End:
            self.applyEnd(report);
            break;
        }
    };
    // On the main thread the report is applied before this returns. That also works for a record
    // no shared pointer holds, since keep is then simply null.
    if (isMainThread()) {
        apply(*this);
        return;
    }
    // Without a shared owner there would be no way to tell, once the main thread gets to it,
    // whether the record still exists.
    if (weak.expired()) {
        IM_Logger::error(QStringLiteral("DownloadedItem: a conversion report from another thread was dropped: the "
                                        "record is not held by a shared pointer"));
        return;
    }
    // The weak pointer is tried again here, because the record can go while the call waits; the
    // report then ends without effect.
    dispatchOnMainThread([weak, apply] {
        if (std::shared_ptr<FileInfoItem> self = weak.lock())
            apply(static_cast<DownloadedItem &>(*self));
    });
}

void DownloadedItem::applyStart()
{
    IM_Logger::info(QStringLiteral("DownloadedItem converter start:%1").arg(filePath()));
    m_percent = 0;
    // Without this reset, a second conversion after one that had reached 100 would have its first
    // reports dropped by applyProgress() as steps backwards.
    m_prePercent = 0;
    m_taskStatus = TaskQueued;
    notifyObservers([this](DownloadedItemDelegate &observer) { observer.taskDidChangeState(*this); });
}

void DownloadedItem::applyProgress(const TaskReport &report)
{
    m_taskStatus = TaskConverting;
    const int progress = report.progressPercent;
    // Progress never runs backwards: after 40, a report of 38 is ignored and observers hear
    // nothing. A second 40 passes, so the remaining time is still brought up to date. The status
    // above is set in both cases.
    if (progress < m_prePercent)
        return;
    m_prePercent = progress;
    m_percent = progress;
    // The remaining time is shown only while the task is running; in another state the text is
    // cleared.
    m_taskStateStr = report.state == ConvertTaskLink::Running ? remainingTimeText(report.tmRemain) : QString();
    notifyObservers(
        [this, progress](DownloadedItemDelegate &observer) { observer.taskDidChangeProgress(*this, progress); });
}

void DownloadedItem::applyEnd(const TaskReport &report)
{
    switch (report.state) {
    case ConvertTaskLink::Stopped:
        IM_Logger::info(QStringLiteral("DownloadedItem converter Stop:%1").arg(filePath()));
        m_taskStatus = TaskNone;
        // The output of a stopped conversion is thrown away, and the path is cleared only after it
        // has been used. With no output yet the path is empty and the call does nothing.
        deleteFileToTrash(m_covertedFilePath);
        m_covertedFilePath.clear();
        m_convertParam.clear();
        m_taskStateStr.clear();
        break;
    case ConvertTaskLink::Failed:
        IM_Logger::info(QStringLiteral("DownloadedItem converter failed:%1").arg(filePath()));
        // Unlike a stop, a failure keeps m_convertParam and m_taskStateStr.
        m_taskStatus = TaskFailed;
        deleteFileToTrash(m_covertedFilePath);
        m_covertedFilePath.clear();
        break;
    case ConvertTaskLink::Finished:
        IM_Logger::info(QStringLiteral("DownloadedItem converter Finished:%1").arg(filePath()));
        m_status = StatusFinished;
        m_taskStatus = TaskConverted;
        m_percent = 100;
        // Must be set before finishConvertAfterDoSomething(), which measures the file at this path
        // when the download is kept.
        m_covertedFilePath = report.outputFile;
        m_convertParam.clear();
        finishConvertAfterDoSomething(report);
        // A download still being replaced by its converted file keeps the record busy: the
        // end-of-tasks action waits for the owner of that work to say it is done.
        if (m_status != 1)
            NotificationCenter::defaultCenter().post(QStringLiteral("TimeForScheduledTask"));
        break;
    // Another state leaves the fields alone, but the observers are still called and the task is
    // still let go.
    default:
        break;
    }
    notifyObservers([this](DownloadedItemDelegate &observer) { observer.taskDidChangeState(*this); });
    // Forget the task, unless another one has been attached meanwhile.
    std::lock_guard lock(m_delegatesMutex);
    // The lock is taken only after the observers have run, so one of them may call
    // setConverterItem() from its callback.
    if (m_converterItem.lock().get() == report.task)
        m_converterItem.reset();
}

void DownloadedItem::finishConvertAfterDoSomething(const TaskReport &report)
{
    const auto outputHeight = [&report] {
        // The height becomes a whole number that fits the field: 1080.0 gives 1080 and 719.9 gives
        // 719. Zero, negative and non-finite values give 0, and larger ones stop at the greatest
        // qint32, since converting a double that is out of range is undefined.
        const double height = report.dstResolutionSize.height();
        if (!std::isfinite(height) || height <= 0)
            return qint32(0);
        return static_cast<qint32>(std::min(height, double(std::numeric_limits<qint32>::max())));
    };
    if (m_isDownAndConvertOneMode) {
        setResolution(outputHeight());
        if (m_oneModeFileWorker) {
            // Busy until the file work is done: the record is neither renamed nor deleted meanwhile.
            m_status = 1;
            // The busy mark is set before this call, so a worker that finishes at once and calls
            // applyOneModeResult() has its finished status kept. The worker's result brings the
            // record out of the busy state; the line at the end of this method is not reached.
            m_oneModeFileWorker(*this, report.outputFile);
            return;
        }
        // Without a worker the file work runs right here. The quiet takeOneModeResult() is enough,
        // because applyEnd() calls the observers afterwards. The database update comes last so
        // that it sees the new path, size and resolution.
        takeOneModeResult(replaceDownloadWithOutput(filePath(), fileName(), report.outputFile));
        DataBaseManager::defaultManager().updateDownloadedItem(*this);
    } else {
        setResolution(outputHeight());
        // The download and its path stay as they are here; only resolution and size now describe
        // the converted file. If that file is not there, the old size remains.
        const QFileInfo converted(m_covertedFilePath);
        if (!m_covertedFilePath.isEmpty() && converted.exists())
            setVideoSize(converted.size());
    }
    m_status = StatusFinished;
}

// Works from its arguments alone and answers through the result, so the record is unchanged until
// takeOneModeResult() is called. When the output does not exist nothing is moved, and both target
// and error stay empty.
DownloadedItem::OneModeResult DownloadedItem::replaceDownloadWithOutput(const QString &download, const QString &name,
                                                                        const QString &output)
{
    OneModeResult result;
    const QFileInfo produced(output);
    if (!output.isEmpty() && produced.exists()) {
        // The converted file takes the download's name, next to the output. Where that is the
        // download's own path, the download goes to the trash first so that the converted file takes
        // its place; otherwise the converted file is moved first and the download goes to the trash
        // only once the converted file is safely in place.
        QString fullName = name;
        // The name comes from the download and the suffix from the output: "clip" and "/a/tmp.mp4"
        // give "/a/clip.mp4".
        if (!produced.suffix().isEmpty())
            fullName += QLatin1Char('.') + produced.suffix();
        const QString wanted = produced.path() + QLatin1Char('/') + fullName;
        const bool samePlace
            = !download.isEmpty() && QFileInfo(download).absoluteFilePath() == QFileInfo(wanted).absoluteFilePath();
        // The download only ever goes to the Trash here, never away for good: where the Trash refuses
        // it (a disk without one), it stays beside the converted file.
        const auto trashDownload = [&download, &result] {
            // Nothing means there was no file at that path, which serves as well as a successful
            // move. The other outcomes leave something in place, and that is noted for the message
            // to the user.
            const TrashOutcome::Kind kind = moveFileToTrash(download).kind;
            if (kind == TrashOutcome::Nothing || kind == TrashOutcome::Trashed)
                return;
            IM_Logger::info(QStringLiteral("sDownAndConvertOneMode : the download %1 was kept").arg(download));
            result.keptDownload = download;
        };
        if (samePlace)
            trashDownload();
        // Asked only after the trash step, which may have freed the name. If the download at
        // "/a/clip.mp4" was kept, the converted file becomes "/a/clip(1).mp4".
        const QString target = getUnUsedLocalFileName(wanted);
        QFile moving(output);
        // QFile::rename() does not overwrite, so a file that appears under this name in the
        // meantime makes the move fail and is itself unharmed.
        if (moving.rename(target)) {
            if (!samePlace && !download.isEmpty())
                trashDownload();
            result.target = target;
        } else {
            result.error = QStringLiteral("%1 error:%2").arg(target, moving.errorString());
        }
    }
    // Measures the file the record will point to: the moved one, or else the download. If neither
    // exists, size keeps its initial value.
    const QFileInfo file(result.target.isEmpty() ? download : result.target);
    if (file.exists())
        result.size = file.size();
    return result;
}

// The way back for the one-mode worker. Call it on the main thread, since it changes the record
// and calls the observers directly. It neither updates the database nor posts the notification
// that applyEnd() held back.
void DownloadedItem::applyOneModeResult(const OneModeResult &result)
{
    takeOneModeResult(result);
    notifyObservers([this](DownloadedItemDelegate &observer) { observer.taskDidChangeState(*this); });
}

// A failed move does not make the record fail: the error is logged, the record keeps its old path,
// m_covertedFilePath still names the output, and the status becomes finished. A negative size
// means it is not known and leaves the old one.
void DownloadedItem::takeOneModeResult(const OneModeResult &result)
{
    if (!result.target.isEmpty()) {
        setFilePath(result.target);
        // The converted file is the record's file now; no separate copy is left to clean up.
        m_covertedFilePath.clear();
        if (!result.keptDownload.isEmpty())
            m_taskFinishStr = Localizer::string(
                QStringLiteral("Converted; the download was kept beside it, as the Trash could not take it"));
    } else if (!result.error.isEmpty()) {
        IM_Logger::info(QStringLiteral("sDownAndConvertOneMode : %1").arg(result.error));
    }
    if (result.size >= 0)
        setVideoSize(result.size);
    m_status = StatusFinished;
}

QString DownloadedItem::remainingTimeText(quint64 seconds)
{
    // Exactly one hour and exactly one minute have texts of their own, so the comparisons are
    // strict. 5400 seconds give 1.5 hours, 90 give 1.5 minutes, and 3599 round up to 60.0 minutes.
    // Both 0 and 1 end at the last line as one second.
    if (seconds > 3600)
        return withNumber(QStringLiteral("%0.1f hours remaining"), QStringLiteral("%0.1f"),
                          QString::number(double(seconds) / 3600.0, 'f', 1));
    if (seconds == 3600)
        return Localizer::string(QStringLiteral("1 hour remaining"));
    if (seconds > 60)
        return withNumber(QStringLiteral("%0.1f minutes remaining"), QStringLiteral("%0.1f"),
                          QString::number(double(seconds) / 60.0, 'f', 1));
    if (seconds == 60)
        return Localizer::string(QStringLiteral("1 minute remaining"));
    if (seconds >= 2)
        return withNumber(QStringLiteral("%d seconds remaining"), QStringLiteral("%d"), QString::number(seconds));
    return Localizer::string(QStringLiteral("1 second remaining"));
}

QString DownloadedItem::getUnUsedLocalFileName(const QString &path)
{
    if (!pathTaken(path))
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place marks a hidden file and not an extension, so ".profile" becomes
    // ".profile(1)". Only the last dot counts: "a.tar.gz" becomes "a.tar(1).gz".
    const bool hasExtension = dot > 0;
    QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();

    // "clip(3)" counts on from "clip"; "(5)" alone is a name, not a counter.
    base = NumberedTitle::withoutCounter(base, NumberedTitle::EmptyCounter::IsPartOfTheName);

    const QString folder = info.path() + QLatin1Char('/');
    // Counting starts at 1 whatever counter the given name had, so the lowest free number wins:
    // with "clip(3).mp4" taken and "clip(1).mp4" free, the answer is "clip(1).mp4". The name is
    // only found, not reserved.
    for (qint64 n = 1;; ++n) {
        QString candidate = folder + base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
        if (hasExtension)
            candidate += QLatin1Char('.') + extension;
        if (!pathTaken(candidate))
            return candidate;
    }
}

DownloadedItem::TrashOutcome DownloadedItem::moveFileToTrash(const QString &path, const TrashMover &mover)
{
    TrashOutcome outcome {TrashOutcome::Nothing, path};
    struct stat st
    {
    };
    // lstat() looks at the entry itself, so a link is reported as a link and its target is not
    // touched. An empty path, or one that cannot be examined, counts as Nothing.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return outcome;
    if (!S_ISREG(st.st_mode)) {
        outcome.kind = S_ISDIR(st.st_mode) ? TrashOutcome::Folder
            : S_ISLNK(st.st_mode)          ? TrashOutcome::Link
                                           : TrashOutcome::NotAFile;
        IM_Logger::error(
            QStringLiteral("%1 is not a regular file: not moved to the Trash, left where it is").arg(path));
        return outcome;
    }
    QString error;
    // A given mover takes the place of the system's Trash and must answer in the same way: true
    // when the file was moved, otherwise false with an optional text in error.
    if (mover ? mover(path, &error) : FileOperations::moveToTrash(path, &error)) {
        outcome.kind = TrashOutcome::Trashed;
        return outcome;
    }
    // Never away for good: without the Trash there would be no way back.
    IM_Logger::info(QStringLiteral("move %1 to trash failed!!!").arg(path));
    if (!error.isEmpty())
        IM_Logger::error(error);
    outcome.kind = TrashOutcome::Refused;
    return outcome;
}

// Builds one line for each file that stayed behind. Files that were moved or were not there add
// none, so an empty text means there is nothing to tell the user.
QString DownloadedItem::keptFilesText(const QList<TrashOutcome> &outcomes)
{
    QStringList lines;
    for (const TrashOutcome &outcome : outcomes) {
        QString text;
        switch (outcome.kind) {
        case TrashOutcome::Refused:
            text = Localizer::string(
                QStringLiteral("\"%1\" could not be moved to the Trash, so it was kept where it is."));
            break;
        case TrashOutcome::Folder:
            text = Localizer::string(
                QStringLiteral("\"%1\" is a folder, not a downloaded file, so it was left where it is."));
            break;
        case TrashOutcome::Link:
            text = Localizer::string(
                QStringLiteral("\"%1\" is a link, not a downloaded file, so it was left where it is."));
            break;
        case TrashOutcome::NotAFile:
            text = Localizer::string(QStringLiteral("\"%1\" is not a file, so it was left where it is."));
            break;
        case TrashOutcome::Nothing:
        case TrashOutcome::Trashed:
            continue;
        }
        // cleanPath() removes a trailing slash, without which fileName() would be empty: "/a/dir/"
        // gives "dir". For the root folder the name is empty even so, and the whole path is shown.
        const QString name = QFileInfo(QDir::cleanPath(outcome.path)).fileName();
        lines << text.arg(name.isEmpty() ? outcome.path : name);
    }
    return lines.join(QLatin1Char('\n'));
}

void DownloadedItem::deleteFileToTrash(const QString &path)
{
    // Used for converted output that is no longer wanted, which, unlike a download, need not be
    // kept when the Trash refuses it. Only that outcome leads to removal; folders, links and other
    // special entries stay where they are.
    if (moveFileToTrash(path).kind == TrashOutcome::Refused)
        OwnFile::removeStored(path);
}
