/*
 * Runs one compression at a time for one media item and turns the task's state into a window
 * state. importFileDidEnd() or setMediaItem() supplies the item, startCompress() names the output,
 * fits the parameters and starts the task, and the delegate callbacks lead through flushTask() to
 * windowStateChanged. A replaced task that is still working moves to m_retiring until it ends.
 * Callbacks compare the reporting task with m_task, so a late report from an old one cannot change
 * the window.
 */
#include "VCompressToolModel.h"

#include "AppPaths.h"
#include "CommonFunUI.h"
#include "ConvertFormatApplication.h"
#include "EncFormatMgr.h"
#include "FormatCategory.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "NumberedTitle.h"
#include "QelTranscodeKit.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

VCompressToolModel::VCompressToolModel(QObject *parent)
    : QObject(parent)
{
}

VCompressToolModel::~VCompressToolModel()
{
    // The model stops being a delegate before it cancels, so the task cannot call back into an
    // object being destroyed. Retired tasks were cancelled earlier and only need the delegate
    // removed.
    if (m_task) {
        m_task->removeDelegate(this);
        m_task->cancel();
    }
    for (const IM_ConvertTaskPtr &task : std::as_const(m_retiring))
        task->removeDelegate(this);
}

void VCompressToolModel::retireTask()
{
    // m_task is emptied first, so reports that arrive while the old task is being cancelled no
    // longer match it. A task that has already stopped is simply released.
    const IM_ConvertTaskPtr task = std::exchange(m_task, nullptr);
    if (!task || task->isStop())
        return;
    // Stopping a conversion waits for its program to end and its files to go: that happens on its own
    // time. The task is kept until it reports its end, and the window follows only the new one.
    m_retiring.append(task);
    task->cancel();
}

void VCompressToolModel::dropEndedRetired()
{
    // Removes whatever has stopped by now, so several queued calls in a row do no harm.
    m_retiring.removeIf([](const IM_ConvertTaskPtr &task) { return task->isStop(); });
}

QString VCompressToolModel::compressOutputPath()
{
    const QString remembered = CommonFunUI::dirForPreferencesKey(kOutputPathKey);
    if (!remembered.isEmpty())
        return remembered;
    return QDir(AppPaths::moviesFolder()).filePath(QStringLiteral("Pelliqo Vantiqa/Compressed"));
}

void VCompressToolModel::setDefCompressOutputPath(const QString &folder)
{
    CommonFunUI::setDir(folder, kOutputPathKey);
}

bool VCompressToolModel::importFileDidEnd(const IM_MediaItemList &items)
{
    if (items.isEmpty() || !items.first())
        return false;
    const IM_MediaItemPtr item = items.first();
    QString title = item->dstTitle();
    // The title later becomes the file name, where "/" would act as a folder separator: "Trip
    // 10:30" becomes "Trip 10-30".
    title.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    item->setDstTitle(title);
    m_smartConvert = ConvertFormatApplication::applyFormatToItem(*item, kDefaultFormatId, true);
    setMediaItem(item);
    return true;
}

void VCompressToolModel::setMediaItem(IM_MediaItemPtr item)
{
    m_item = std::move(item);
}

bool VCompressToolModel::formatDidChange(int formatId)
{
    if (!m_item || formatId < 1 || formatId == m_item->formatId())
        return false;
    m_smartConvert = ConvertFormatApplication::applyFormatToItem(*m_item, formatId, true);
    return true;
}

QString VCompressToolModel::sourceFormat() const
{
    if (!m_item)
        return {};
    // A path may carry a part after a colon: "movie.ifo:3" has the suffix "IFO:3", is cut to "IFO"
    // and is shown as "VOB".
    QString ext = QFileInfo(m_item->mediaPath()).suffix().toUpper();
    const qsizetype colon = ext.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        ext = ext.left(colon);
    return ext == QLatin1String("IFO") ? QStringLiteral("VOB") : ext;
}

void VCompressToolModel::autoRenameMediaItem(IM_MediaItem &item, const QString &folder)
{
    const QString ext = QFileInfo(item.dstName()).suffix();
    const QString title = item.dstTitle();
    const QString base = NumberedTitle::withoutCounter(title, NumberedTitle::EmptyCounter::IsPartOfTheName);
    const QDir dir(folder);
    const auto taken = [&](const QString &candidate) {
        return QFileInfo::exists(dir.filePath(ext.isEmpty() ? candidate : candidate + QLatin1Char('.') + ext));
    };
    // The unchanged title is tried first, then the base with 1, 2 and so on until a name is free.
    // If "clip(1).mp4" exists, the title "clip(1)" has the base "clip"; n = 1 is taken as well, so
    // it becomes "clip(2)".
    QString free = title;
    for (int n = 1; taken(free); ++n)
        free = QStringLiteral("%1(%2)").arg(base).arg(n);
    item.setDstTitle(free);
    item.setDstName(ext.isEmpty() ? free : free + QLatin1Char('.') + ext);
}

void VCompressToolModel::adjustMediaItem(IM_MediaItem &item, const QVariantMap &compressionInfo)
{
    ConvertFormatApplication::applyCompressionInfo(item, compressionInfo);
}

// The category's title decides, not the id itself; an unknown id or a format without a category
// gives false.
bool VCompressToolModel::currentFormatIsHttpMP4(int formatId)
{
    const EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    const FormatItemPtr format = catalogue ? catalogue->formatItemForID(formatId) : nullptr;
    if (!format)
        return false;
    const FormatCategoryPtr category = format->category();
    const QString title = category ? category->title() : QString();
    return title == QLatin1String("YouTube") || title == QLatin1String("Facebook") || title == QLatin1String("Vimeo");
}

VCompressToolModel::StartResult
VCompressToolModel::startCompress(const QString &folder, const QVariantMap &compressionInfo, qint64 targetBytes)
{
    if (!m_item)
        return StartResult::NoItem;
    // The previous task is let go before the folder is checked, so it is gone even when the result
    // is NotWritable or NoTask. NoItem returns earlier and leaves it alone.
    retireTask();
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    // The result of mkpath() is not read; a folder that could not be made fails this test instead.
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || !folderInfo.isWritable())
        return StartResult::NotWritable;
    // The free name is looked for where the file is written.
    autoRenameMediaItem(*m_item, folder);
    const QString output = QDir(folder).filePath(m_item->dstName());
    adjustMediaItem(*m_item, compressionInfo);
    const IM_ConvertTaskPtr task = QelTranscodeKit::createSizedConvertTask(m_item, output, targetBytes, this);
    if (!task)
        return StartResult::NoTask;
    task->setHttpMp4Repair(currentFormatIsHttpMP4(m_item->formatId()));
    // The task is stored before start(), since the callbacks ignore a task that is not m_task.
    // flushTask() afterwards picks up the state the start has led to.
    m_task = task;
    m_task->start();
    flushTask();
    return StartResult::Started;
}

void VCompressToolModel::pause()
{
    if (m_task)
        m_task->pause();
}

void VCompressToolModel::resume()
{
    if (m_task)
        m_task->resume();
}

// The window state is not touched here; it returns to Normal when flushTask() finds the task
// Cancelled.
void VCompressToolModel::cancel()
{
    if (m_task)
        m_task->cancel();
}

void VCompressToolModel::clickBtnDone()
{
    // The finished task stays in m_task, so outputFile() still answers after this.
    setWindowState(WindowState::Normal);
}

void VCompressToolModel::flushTask()
{
    if (!m_task)
        return;
    switch (m_task->state()) {
    case IM_ConvertTask::Preparing:
        setWindowState(WindowState::Prepare);
        break;
    case IM_ConvertTask::Converting:
        setWindowState(WindowState::Convert);
        break;
    case IM_ConvertTask::Cancelled:
        setWindowState(WindowState::Normal);
        break;
    case IM_ConvertTask::Failed:
        IM_Logger::error(QStringLiteral("compress failed: %1").arg(m_task->failureReason()));
        setWindowState(WindowState::Failed);
        break;
    case IM_ConvertTask::Succeeded:
        setWindowState(WindowState::Success);
        break;
    // Other task states leave the window state as it is and send no signal.
    default:
        break;
    }
}

void VCompressToolModel::setWindowState(WindowState state)
{
    m_state = state;
    // The signal goes out even when the state is the same as before, so receivers must cope with
    // repeats.
    Q_EMIT windowStateChanged(state);
}

void VCompressToolModel::mediaConvertStartTask(IM_ConvertTask &task)
{
    IM_Logger::info(QStringLiteral("Running in mediaConvertStartTask......"));
    if (&task == m_task.get())
        flushTask();
}

void VCompressToolModel::mediaConvertProgressTask(IM_ConvertTask &task)
{
    if (&task == m_task.get())
        Q_EMIT progressChanged(task.progressPercent());
}

void VCompressToolModel::mediaConvertEndTask(IM_ConvertTask &task)
{
    if (&task == m_task.get()) {
        flushTask();
        return;
    }
    // A retired task has ended: let it go once its report is over.
    QMetaObject::invokeMethod(this, &VCompressToolModel::dropEndedRetired, Qt::QueuedConnection);
}
