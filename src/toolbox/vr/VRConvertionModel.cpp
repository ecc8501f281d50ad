/*
 * Runs one VR conversion at a time, from checking the paths to showing the finished file.
 * convertWithMode checks its arguments at once, has a worker thread read the source, and comes
 * back to the main thread, where startTask builds and starts the task. The task then reports
 * through the delegate methods, which turn its states into status signals. A request number and
 * the current task pointer tell live answers from stale ones, so a stop or a newer request makes
 * earlier ones fall away. Failure and note texts are stored before the status signal that
 * announces them.
 */
#include "VRConvertionModel.h"

#include "CommonFunUI.h"
#include "EncFormatMgr.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MainThread.h"
#include "MediaProbe.h"
#include "OutputPlacer.h"
#include "QelTranscodeKit.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The same file by its canonical path when it exists (links and "." resolved), else by its clean
// absolute path.
QString comparablePath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // An output not written yet has no canonical path, so its folder is resolved instead: a folder
    // reached through a link still compares equal to the real one. If the folder is missing too,
    // the cleaned path has to do.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

IM_MediaItemPtr VRConvertionModel::probeSource(const QString &path)
{
    MediaProbe::ProbeError error = MediaProbe::ProbeError::None;
    // This is the default prober and runs on a worker thread, so it uses no member of the model.
    // The time limit keeps a slow disc from holding that thread for long.
    const auto info = MediaProbe::probeFile(path, MediaProbe::Limits::within(std::chrono::seconds(10)), &error);
    const IM_MediaItemList items = info ? MediaProbe::itemsForFile(info) : IM_MediaItemList();
    if (items.isEmpty()) {
        IM_Logger::error(QStringLiteral("VR converter: cannot read %1: %2").arg(path, MediaProbe::errorText(error)));
        return nullptr;
    }
    return items.first();
}

VRConvertionModel::VRConvertionModel(QObject *parent)
    : QObject(parent)
    , m_prober(probeSource)
    , m_reveal([](const QString &path) { CommonFunUI::showFileInFinder(path); })
{
}

VRConvertionModel::~VRConvertionModel()
{
    *m_alive = false;
    // The task has this object as its delegate, so the tie is cut before the object goes.
    if (m_task)
        m_task->removeDelegate(this);
}

QString VRConvertionModel::stringByDeleteVRSuffix(const QString &base)
{
    // One suffix is taken off, so converting a result again does not pile them up: "clip_VR" and
    // "clip_VR3" both give "clip", while "clip_VR_VR2" gives "clip_VR".
    if (base.endsWith(QLatin1String("_VR")))
        return base.left(base.size() - 3);
    static const QRegularExpression numbered(QStringLiteral("_VR\\d+$"));
    const QRegularExpressionMatch match = numbered.match(base);
    if (match.hasMatch())
        return base.left(match.capturedStart());
    return base;
}

QString VRConvertionModel::rename(const QString &dir, const QString &inputPath)
{
    const QString base = stringByDeleteVRSuffix(QFileInfo(inputPath).completeBaseName());
    // An input named "_VR.mp4" has nothing left once its suffix is gone, and gets an empty result.
    if (base.isEmpty() || dir.isEmpty())
        return {};
    const QDir folder(dir);
    QString candidate = folder.filePath(base + QStringLiteral("_VR"));
    // With clip_VR.mp4 and clip_VR1.mp4 in the folder, n = 1 tries clip_VR1, n = 2 tries clip_VR2,
    // which is free, and clip_VR2.mp4 is returned. The name is not reserved, just unused at this
    // moment.
    for (int n = 1; QFileInfo::exists(candidate + QStringLiteral(".mp4")); ++n)
        candidate = folder.filePath(QStringLiteral("%1_VR%2").arg(base).arg(n));
    return candidate + QStringLiteral(".mp4");
}

QString VRConvertionModel::appDefaultOutputPath()
{
    const QString remembered = CommonFunUI::dirForPreferencesKey(QStringLiteral("convertedPath"));
    if (!remembered.isEmpty())
        return remembered;
    return Extended::defaultConvertedFolder();
}

QString VRConvertionModel::userDefaultOutputDir()
{
    QString dir = UserDefaults::standard().stringForKey(kOutputPathKey);
    const QFileInfo info(dir);
    // A blank or vanished setting falls back to the default folder; a setting that names a file
    // gives the folder holding it.
    if (isBlank(dir) || !info.exists())
        dir = appDefaultOutputPath();
    else if (!info.isDir())
        dir = info.absolutePath();
    // mkpath also succeeds for a folder that is already there, so an empty result means the folder
    // could not be made.
    if (!QDir().mkpath(dir)) {
        IM_Logger::error(
            QStringLiteral("Failed to create directory when load defalt output file path!!! :%1").arg(dir));
        return {};
    }
    return dir;
}

QString VRConvertionModel::errMsg(int code)
{
    // A code without a case below, Started among them, keeps this text.
    const char *text = "Unknown error.";
    switch (code) {
    case EngineRefused:
        text = "The video could not be prepared for converting.";
        break;
    case NotReadable:
        text = "The file could not be read as a video: it is no media file, or it is damaged.";
        break;
    case NoPicture:
        text = "The file holds no picture: only a video can be converted to VR.";
        break;
    case InvalidInput:
    case InvalidOutput:
        text = "Invalid file.";
        break;
    case InputMissing:
        text = "File does not exist.";
        break;
    case NoFormat:
        text = "Encoding parameter error.";
        break;
    case SamePath:
        text = "The input and output path can't be the same. Please select a different output path.";
        break;
    case NotWritable:
        text = "You do not have the write permissions to the selected save path. Please select other save path.";
        break;
    default:
        break;
    }
    return Localizer::string(QString::fromUtf8(text));
}

int VRConvertionModel::convertWithMode(int mode, int formatId, const QString &input, const QString &output)
{
    // The checks come before any member is touched, so a refused call leaves a running conversion
    // and its messages as they were. Problems found later, once the source is read, arrive through
    // convertRefused instead of the return value.
    if (isBlank(input))
        return InvalidInput;
    if (!QFileInfo(input).isFile())
        return InputMissing;
    const EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    const FormatItemPtr format = catalogue ? catalogue->formatItemForID(formatId) : nullptr;
    if (!format)
        return NoFormat;
    if (isBlank(output))
        return InvalidOutput;
    if (comparablePath(input) == comparablePath(output))
        return SamePath;
    // A folder the conversion could never write to is refused now rather than after the encode.
    const QString folder = QFileInfo(output).absolutePath();
    // The check creates a missing folder, which stays even if the conversion later fails.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        return NotWritable;

    // Reports from an earlier task must not be taken for those of this request.
    if (m_task)
        m_task->removeDelegate(this);
    m_task.reset();
    m_failure.clear();
    m_note.clear();
    m_targetPath = output;
    // Noted now, because once the encode is done the output exists either way; cancel needs it for
    // its note.
    m_replacing = QFileInfo::exists(output);
    m_probing = true;
    // Each request takes a new number, and stop raises it as well, so a source read for an older
    // one is recognised and dropped.
    const quint64 request = ++m_request;
    setStatu(2);
    // Reading the source waits on its disc: a worker thread reads it, the task starts back here.
    std::weak_ptr<bool> alive = m_alive;
    // The worker gets copies of all it needs, the prober included, and reads no member, since the
    // model may be gone by then.
    const bool queued = GlobalQueue::async([this, alive, request, prober = m_prober, input, mode, formatId, output] {
        const IM_MediaItemPtr item = prober ? prober(input) : nullptr;
        dispatchOnMainThread([this, alive, request, item, mode, formatId, output] {
            // The order matters: m_request may be read only after the model is known to exist.
            if (!alive.lock() || request != m_request)
                return;
            m_probing = false;
            startTask(item, mode, formatId, output);
        });
    });
    if (!queued) {
        // The application is shutting down.
        m_probing = false;
        // A null source takes the refusal path: the status goes from 2 to 6 and convertRefused is
        // sent with NotReadable before Started is returned.
        startTask(nullptr, mode, formatId, output);
    }
    return Started;
}

void VRConvertionModel::startTask(const IM_MediaItemPtr &probed, int mode, int formatId, const QString &output)
{
    // Looked up again, since time has passed since convertWithMode found it; a format gone by now
    // ends as EngineRefused.
    const EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    const FormatItemPtr format = catalogue ? catalogue->formatItemForID(formatId) : nullptr;
    IM_ConvertTaskPtr task = probed && probed->hasVideo() && format
        ? QelTranscodeKit::createConvertTask(probed, output, this, true)
        : nullptr;
    const IM_MediaItemPtr item = task ? task->mediaItem() : nullptr;
    if (!item || !item->encodeParam()) {
        if (task)
            task->removeDelegate(this);
        // Tested from the source onwards, so the user is told the first thing that went wrong.
        const Code code = !probed ? NotReadable : !probed->hasVideo() ? NoPicture : EngineRefused;
        m_failure = errMsg(code);
        setStatu(6);
        Q_EMIT convertRefused(code);
        return;
    }
    // The format's defaults go in first, as the base for the VR mode and size steps below.
    format->getDefaultSettings(item->encodeParam());
    item->setFormatId(format->iD());
    // A 2D 180-degree source given mode 0 stays one.
    Extended::restoreVRState(*item, {mode, Extended::isVR2D180(*item)});
    Extended::isMediaItemLossless(*item, true);
    Extended::specialAdjustVRResolution(*item);
    // The picture is always re-encoded at the headset's size.
    item->mediaInfo().videoCopied = false;

    // Stored before the start, because the delegate methods ignore a task that is not m_task.
    m_task = task;
    m_task->start();
}

void VRConvertionModel::stop()
{
    if (m_probing) {
        // The source read for it is dropped when it arrives.
        ++m_request;
        m_probing = false;
        setStatu(5);
        return;
    }
    if (!m_task)
        return;
    const IM_ConvertTaskPtr task = m_task;
    // Unhooked before the cancel, so the task's own end report cannot add a second status to the 5
    // set below.
    task->removeDelegate(this);
    task->syncCancel();
    m_task.reset();
    setStatu(5);
}

void VRConvertionModel::cancel()
{
    if (m_probing || !m_task) {
        stop();
        return;
    }
    const IM_ConvertTaskPtr task = m_task;
    // Read before syncCancel, after which a task that had already failed could not be told from
    // one ended by this cancel.
    const bool endedBefore = task->isStop();
    task->removeDelegate(this);
    task->syncCancel();
    // The task may have finished just before the cancel took hold.
    if (task->state() == IM_ConvertTask::Succeeded) {
        // Removing the output now would lose both it and the file it replaced: it stays.
        m_note = OutputPlacer::withLateCancelNote(task->resultNote(), m_replacing);
        IM_Logger::info(QStringLiteral("VR converter: the cancel came after %1 was in place; it is kept (%2)")
                            .arg(m_targetPath, m_note));
        // Ends as a normal success, but the file is not revealed to a user who asked to cancel.
        onConvertFinished(false);
        return;
    }
    if (endedBefore && task->state() == IM_ConvertTask::Failed)
        return; // the window says why already
    m_task.reset();
    setStatu(5);
}

void VRConvertionModel::pause()
{
    if (m_task)
        m_task->pause();
}

void VRConvertionModel::resume()
{
    // A task that ended while it was paused (its output was being put in place) shows its end.
    if (!m_task || m_task->isStop())
        return;
    m_task->resume();
    setStatu(3);
}

void VRConvertionModel::setStatu(int statu)
{
    // Stored before the signal, so a slot that asks for the status gets the new one. Task states
    // pass through unchanged, next to the values set here: 2 while the source is read, 3 on
    // resume, 5 after a stop, 6 on failure, 7 on success.
    m_statu = statu;
    Q_EMIT statusChanged(statu);
}

void VRConvertionModel::mediaConvertStartTask(IM_ConvertTask &task)
{
    if (&task == m_task.get())
        setStatu(task.state());
}

void VRConvertionModel::mediaConvertProgressTask(IM_ConvertTask &task)
{
    if (&task == m_task.get())
        Q_EMIT progressChanged(task.progressPercent());
}

void VRConvertionModel::mediaConvertEndTask(IM_ConvertTask &task)
{
    if (&task != m_task.get())
        return;
    if (task.state() != IM_ConvertTask::Succeeded) {
        m_failure = task.failureReason();
        setStatu(task.state());
        return;
    }
    m_note = task.resultNote();
    onConvertFinished(true);
}

void VRConvertionModel::onConvertFinished(bool reveal)
{
    const QFileInfo info(m_targetPath);
    // The task's word is not enough: success is shown only if a file really is at the target.
    if (!info.exists() || info.isDir()) {
        m_failure = QStringLiteral("file is not exist or is directory");
        IM_Logger::error(m_failure);
        setStatu(6);
        return;
    }
    setStatu(7);
    if (reveal && m_reveal)
        m_reveal(m_targetPath);
}
