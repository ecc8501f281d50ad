#pragma once

#include "ZQUltraPlayer.h"
#include "ZQUltraPlayerDelegate.h"

#include <QList>
#include <QPair>
#include <QStringList>

// An engine player without playback, for the player window's tests. Calls change the state at once
// and are recorded by name; the open handler runs when the test calls finishOpen(); the test sends
// the reports it wants through delegate().
class FakeUltraPlayer : public ZQUltraPlayer
{
public:
    // What the fake answers.
    double fakeDuration = 10;
    bool fakeSeekable = true;
    bool fakeVideo = true;
    QStringList fakeInnerSubtitles;

    // What was asked.
    QStringList calls;
    QString openedPath;
    int openedProgramID = -1;
    int openedSourceType = 0;
    QList<double> seeks;
    QList<QPair<int, QString>> subtitleChoices;
    QList<int> audioChoices;
    QStringList captures;
    int volume = -1;
    double subtitleMargin = 0;
    // Where every open is noted too (outlives the engine; null: nowhere).
    QStringList *openLog = nullptr;

    // Runs the handler of the last open (as the real engine does once the file is open).
    void finishOpen()
    {
        m_status = StatusOpened;
        if (OpenHandler handler = std::exchange(m_handler, {}))
            handler();
    }

    void open(const QString &path, int programID, int, int sourceType, OpenHandler handler) override
    {
        calls << QStringLiteral("open");
        openedPath = path;
        openedProgramID = programID;
        openedSourceType = sourceType;
        if (openLog)
            openLog->append(path);
        m_handler = std::move(handler);
        m_status = StatusOpening;
    }
    void setAudioStreamID(int track) override { audioChoices << track; }
    void setSubtitleStream(int track, const QString &file) override { subtitleChoices.append({track, file}); }
    void setVolume(int value) override { volume = value; }
    void setSubtitleBottomMargin(double fraction) override { subtitleMargin = fraction; }
    void play() override
    {
        calls << QStringLiteral("play");
        m_status = StatusPlaying;
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        if (m_status == StatusPlaying)
            m_status = StatusPaused;
    }
    void resume() override
    {
        calls << QStringLiteral("resume");
        if (m_status == StatusPaused)
            m_status = StatusPlaying;
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        m_status = StatusStopped;
    }
    void close() override
    {
        calls << QStringLiteral("close");
        m_handler = {};
        m_status = StatusClosed;
    }
    void seek(double seconds) override { seeks << seconds; }
    int playStatus() const override { return m_status; }
    bool seekabled() const override { return fakeSeekable; }
    double duration() const override { return fakeDuration; }
    double position() const override { return seeks.isEmpty() ? 0 : seeks.last(); }
    bool videoEnabled() const override { return fakeVideo; }
    QStringList innerSubtitles() const override { return fakeInnerSubtitles; }
    bool captureImage2File(const QString &path) override
    {
        captures << path;
        return fakeVideo;
    }
    void setVRShowMode(int mode) override { vrMode = mode; }
    void setVRRotateAngle(float, float y, float z) override { rotations.append({y, z}); }
    float getVRShowScale() const override { return scale; }
    void setVRShowScale(float value) override { scale = value; }

    int vrMode = 0;
    float scale = 1;
    QList<QPair<float, float>> rotations;

    // Test control of the state.
    void setStatus(int status) { m_status = status; }

private:
    int m_status = StatusIdle;
    OpenHandler m_handler;
};
