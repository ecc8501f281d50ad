#pragma once

#include "AppPaths.h"
#include "FakeMediaLoader.h"
#include "MediaImportFrontEnd.h"
#include "MediaInfo.h"
#include "MediaLoaderPresenter.h"
#include "UserDefaults.h"
#include "ZQMediaFileInfo.h"
#include "ZQProgramInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

// What the import tests share: an owner and a presenter that record what the front end tells them, a
// scratch tree of sources, and a wait on the event loop.
namespace ImportLoaderSupport {

struct Ended
{
    IM_MediaItemList items;
    QStringList cancelled;
};

class RecordingOwner : public MediaImportFrontEndDelegate
{
public:
    QList<QStringList> starts;
    QList<Ended> ends;

    void mediaLoaderDidStartLoad(MediaImportFrontEnd &, const QStringList &files) override { starts << files; }
    void importFileDidEnd(MediaImportFrontEnd *, const IM_MediaItemList &items, const QStringList &cancelled) override
    {
        ends << Ended {items, cancelled};
    }
};

class RecordingPresenter : public MediaLoaderPresenter
{
public:
    QList<OpenPanel> panels;
    QStringList panelAnswer; // what every panel answers (empty: cancelled)
    QList<Message> messages;
    QStringList events; // "load:<text>", "start:<text>", "file:<import>|<media>", "repair:<text>", "end"
    QList<double> progress;
    QStringList dvdChoices;
    // Told of every event as it is recorded (a test presses Cancel at a chosen moment).
    std::function<void(const QString &event)> onEvent;

    void runOpenPanel(const OpenPanel &panel, std::function<void(const QStringList &)> done) override
    {
        panels << panel;
        done(panelAnswer);
    }
    void beginLoadSheet(const QString &text) override { record(QStringLiteral("load:") + text); }
    void showStartText(const QString &text) override { record(QStringLiteral("start:") + text); }
    void showFileProgress(const QString &importText, const QString &mediaText) override
    {
        record(QStringLiteral("file:") + importText + QLatin1Char('|') + mediaText);
    }
    void beginRepairSheet(const QString &text) override { record(QStringLiteral("repair:") + text); }
    void setProgressValue(double percent) override { progress << percent; }
    void endSheet() override { record(QStringLiteral("end")); }
    void showMessage(const Message &message) override { messages << message; }
    void runDVDChoice(const QString &path, std::function<void()> done) override
    {
        dvdChoices << path;
        done();
    }
    void pressCancel() const { cancelClicked(); }

private:
    void record(const QString &event)
    {
        events << event;
        if (onEvent)
            onEvent(event);
    }
};

// Runs the event loop until done() holds or the time is up.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Lets queued work run for a while (for checking that nothing more happens).
inline void settle(int ms = 100)
{
    waitFor([] { return false; }, ms);
}

// A scratch folder with the settings of the test.
class SourceTree
{
public:
    SourceTree()
    {
        UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
        EXPECT_TRUE(m_dir.isValid());
    }
    ~SourceTree() { UserDefaults::installStandardForTesting(nullptr); }

    QString path(const QString &relative) const { return QDir::cleanPath(m_dir.filePath(relative)); }
    QString touch(const QString &relative, const QByteArray &content = "x") const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        file.write(content);
        return full;
    }
    QString folder(const QString &relative) const
    {
        const QString full = path(relative);
        QDir().mkpath(full);
        return full;
    }
    // A DVD folder "<name>/VIDEO_TS" with one title set of two VOB pieces.
    QString dvdFolder(const QString &name) const
    {
        for (const char *file : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO", "VTS_01_0.BUP",
                                 "VTS_01_1.VOB", "VTS_01_2.VOB"})
            touch(name + QStringLiteral("/VIDEO_TS/") + QString::fromLatin1(file));
        folder(name + QStringLiteral("/AUDIO_TS"));
        return path(name);
    }

private:
    QTemporaryDir m_dir;
};

// An unprobed item of a length, with or without video, of a media type (0 file, 1 DVD title).
inline IM_MediaItemPtr itemOf(const QString &path, double length, bool video = true, int mediaType = 0)
{
    MediaInfo info;
    info.setSourcePath(path);
    info.mediaLength = length;
    info.videoIndicator = video ? 1 : 0;
    return IM_MediaItem::create(info, mediaType);
}

// An item whose one video stream is in the codec of that short name.
inline IM_MediaItemPtr itemWithVideoCodec(const QString &path, double length, const QString &codec)
{
    auto file = std::make_shared<ZQMediaFileInfo>();
    file->mediaFileName = path;
    ZQProgramInfo program;
    program.mediaLength = length;
    ZQStreamInfo video;
    video.kind = ZQStreamInfo::Kind::Video;
    video.ID = 1;
    video.codecName = codec;
    program.videoStreamInfos << video;
    file->programInfos << program;
    IM_MediaItemPtr item = IM_MediaItem::create(program, file);
    item->setMediaPath(path);
    item->mediaInfo().currentVideoStreamId = 1;
    return item;
}

} // namespace ImportLoaderSupport
