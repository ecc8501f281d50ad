/*
 * Turns facts about the app's use into events of category, action, label and value, and hands them
 * to one process-wide sink. Callers pass codes, flags or text; the label functions near the end
 * map codes and measures to fixed words, and the batch is then queued or posted at once. Without a
 * sink the events are dropped, not kept for later, so installSink has to run before the first fact
 * that matters. Two things outlive a call: connection failures held in memory per serial number,
 * and a file of hashed device keys, each under its own mutex. No lock is held while a method of
 * the sink runs.
 */
#include "KPXGaCollectManager.h"

#include "AppPaths.h"
#include "OwnFile.h"
#include "PropertyList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QVersionNumber>

#include <cmath>
#include <mutex>
#include <utility>

namespace {

using Event = KPXGaCollectManager::Event;

// The installed sink together with the lock that every access to it takes.
struct Shared
{
    std::mutex mutex; // guards sink
    std::shared_ptr<KPXGaCollectManager::Sink> sink;
};

// A local static is built on first use, and C++ makes that thread-safe, so a fact can be reported
// from any thread without a set-up step.
Shared &shared()
{
    static Shared state;
    return state;
}

// Returns a copy of the shared pointer, so the sink stays alive through the caller's use of it
// even if installSink replaces it meanwhile. The lock covers just the copy.
std::shared_ptr<KPXGaCollectManager::Sink> currentSink()
{
    std::lock_guard lock(shared().mutex);
    return shared().sink;
}

// Queues a batch behind earlier events. An empty batch never reaches the sink.
void send(const QList<Event> &events)
{
    if (const auto sink = currentSink(); sink && !events.isEmpty())
        sink->sendEvents(events);
}

// The same checks as send, but for errors, exceptions and the migration result, which go past the
// queue.
void postAtOnce(const QList<Event> &events)
{
    if (const auto sink = currentSink(); sink && !events.isEmpty())
        sink->postAtOnce(events);
}

// Connection results held per device until the device connects or fails again.
std::mutex &connectStateMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Failed connections waiting for their outcome, by serial number. Touch the map only with
// connectStateMutex held. It lives in memory, so a failure still held when the app ends is not
// reported.
QMap<QString, Event> &heldConnectStates()
{
    static QMap<QString, Event> held;
    return held;
}

// One read-modify-write of the device list at a time.
std::mutex &deviceListMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Builds a one-event batch for the edit or conversion list. The value stays empty; what there is
// to tell goes into the label. The action is read as Latin-1, so pass plain ASCII words.
void sendListEvent(bool isEditList, const char *action, const QString &label = {})
{
    send({{KPXGaCollectManager::listCategory(isEditList), QString::fromLatin1(action), label, {}}});
}

// A click is told by its label, under the shared action Click_Action.
void sendClick(bool isEditList, const char *label)
{
    sendListEvent(isEditList, "Click_Action", QString::fromLatin1(label));
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Width and height joined by a capital X: 1920 by 1080 gives 1920X1080.
QString sizeText(const QSize &size)
{
    return QStringLiteral("%1X%2").arg(size.width()).arg(size.height());
}

bool isCompressionScene(int scene)
{
    return scene == 2 || scene == 3;
}

// Returns the label of the first limit above value, so the table must be in ascending order. A
// value equal to a limit belongs to the next class, and one at or above the last limit gets rest.
// The array is taken by reference so that N follows the table's length.
template<size_t N> QString bucket(qint64 value, const std::pair<qint64, const char *> (&below)[N], const char *rest)
{
    for (const auto &[limit, label] : below) {
        if (value < limit)
            return QString::fromLatin1(label);
    }
    return QString::fromLatin1(rest);
}

} // namespace

// The old sink may be destroyed here with the mutex held, if nothing else owns it. Its destructor
// must therefore not report events or call installSink, as the mutex cannot be locked twice by one
// thread.
void KPXGaCollectManager::installSink(std::shared_ptr<Sink> sink)
{
    std::lock_guard lock(shared().mutex);
    shared().sink = std::move(sink);
}

void KPXGaCollectManager::sendAnalyticsWithEvents(const QList<Event> &events)
{
    send(events);
}

void KPXGaCollectManager::sendCollect(const QString &category, const QString &action, const QString &label,
                                      const QString &value)
{
    send({{category, action, label, value}});
}

void KPXGaCollectManager::collectAppStart()
{
    // The sink is fetched once, so the system facts come from the same object that receives them,
    // even if another is installed meanwhile.
    const auto sink = currentSink();
    if (!sink)
        return;
    QList<Event> events {{QStringLiteral("StartTL"), QStringLiteral("Open"), {}, {}}};
    events += sink->getSystemParam();
    sink->postAtOnce(events);
}

void KPXGaCollectManager::collectAppClose()
{
    sendCollect(QStringLiteral("StartTL"), QStringLiteral("Close"));
}

void KPXGaCollectManager::collectErrorMsg(const QString &domain, qint64 code, const QString &tag)
{
    // The toolkit's version in place of the window system's: major * 100 + minor, as a number.
    const QVersionNumber toolkit = QLibraryInfo::version();
    const double version = std::floor(double(toolkit.majorVersion() * 100 + toolkit.minorVersion()));
    // The version is written with six decimals: toolkit 6.5 is 6 * 100 + 5, and the label ends in
    // S=605.000000.
    postAtOnce({{QStringLiteral("ErrorMessage"),
                 tag,
                 QStringLiteral("D=%1-C=%2-S=%3").arg(domain).arg(code).arg(version, 0, 'f', 6),
                 {}}});
}

void KPXGaCollectManager::collectException(const QString &reason, const QString &tag)
{
    // An empty reason still gives an event, with a fixed text as its label. The receiver gets
    // these words as they are spelled here, so a changed spelling is a different label to it.
    const QString text = reason.isEmpty() ? QStringLiteral("Unknow Reason") : QStringLiteral("R=%1").arg(reason);
    postAtOnce({{QStringLiteral("ExceptionMessage"), tag, text, {}}});
}

void KPXGaCollectManager::collectMigrationResult(const QString &result)
{
    // Unlike an exception without a reason, an empty result reports nothing.
    if (result.isEmpty())
        return;
    postAtOnce(
        {{QStringLiteral("Migration"), QStringLiteral("Pelliqo Vantiqa"), QStringLiteral("R=%1").arg(result), {}}});
}

void KPXGaCollectManager::collectToolBoxAction(int tool)
{
    // A combination of bits, such as 3, has no action and sends nothing.
    if (const auto action = toolBoxAction(tool))
        sendCollect(QStringLiteral("Toolbox"), *action);
}

// The arguments come source first, the events module first. With from 2 and model 2 the batch is
// Load_Module Transfer, then Load_From MobileDevice.
void KPXGaCollectManager::collectLoadFrom(int from, int model)
{
    const QString category = QStringLiteral("Load_Info");
    send({{category, QStringLiteral("Load_Module"), loadModuleLabel(model), {}},
          {category, QStringLiteral("Load_From"), loadSourceLabel(from), {}}});
}

void KPXGaCollectManager::collectLoadDVDType(int type)
{
    sendCollect(QStringLiteral("Load_Info"), QStringLiteral("Load_DVD_Type"), dvdTypeLabel(type));
}

// The load operations differ in the state they pass: 0 gives Start, 1 Success, 2 Failed and 3
// Cancel. The same numbers serve conversions, so they cannot be changed for loads alone.
void KPXGaCollectManager::collectLoadStart(int count)
{
    send({getDicWithLoadState(count, QStringLiteral("Load_State"), getLabelFromState(0))});
}

void KPXGaCollectManager::collectLoadSuccess(int count)
{
    send({getDicWithLoadState(count, QStringLiteral("Load_State"), getLabelFromState(1))});
}

void KPXGaCollectManager::collectLoadCancel(int count)
{
    send({getDicWithLoadState(count, QStringLiteral("Load_State"), getLabelFromState(3))});
}

// One batch with two events, Success with the first count and Failed with the second.
void KPXGaCollectManager::collectLoadSuccessFailed(int succeeded, int failed)
{
    send({getDicWithLoadState(succeeded, QStringLiteral("Load_State"), getLabelFromState(1)),
          getDicWithLoadState(failed, QStringLiteral("Load_State"), getLabelFromState(2))});
}

KPXGaCollectManager::Event KPXGaCollectManager::getDicWithLoadState(int count, const QString &action,
                                                                    const QString &label)
{
    // A single file is the plain case and leaves the value empty; 2 gives "2".
    return {QStringLiteral("Load_Info"), action, label, count >= 2 ? QString::number(count) : QString()};
}

void KPXGaCollectManager::commIncreaseDataCollectDownload(const QString &action, const QString &label)
{
    sendCollect(QStringLiteral("Download"), action, label);
}

// Sends exactly what commIncreaseDataCollectDownload sends for the same arguments, so the events
// do not show which of the two was called.
void KPXGaCollectManager::autoCreatedIncreaseDataCollectDownload(const QString &action, const QString &label)
{
    sendCollect(QStringLiteral("Download"), action, label);
}

void KPXGaCollectManager::commIncreaseDataCollectSniffingDidFailed(const QString &action, const QString &label)
{
    sendCollect(QStringLiteral("SniffingFailed"), action, label);
}

// Here the caller chooses the action; the three operations after it fix the action and take just
// the label.
void KPXGaCollectManager::collectTranferAction(const QString &action, const QString &label)
{
    sendCollect(QStringLiteral("Transfer"), action, label);
}

void KPXGaCollectManager::collectTransferState(const QString &label)
{
    sendCollect(QStringLiteral("Transfer"), QStringLiteral("Transfer_State"), label);
}

void KPXGaCollectManager::collectTransferFailedReason(const QString &label)
{
    sendCollect(QStringLiteral("Transfer"), QStringLiteral("Transfer_Failed_Reason"), label);
}

void KPXGaCollectManager::collectTransferSourceFormat(const QString &label)
{
    sendCollect(QStringLiteral("Transfer"), QStringLiteral("Transfer_Source_Format"), label);
}

// Holds back a first failure until the next result for the same serial number. Failed then Success
// sends Success alone; Failed then Failed sends one failure. A success with nothing held goes out
// directly.
void KPXGaCollectManager::collectTranferConnectState(const QString &serialNumber, const QString &label)
{
    // The comparison is exact and case-sensitive: any other label counts as a failure.
    const bool success = label == QLatin1String("Success");
    const Event event {QStringLiteral("Transfer"), QStringLiteral("Transfer_Connect_State"), label, {}};
    std::optional<Event> toSend;
    {
        std::lock_guard lock(connectStateMutex());
        auto &held = heldConnectStates();
        if (const auto it = held.find(serialNumber); it != held.end()) {
            // On a second failure the held event goes out, with the first failure's label, and the
            // new one is neither sent nor held. A third failure is then held as if it were the
            // first. The event is copied before the entry is erased.
            toSend = success ? event : it.value();
            held.erase(it);
        } else if (success) {
            toSend = event;
        } else {
            // A device often fails once (the phone asks the user to trust the computer) and then
            // connects: only the outcome is reported.
            held.insert(serialNumber, event);
        }
    }
    // Sent after the lock is released, so a slow sink does not block other devices' results.
    if (toSend)
        send({*toSend});
}

// Reports a device once per key in the list file. The key is stored before anything is sent, so a
// device whose key cannot be written is not reported this time.
void KPXGaCollectManager::collectDeviceInfo(const DeviceFacts &device)
{
    // The sink is needed before the file is touched: its client id goes into the key. Without a
    // sink the device is not marked as known, and can still be reported later.
    const auto sink = currentSink();
    if (!sink || device.serialNumber.isEmpty())
        return;
    const QString key = deviceKey(device.serialNumber, sink->clientId());
    {
        // Reading, checking and writing stay under one lock. Otherwise two threads could both find
        // the same device new, or one could write back a list without the other's key.
        std::lock_guard lock(deviceListMutex());
        const QString path = deviceListPath();
        QVariantList known;
        // With no file yet, the list starts empty and the write below creates it.
        if (OwnFile::present(path)) {
            known = PropertyList::read(path).value.toList();
        }
        for (const QVariant &entry : std::as_const(known)) {
            if (entry.toString() == key)
                return;
        }
        known.append(key);
        if (!PropertyList::write(path, known))
            return; // reported again next time rather than never
    }
    const QString category = QStringLiteral("Transfer");
    QList<Event> events;
    // Only a device that gives its type gets a type event, in lower case. The brand event is sent
    // in any case, and the system version for platforms 1 and 2 only.
    if (!device.productType.isEmpty())
        events.append({category, QStringLiteral("Transfer_Device_Type"), device.productType.toLower(), {}});
    events.append({category, QStringLiteral("Transfer_Device_Brand"), device.brand, {}});
    if (device.platform == 1)
        events.append({category, QStringLiteral("Transfer_Android_SystemVerion"), device.osVersion, {}});
    else if (device.platform == 2)
        events.append({category, QStringLiteral("Transfer_iOS_SystemVerion"), device.osVersion, {}});
    sink->sendEvents(events);
}

void KPXGaCollectManager::collectConvertAll(int count, bool isEditList)
{
    // The value is given from a count of 1 up, where the load events start at 2.
    send({{listCategory(isEditList), QStringLiteral("Click_Action"), QStringLiteral("Convert_All"),
           count >= 1 ? QString::number(count) : QString()}});
}

// From here to collectCropClicked the operations share the action Click_Action and differ in the
// label.
void KPXGaCollectManager::collectConvertSingle(bool isEditList)
{
    sendClick(isEditList, "Convert_Single");
}

void KPXGaCollectManager::collectConvertCancel(bool isEditList)
{
    sendClick(isEditList, "Convert_Cancel");
}

void KPXGaCollectManager::collectConvertPause(bool isEditList)
{
    sendClick(isEditList, "Convert_Pause");
}

void KPXGaCollectManager::collectConvertResume(bool isEditList)
{
    sendClick(isEditList, "Convert_Resume");
}

void KPXGaCollectManager::collectConvertRemove(bool isEditList)
{
    sendClick(isEditList, "Convert_Remove");
}

void KPXGaCollectManager::collectConvertTrim(bool isEditList)
{
    sendClick(isEditList, "Convert_Trim");
}

void KPXGaCollectManager::collectConvertCrop(bool isEditList)
{
    sendClick(isEditList, "Convert_Crop");
}

void KPXGaCollectManager::collectConvertEffect(bool isEditList)
{
    sendClick(isEditList, "Convert_Effect");
}

// A crop click is a label under Click_Action, while the trim and effect clicks further down are
// actions of their own without a label.
void KPXGaCollectManager::collectCropClicked(bool isEditList)
{
    sendClick(isEditList, "Crop_Click");
}

void KPXGaCollectManager::collectConvertStart(bool isEditList)
{
    // State 0 is worded Start. The flag becomes scene 1 or 0, so this reports under Edit or
    // Convert and never under a compression category.
    collectConvertState(0, isEditList ? 1 : 0);
}

void KPXGaCollectManager::collectConvertState(int state, int scene)
{
    sendCollect(sceneCategory(scene), QStringLiteral("Convert_State"), getLabelFromState(state));
}

// Sends one or two events. State 1 with extension mp4 in scene 1 gives Edit, Convert_State,
// Success and then Edit, Convert_MP4_State, Success. The extension is compared without regard to
// case and has to come without a dot; one outside the table gives the plain state alone.
void KPXGaCollectManager::collectConvertStateDesMediaExtension(int state, const QString &extension, int scene)
{
    collectConvertState(state, scene);
    static const char *const containers[] = {"MP4", "MKV", "AVI", "MP3"};
    for (const char *container : containers) {
        if (extension.compare(QLatin1String(container), Qt::CaseInsensitive) == 0) {
            // Scenes 2 and 3 come under Convert here, although the plain state above uses their
            // own categories. The container's name is taken from the table, so the action is in
            // capitals however the extension was written.
            sendCollect(scene == 1 ? QStringLiteral("Edit") : QStringLiteral("Convert"),
                        QStringLiteral("Convert_%1_State").arg(QLatin1String(container)), getLabelFromState(state));
            return;
        }
    }
}

// The label is sent as the caller words it; no duration class is worked out here.
void KPXGaCollectManager::collectConvertSrcFileTime(const QString &label, bool isEditList)
{
    sendListEvent(isEditList, "Convert_File_Duration", label);
}

void KPXGaCollectManager::collectConvertDesFileTime(const QString &label, bool isEditList)
{
    sendListEvent(isEditList, "Convert_Time", label);
}

// From here to collectEffectSaved the action alone is the fact, so label and value stay empty.
void KPXGaCollectManager::collectConvertLossless(bool isEditList)
{
    sendListEvent(isEditList, "Convert_LosslessConversion");
}

void KPXGaCollectManager::collectConvertSubtilte(bool isEditList)
{
    sendListEvent(isEditList, "Convert_Subtitle");
}

void KPXGaCollectManager::collectConvertAudio(bool isEditList)
{
    sendListEvent(isEditList, "Convert_Audio");
}

void KPXGaCollectManager::collectConvertWatermark(bool isEditList)
{
    sendListEvent(isEditList, "Convert_Watermark");
}

void KPXGaCollectManager::collectTrimClicked(bool isEditList)
{
    sendListEvent(isEditList, "Trim_Click");
}

void KPXGaCollectManager::collectTrimSaved(bool isEditList)
{
    sendListEvent(isEditList, "Trim_Saved");
}

void KPXGaCollectManager::collectTrimDelete(bool isEditList)
{
    sendListEvent(isEditList, "Trim_Segment_Delete");
}

void KPXGaCollectManager::collectEffectClicked(bool isEditList)
{
    sendListEvent(isEditList, "Effect_Click");
}

void KPXGaCollectManager::collectEffectSaved(bool isEditList)
{
    sendListEvent(isEditList, "Effect_Saved");
}

// Both positions of the switch are reported, as TRUE or FALSE, so an event by itself does not mean
// that merging is on.
void KPXGaCollectManager::collectConvertMergeAll(bool on, bool isEditList)
{
    sendListEvent(isEditList, "Convert_UseMergeAll", yesNo(on));
}

void KPXGaCollectManager::collectTrimMerge(bool on, bool isEditList)
{
    sendListEvent(isEditList, "Trim_Segment_Merge", yesNo(on));
}

void KPXGaCollectManager::collectEffectEnhanceVideo(bool on, bool isEditList)
{
    sendListEvent(isEditList, "Effect_EnhanceVideo", yesNo(on));
}

void KPXGaCollectManager::collectConvertClickMergeAll(bool open, bool isEditList)
{
    sendListEvent(isEditList, "Convert_ClickMergeAll", open ? QStringLiteral("Open") : QStringLiteral("Close"));
}

void KPXGaCollectManager::collectTrimFileFormat(const QString &format, bool isEditList)
{
    sendListEvent(isEditList, "Trim_File_Format", format);
}

void KPXGaCollectManager::collectTrimFileDuration(double duration, bool isEditList)
{
    sendListEvent(isEditList, "Trim_File_Format", QString::number(duration, 'f', 6));
}

// The number goes into the label, not the value, and 0 is sent like any other count.
void KPXGaCollectManager::collectTrimSegmentNum(int count, bool isEditList)
{
    sendListEvent(isEditList, "Trim_Segment_Num", QString::number(count));
}

void KPXGaCollectManager::collectEffectFilterType(const QString &type, bool isEditList)
{
    sendListEvent(isEditList, "Effect_Filter_Type", type);
}

// Describes one conversion as a single batch, source first and then target. A stream that is
// absent adds no events, so the batch's length varies, but both format events are in it even when
// their text is empty.
void KPXGaCollectManager::collectConvertInfo(const ConvertFacts &facts, int scene)
{
    const QString category = sceneCategory(scene);
    QList<Event> events;
    // Captures the category and the list by reference, so it must not be kept beyond this call.
    const auto add = [&](const char *action, const QString &label) {
        events.append({category, QString::fromLatin1(action), label, {}});
    };
    add("Convert_Source_Format", facts.sourceFormat);
    if (facts.sourceVideo)
        add("Convert_Source_Video_Resolution", sizeText(facts.sourceVideo->resolution));
    if (facts.sourceAudio) {
        add("Convert_Source_Audio_Channel", QString::number(facts.sourceAudio->channels));
        add("Convert_Source_Audio_SampleRate", QString::number(facts.sourceAudio->sampleRate));
        // A source rate of 0 means unknown and would otherwise be counted in the lowest class.
        if (facts.sourceAudio->bitRate > 0)
            add("Convert_Source_Audio_BitRate", audioBitrateLabel(facts.sourceAudio->bitRate));
    }
    add("Convert_Target_Format", facts.targetFormat);
    if (facts.targetVideo) {
        add("Convert_Target_Video_Resolution", sizeText(facts.targetVideo->resolution));
        add("Convert_Target_Video_Encorder", facts.targetVideo->encoder);
        // A target's rate is classed whatever it is, so 0 falls in the lowest class. 8000000 gives
        // videobitrate_less8_12KK.
        add("Convert_Target_Video_Bitrate", videoBitrateLabel(facts.targetVideo->bitRate));
    }
    if (facts.targetAudio) {
        add("Convert_Target_Audio_Channel", QString::number(facts.targetAudio->channels));
        add("Convert_Target_Audio_SampleRate", QString::number(facts.targetAudio->sampleRate));
        add("Convert_Target_Audio_BitRate", audioBitrateLabel(facts.targetAudio->bitRate));
    }
    send(events);
}

void KPXGaCollectManager::collectRecordStart()
{
    sendCollect(QStringLiteral("Record"), QStringLiteral("Record_Start"));
}

void KPXGaCollectManager::collectRecordAudioCardFailedReason(const QString &reason)
{
    sendCollect(QStringLiteral("Record"), QStringLiteral("Record_AudioCardFailed"), reason);
}

void KPXGaCollectManager::collectRecordState(bool succeeded)
{
    sendCollect(QStringLiteral("Record"), QStringLiteral("Record_State"),
                succeeded ? QStringLiteral("Success") : QStringLiteral("Failed"));
}

// Success is worded Successed here, but Success in collectRecordState; anything that matches on
// the label has to know both.
void KPXGaCollectManager::collectRecordAudioCardState(bool succeeded)
{
    sendCollect(QStringLiteral("Record"), QStringLiteral("Record_AudioCard_State"),
                succeeded ? QStringLiteral("Successed") : QStringLiteral("Failed"));
}

// The length itself is not sent, only its class.
void KPXGaCollectManager::collectRecordTime(qint64 milliseconds)
{
    sendCollect(QStringLiteral("Record"), QStringLiteral("Record_Time"), recordTimeLabel(milliseconds));
}

// Scenes other than 2 and 3 are dropped before sceneCategory could turn them into Edit or Convert.
// An empty quality is dropped too.
void KPXGaCollectManager::collectVCompressQuality(const QString &quality, int scene)
{
    if (isCompressionScene(scene) && !quality.isEmpty())
        sendCollect(sceneCategory(scene), QStringLiteral("quality"), quality);
}

void KPXGaCollectManager::collectVCompressPreviewUsedInScene(int scene)
{
    if (isCompressionScene(scene))
        sendCollect(sceneCategory(scene), QStringLiteral("preview"));
}

void KPXGaCollectManager::collectVCompressPercent(int percent, int scene)
{
    if (!isCompressionScene(scene))
        return;
    // A percentage without a class sends nothing.
    if (const auto label = compressPercentLabel(percent))
        sendCollect(sceneCategory(scene), QStringLiteral("compress_percent"), *label);
}

// An unknown scene falls back to Convert, so its events are still reported. Callers that must not
// report such a scene check it first.
QString KPXGaCollectManager::sceneCategory(int scene)
{
    switch (scene) {
    case 1:
        return QStringLiteral("Edit");
    case 2:
        return QStringLiteral("VCompressMain");
    case 3:
        return QStringLiteral("VCompressTB");
    default:
        return QStringLiteral("Convert");
    }
}

// Hashes the client id and the serial with SHA-256 into 64 hex digits. The serial is trimmed and
// put in upper case first, so " ab12" and "AB12" give one key. Any change to this input makes the
// stored keys stop matching, and known devices are then reported again.
QString KPXGaCollectManager::deviceKey(const QString &serialNumber, const QString &clientId)
{
    if (serialNumber.isEmpty())
        return {};
    // The line break keeps the two parts apart: without it, id x1 with serial 2 and id x with
    // serial 12 would both hash x12.
    const QByteArray input = clientId.toUtf8() + '\n' + serialNumber.trimmed().toUpper().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

// Under another name or folder the stored keys would not be found, and each device would count as
// new.
QString KPXGaCollectManager::deviceListPath()
{
    return QDir(AppPaths::supportFolder()).filePath(QStringLiteral("Device.plist"));
}

QString KPXGaCollectManager::getLabelFromState(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("Success");
    case 2:
        return QStringLiteral("Failed");
    case 3:
        return QStringLiteral("Cancel");
    default:
        return QStringLiteral("Start");
    }
}

QString KPXGaCollectManager::loadSourceLabel(int from)
{
    static const char *const labels[]
        = {"Floder", "MobileDevice", "Camcorder", "DvdDisc", "DvdFloder", "IFO", "MediaBrowers", "ISO"};
    // Codes start at 1 and the array at 0, so 2 reads labels[1], MobileDevice. The range check
    // keeps the index inside the array; its upper bound has to grow with the table.
    return from >= 1 && from <= 8 ? QString::fromLatin1(labels[from - 1]) : QStringLiteral("Files");
}

QString KPXGaCollectManager::loadModuleLabel(int module)
{
    switch (module) {
    case 1:
        return QStringLiteral("Burn");
    case 2:
        return QStringLiteral("Transfer");
    case 3:
        return QStringLiteral("DVDCopy");
    default:
        return QStringLiteral("Converter");
    }
}

// The codes 4, 6 and 8 stand for the same words as in loadSourceLabel; 5 reaches DvdFloder through
// the default.
QString KPXGaCollectManager::dvdTypeLabel(int type)
{
    switch (type) {
    case 4:
        return QStringLiteral("DvdDisc");
    case 6:
        return QStringLiteral("IFO");
    case 8:
        return QStringLiteral("ISO");
    default:
        return QStringLiteral("DvdFloder");
    }
}

// Codes are single bits, so a new tool takes the next power of two. 0 and combined bits give no
// action.
std::optional<QString> KPXGaCollectManager::toolBoxAction(int tool)
{
    switch (tool) {
    case 1:
        return QStringLiteral("Toolbox_FixVideoMetadata");
    case 2:
        return QStringLiteral("Toolbox_VR Converter");
    case 4:
        return QStringLiteral("Toolbox_GIF Maker");
    case 8:
        return QStringLiteral("Toolbox_CasttoTV");
    case 16:
        return QStringLiteral("Toolbox_DVD Copy");
    case 32:
        return QStringLiteral("Toolbox_ScreenRecorder");
    default:
        return std::nullopt;
    }
}

QString KPXGaCollectManager::listCategory(bool isEditList)
{
    return isEditList ? QStringLiteral("Edit") : QStringLiteral("Convert");
}

// The names carry seconds and the limits milliseconds: 4999 gives TimeSecondLess5, 5000 gives
// TimeSecondLess5_10, and 240000 or more gives TimeSecondGreater240.
QString KPXGaCollectManager::recordTimeLabel(qint64 milliseconds)
{
    static const std::pair<qint64, const char *> below[]
        = {{5000, "TimeSecondLess5"},         {10000, "TimeSecondLess5_10"},    {20000, "TimeSecondLess10_20"},
           {30000, "TimeSecondLess20_30"},    {60000, "TimeSecondLess30_60"},   {120000, "TimeSecondLess60_120"},
           {180000, "TimeSecondLess120_180"}, {240000, "TimeSecondLess180_240"}};
    return bucket(milliseconds, below, "TimeSecondGreater240");
}

// K is 1000 bits per second here, not 1024: 128000 is no longer below its limit and gives
// audioInter_less128_192K.
QString KPXGaCollectManager::audioBitrateLabel(qint64 bitsPerSecond)
{
    static const std::pair<qint64, const char *> below[] = {{64000, "audiobitrate_less64K"},
                                                            {96000, "audioInter_less64_96K"},
                                                            {128000, "audioInter_less96_128K"},
                                                            {192000, "audioInter_less128_192K"},
                                                            {256000, "audioInter_less192_256K"}};
    return bucket(bitsPerSecond, below, "audioInter_greater256K");
}

// KK stands for a million: 2999999 gives videobitrate_less3KK and 3000000 the next class.
QString KPXGaCollectManager::videoBitrateLabel(qint64 bitsPerSecond)
{
    static const std::pair<qint64, const char *> below[] = {{3000000, "videobitrate_less3KK"},
                                                            {5000000, "videobitrate_less3_5KK"},
                                                            {8000000, "videobitrate_less5_8KK"},
                                                            {12000000, "videobitrate_less8_12KK"},
                                                            {20000000, "videobitrate_less12_20KK"}};
    return bucket(bitsPerSecond, below, "videobitrate_greater20KK");
}

// Integer division picks the class: 25 has 2 tens and gives 21~30, 87 has 8 and gives 81~90. More
// than 10 tens have no class.
std::optional<QString> KPXGaCollectManager::compressPercentLabel(int percent)
{
    const int tens = percent / 10;
    if (tens > 10)
        return std::nullopt;
    // The first class is twice as wide as the others, and takes negative percentages as well.
    if (tens < 2)
        return QStringLiteral("0~20");
    return QStringLiteral("%1~%2").arg(tens * 10 + 1).arg(tens * 10 + 10);
}
