#pragma once

#include "IM_ConvertTask.h"
#include "IM_ConvertTaskDelegate.h"
#include "IM_MediaItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The video compressor without its window: the item to compress (its output format, free output
// name and the parameters fitted to the compression settings), the output folder, and the sized
// conversion (TargetSizeConvertTask) with the window state it leads to.
//
// Window states follow the task: 2 preparing → Prepare, 3 → Convert, 5 → Normal, 6 → Failed,
// 7 → Success. Main thread.
class VCompressToolModel : public QObject, public IM_ConvertTaskDelegate
{
    Q_OBJECT
public:
    enum class WindowState { Normal, Prepare, Convert, Success, Failed };
    // Results of startCompress.
    enum class StartResult { Started, NoItem, NotWritable, NoTask };

    static inline const QString kOutputPathKey = QStringLiteral("kVideoCompressOutputPathKey");
    static constexpr int kDefaultFormatId = 47;

    explicit VCompressToolModel(QObject *parent = nullptr);
    ~VCompressToolModel() override;

    // The remembered output folder, else "<videos>/Pelliqo Vantiqa/Compressed".
    static QString compressOutputPath();
    static void setDefCompressOutputPath(const QString &folder);

    // Takes the first loaded item: ":" and "/" in its title become "-", its format becomes the
    // default MP4. False (nothing changes) without an item.
    bool importFileDidEnd(const IM_MediaItemList &items);
    IM_MediaItemPtr mediaItem() const { return m_item; }
    void setMediaItem(IM_MediaItemPtr item);
    // Gives the item another output format (nothing for an id below 1 or the item's own).
    bool formatDidChange(int formatId);
    bool isSmartConvert() const { return m_smartConvert; }

    // The source facts the window shows: format, "W*H", size and length texts.
    QString sourceFormat() const;

    // Gives the item a title whose "<folder>/<title>.<ext>" does not exist yet: "clip", then
    // "clip(1)", "clip(2)"... A title that ends in "(n)" is counted on from its base.
    static void autoRenameMediaItem(IM_MediaItem &item, const QString &folder);
    // Fits the item's parameters to the settings: their bit rate (1,500,000 bit/s without one) and
    // resolution; nothing is copied and the video is encoded at a rate, not a fixed quality.
    static void adjustMediaItem(IM_MediaItem &item, const QVariantMap &compressionInfo);
    // YES for the web formats whose files should play while they download.
    static bool currentFormatIsHttpMP4(int formatId);

    // Starts compressing into folder (created when missing) at the settings, aiming at targetBytes.
    StartResult startCompress(const QString &folder, const QVariantMap &compressionInfo, qint64 targetBytes);
    void pause();
    void resume();
    void cancel();

    IM_ConvertTaskPtr task() const { return m_task; }
    WindowState windowState() const { return m_state; }
    QString outputFile() const { return m_task ? m_task->outputFile() : QString(); }
    // OK and Retry: back to Normal with the same item and settings.
    void clickBtnDone();

Q_SIGNALS:
    void windowStateChanged(VCompressToolModel::WindowState state);
    void progressChanged(int percent);

protected:
    void mediaConvertStartTask(IM_ConvertTask &task) override;
    void mediaConvertProgressTask(IM_ConvertTask &task) override;
    void mediaConvertEndTask(IM_ConvertTask &task) override;

private:
    void flushTask();
    void setWindowState(WindowState state);
    // Lets the current task go: one still working is cancelled without waiting and kept until it ends.
    void retireTask();
    void dropEndedRetired();

    IM_MediaItemPtr m_item;
    IM_ConvertTaskPtr m_task;
    QList<IM_ConvertTaskPtr> m_retiring;
    bool m_smartConvert = false;
    WindowState m_state = WindowState::Normal;
};
