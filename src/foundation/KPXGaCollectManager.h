#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// The analytics event catalogue: one operation per kind of fact (a load, a conversion, an edit, a
// recording, a transfer, a device, an error), each turning the fact into events of four texts and
// handing them, as one batch, to the sink the shell installs at start (the analytics client of the
// older property). Without a sink nothing is reported, so the libraries that report facts need no
// link to the shell and their tests see nothing unless they install a sink of their own.
//
// Nothing here reads anything that identifies the machine, the user or a device: a device is told
// apart by deviceKey(), a one-way key built with the installation's random client id.
//
// Any thread. collectDeviceInfo() reads and writes a small file: call it off the main thread.
class KPXGaCollectManager
{
public:
    KPXGaCollectManager() = delete;

    struct Event
    {
        QString category;
        QString action;
        QString label; // empty: none
        QString value; // empty: none
        friend bool operator==(const Event &, const Event &) = default;
    };

    // Where the events go.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // Queued behind earlier events.
        virtual void sendEvents(const QList<Event> &events) = 0;
        // Posted at once, past the pending events.
        virtual void postAtOnce(const QList<Event> &events) = 0;
        // The machine's facts that follow the start event (nothing after the first run).
        virtual QList<Event> getSystemParam() = 0;
        // The installation's random client id.
        virtual QString clientId() = 0;
    };
    // Replaces the sink (null: report nothing). The shell installs the real one at start; tests a
    // recording one.
    static void installSink(std::shared_ptr<Sink> sink);

    // What one conversion is about. A stream that is absent (or disabled in the output) is empty.
    struct AudioFacts
    {
        int channels = 0;
        int sampleRate = 0;
        qint64 bitRate = 0; // bits per second; 0 unknown (a source's is then not reported)
    };
    struct VideoFacts
    {
        QSize resolution;
        QString encoder; // the codec's FourCC (output only)
        qint64 bitRate = 0; // bits per second (output only)
    };
    struct ConvertFacts
    {
        QString sourceFormat;
        std::optional<VideoFacts> sourceVideo;
        std::optional<AudioFacts> sourceAudio;
        QString targetFormat;
        std::optional<VideoFacts> targetVideo;
        std::optional<AudioFacts> targetAudio;
    };
    // What a connected device tells about itself (platform: 1 Android, 2 iOS).
    struct DeviceFacts
    {
        QString serialNumber;
        QString productType; // empty when the device does not say
        QString brand;
        QString osVersion;
        int platform = 0;
    };

    // --- forwarding -----------------------------------------------------------------------------
    static void sendAnalyticsWithEvents(const QList<Event> &events);
    static void sendCollect(const QString &category, const QString &action, const QString &label = {},
                            const QString &value = {});

    // --- application ----------------------------------------------------------------------------
    // "StartTL"/"Open", then the machine's facts; posted at once.
    static void collectAppStart();
    static void collectAppClose();
    static void collectErrorMsg(const QString &domain, qint64 code, const QString &tag);
    static void collectException(const QString &reason, const QString &tag);
    static void collectMigrationResult(const QString &result);
    static void collectToolBoxAction(int tool);

    // --- loading --------------------------------------------------------------------------------
    // The module (1 Burn, 2 Transfer, 3 DVDCopy, else Converter), then the source.
    static void collectLoadFrom(int from, int model);
    static void collectLoadDVDType(int type);
    static void collectLoadStart(int count);
    static void collectLoadSuccess(int count);
    static void collectLoadCancel(int count);
    static void collectLoadSuccessFailed(int succeeded, int failed);
    // A "Load_Info" event whose value is the count when it is 2 or more.
    static Event getDicWithLoadState(int count, const QString &action, const QString &label);

    // --- downloads and transfers ----------------------------------------------------------------
    static void commIncreaseDataCollectDownload(const QString &action, const QString &label);
    static void autoCreatedIncreaseDataCollectDownload(const QString &action, const QString &label);
    static void commIncreaseDataCollectSniffingDidFailed(const QString &action, const QString &label);
    static void collectTranferAction(const QString &action, const QString &label);
    static void collectTransferState(const QString &label);
    static void collectTransferFailedReason(const QString &label);
    static void collectTransferSourceFormat(const QString &label);
    // A failed connection is held until the device connects (then only the success is reported) or
    // fails again (then the held failure is).
    static void collectTranferConnectState(const QString &serialNumber, const QString &label);
    // The type, brand and system version of a device not reported before on this installation.
    static void collectDeviceInfo(const DeviceFacts &device);

    // --- conversion and editing (list flag: true for the edit list) -----------------------------
    static void collectConvertAll(int count, bool isEditList);
    static void collectConvertSingle(bool isEditList);
    static void collectConvertCancel(bool isEditList);
    static void collectConvertPause(bool isEditList);
    static void collectConvertResume(bool isEditList);
    static void collectConvertRemove(bool isEditList);
    static void collectConvertTrim(bool isEditList);
    static void collectConvertCrop(bool isEditList);
    static void collectConvertEffect(bool isEditList);
    static void collectCropClicked(bool isEditList);
    static void collectConvertStart(bool isEditList);
    // Scene: 1 edit, 2 compression page, 3 compression tool, else conversion.
    static void collectConvertState(int state, int scene);
    // The plain state, then the state under the output's container (MP4, MKV, AVI, MP3 only).
    static void collectConvertStateDesMediaExtension(int state, const QString &extension, int scene);
    static void collectConvertSrcFileTime(const QString &label, bool isEditList);
    static void collectConvertDesFileTime(const QString &label, bool isEditList);
    static void collectConvertLossless(bool isEditList);
    static void collectConvertSubtilte(bool isEditList);
    static void collectConvertAudio(bool isEditList);
    static void collectConvertWatermark(bool isEditList);
    static void collectTrimClicked(bool isEditList);
    static void collectTrimSaved(bool isEditList);
    static void collectTrimDelete(bool isEditList);
    static void collectEffectClicked(bool isEditList);
    static void collectEffectSaved(bool isEditList);
    static void collectConvertMergeAll(bool on, bool isEditList);
    static void collectTrimMerge(bool on, bool isEditList);
    static void collectEffectEnhanceVideo(bool on, bool isEditList);
    static void collectConvertClickMergeAll(bool open, bool isEditList);
    static void collectTrimFileFormat(const QString &format, bool isEditList);
    static void collectTrimFileDuration(double duration, bool isEditList);
    static void collectTrimSegmentNum(int count, bool isEditList);
    static void collectEffectFilterType(const QString &type, bool isEditList);
    // The source's and the output's streams of one item, as one batch.
    static void collectConvertInfo(const ConvertFacts &facts, int scene);

    // --- recording and compression --------------------------------------------------------------
    static void collectRecordStart();
    static void collectRecordAudioCardFailedReason(const QString &reason);
    static void collectRecordState(bool succeeded);
    static void collectRecordAudioCardState(bool succeeded);
    static void collectRecordTime(qint64 milliseconds);
    // Compression events are reported for scenes 2 and 3 only.
    static void collectVCompressQuality(const QString &quality, int scene);
    static void collectVCompressPreviewUsedInScene(int scene);
    static void collectVCompressPercent(int percent, int scene);

    // --- the words ------------------------------------------------------------------------------
    // 1 "Success", 2 "Failed", 3 "Cancel", anything else "Start" (conversions and loads alike).
    static QString getLabelFromState(int state);
    // 1 "Floder", 2 "MobileDevice", 3 "Camcorder", 4 "DvdDisc", 5 "DvdFloder", 6 "IFO",
    // 7 "MediaBrowers", 8 "ISO", anything else "Files".
    static QString loadSourceLabel(int from);
    // 1 "Burn", 2 "Transfer", 3 "DVDCopy", anything else "Converter".
    static QString loadModuleLabel(int module);
    // 4 "DvdDisc", 6 "IFO", 8 "ISO", anything else "DvdFloder".
    static QString dvdTypeLabel(int type);
    // One tool bit to its action; empty for anything but a single known bit.
    static std::optional<QString> toolBoxAction(int tool);
    // "Edit" for an edit list, else "Convert".
    static QString listCategory(bool isEditList);
    // 1 "Edit", 2 "VCompressMain", 3 "VCompressTB", anything else "Convert".
    static QString sceneCategory(int scene);
    // Recording length classes (milliseconds), audio and video bit-rate classes (bits per second).
    static QString recordTimeLabel(qint64 milliseconds);
    static QString audioBitrateLabel(qint64 bitsPerSecond);
    static QString videoBitrateLabel(qint64 bitsPerSecond);
    // "0~20", "21~30" ... "101~110" by tens of percent; empty above 110 %.
    static std::optional<QString> compressPercentLabel(int percent);

    // A device's serial number as this installation keeps it: a one-way hash with the client id, the
    // same for any case of the serial; empty without a serial.
    static QString deviceKey(const QString &serialNumber, const QString &clientId);
    // "Device.plist" in the support folder: the keys of the devices already reported.
    static QString deviceListPath();
};
