#pragma once

#include "IM_ConvertTask.h"
#include "IM_ConvertTaskDelegate.h"

#include <QObject>
#include <QString>

#include <functional>

// The VR converter without its window: the output folder and name it proposes, the checks before a
// conversion, the conversion task itself (the headset's catalogue format, the source's VR mode) and
// its status. The source is read (probed) on a worker thread: a file on a slow disc or share must not
// hold up the window. The task writes the spherical video metadata of the mode into the output.
//
// Status: 0 idle, 2 waiting (source being read, then task started), 3 converting, 4 paused,
// 5 cancelled, 6 failed, 7 succeeded. Main thread.
class VRConvertionModel : public QObject, public IM_ConvertTaskDelegate
{
    Q_OBJECT
public:
    static inline const QString kOutputPathKey = QStringLiteral("VROutputPathKey");

    // Codes of convertWithMode.
    enum Code {
        Started = 0,
        EngineRefused = 1,
        InvalidInput = 2,
        InputMissing = 3,
        InvalidOutput = 4,
        NoFormat = 5,
        SamePath = 6,
        NotWritable = 7,
        // Found once the source is read (convertRefused): not a media file, or one without a picture.
        NotReadable = 8,
        NoPicture = 9,
    };

    explicit VRConvertionModel(QObject *parent = nullptr);
    ~VRConvertionModel() override;

    // "clip_VR" and "clip_VR12" lose their suffix; any other name is kept.
    static QString stringByDeleteVRSuffix(const QString &base);
    // The first free "<dir>/<base>_VR.mp4", "<dir>/<base>_VR1.mp4"...; empty without a name or folder.
    static QString rename(const QString &dir, const QString &inputPath);
    // The remembered output folder (its folder when it names a file), else the application's; created
    // when missing. Empty when it cannot be created.
    static QString userDefaultOutputDir();
    static QString appDefaultOutputPath();
    // The user's text for a code.
    static QString errMsg(int code);

    // Checks the paths and starts converting input (a VR mode 0 to 5) for the headset format id
    // (0 to 2) into output. Returns a Code; nothing starts unless it is Started. Started means the
    // source is being read (status 2): a source that is no video then ends in status 6 with
    // convertRefused(NotReadable or NoPicture), one the engine takes no task for with
    // convertRefused(EngineRefused).
    int convertWithMode(int mode, int formatId, const QString &input, const QString &output);

    // Reads a source into a media item; runs on a worker thread. The default probes the file, giving
    // up after 10 s.
    using Prober = std::function<IM_MediaItemPtr(const QString &path)>;
    static IM_MediaItemPtr probeSource(const QString &path);
    void setProber(Prober prober) { m_prober = std::move(prober); }
    // Whether the source of a started conversion is still being read.
    bool isProbing() const { return m_probing; }

    int statu() const { return m_statu; }
    int progressPercent() const { return m_task ? m_task->progressPercent() : 0; }
    QString targetPath() const { return m_targetPath; }
    IM_ConvertTaskPtr task() const { return m_task; }
    // Why the last conversion failed.
    QString failureReason() const { return m_failure; }
    // What a finished conversion could not do as asked (its cancel came after the output had taken its
    // name, say); empty when it did all of it.
    QString resultNote() const { return m_note; }

    // Stops the conversion (waiting until it has) and lets its task go: status 5. For the window's end.
    void stop();
    // The person's Cancel: as stop, except that a conversion whose output has taken its name already
    // (a file it replaced is gone, maybe while the question was asked) cannot be undone: it stays
    // finished (status 7), its note says the cancel came too late, and the log says so. One that
    // failed meanwhile stays failed.
    void cancel();
    void pause();
    void resume();

    // Where a finished output is revealed; the file manager by default.
    void setRevealHook(std::function<void(const QString &path)> reveal) { m_reveal = std::move(reveal); }

Q_SIGNALS:
    void statusChanged(int statu);
    void progressChanged(int percent);
    // A started conversion that could not begin after all (its source could not be read).
    void convertRefused(int code);

protected:
    void mediaConvertStartTask(IM_ConvertTask &task) override;
    void mediaConvertProgressTask(IM_ConvertTask &task) override;
    void mediaConvertEndTask(IM_ConvertTask &task) override;

private:
    void setStatu(int statu);
    void startTask(const IM_MediaItemPtr &item, int mode, int formatId, const QString &output);
    // reveal: show the file in the file manager (not when the person asked to cancel).
    void onConvertFinished(bool reveal);

    IM_ConvertTaskPtr m_task;
    int m_statu = 0;
    // Counts the conversions asked for: a source read for an earlier one is dropped.
    quint64 m_request = 0;
    bool m_probing = false;
    Prober m_prober;
    QString m_targetPath;
    QString m_failure;
    QString m_note;
    bool m_replacing = false; // a file was at the output's name when the conversion was asked for
    std::function<void(const QString &)> m_reveal;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
