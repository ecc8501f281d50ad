#pragma once

#include "IM_EffectPlayer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

// An effect player without playback, for the editor's logic and widget tests. The edit operations
// write the item's records as the real player does (they live in IM_EffectPlayer); transport calls
// change the state at once and are recorded; the test sends the reports it wants with the emit*
// helpers (delivered on the event loop like the real ones).
class FakeEffectPlayer : public IM_EffectPlayer
{
public:
    explicit FakeEffectPlayer(const QSize &outputViewSize = QSize(320, 180),
                              const QSize &sourceViewSize = QSize(320, 180))
        : IM_EffectPlayer(outputViewSize, sourceViewSize)
    {
    }

    // What the fake answers.
    bool acceptAudioFiles = true;
    bool snapshotsSucceed = true;

    // What was asked.
    QStringList calls; // transport and audio calls by name, in order
    QList<double> virtualSeeks;
    QList<double> realSeeks;
    // Of the seeks above, those asked on time (not while a drag's seeks may land on key frames).
    QList<double> exactSeeks;
    int colourEdits = 0;
    int pictureEdits = 0;
    int volumeEdits = 0;
    QString audioFile;
    QStringList snapshots;
    bool repeat = false;
    bool silent = false;
    bool decodeVideo = true;
    bool decodeAudio = true;
    bool seeking = false;
    double position = 0; // virtual time

    void emitStartPlay() { reportStartPlay(); }
    void emitProgress() { reportProgress(); }
    void emitStop() { reportStop(); }
    void emitLoad(const QString &error = {}) { reportLoad(error); }

    void setRepeatPlayMode(bool on) override { repeat = on; }
    void setSilentMode(bool on) override { silent = on; }
    void setMediaItem(IM_MediaItemPtr item) override
    {
        calls.append(QStringLiteral("setMediaItem"));
        setItemMember(std::move(item));
        m_state = Stopped;
        position = 0;
    }
    void setDecodeVideo(bool video, bool audio) override
    {
        decodeVideo = video;
        decodeAudio = audio;
    }
    void setTrimsPlayMode(bool trims) override { setTrimsPlayModeMember(trims); }
    void updateTrimsInfo() override { calls.append(QStringLiteral("updateTrimsInfo")); }

    void play() override { transport(QStringLiteral("play"), Playing); }
    void pause() override
    {
        if (m_state == Playing)
            transport(QStringLiteral("pause"), Paused);
        else
            calls.append(QStringLiteral("pause"));
    }
    void resume() override
    {
        if (m_state == Paused)
            transport(QStringLiteral("resume"), Playing);
        else
            calls.append(QStringLiteral("resume"));
    }
    void stop() override { transport(QStringLiteral("stop"), Stopped); }
    bool isPlay() const override { return m_state == Playing; }
    bool isStop() const override { return m_state == Stopped; }
    bool isPause() const override { return m_state == Paused; }
    void forward() override { transport(QStringLiteral("forward"), Paused); }
    void backwark() override { transport(QStringLiteral("backwark"), Paused); }
    void setSeeking(bool on) override { seeking = on; }
    void seekVirtualPlayTime(double seconds) override
    {
        virtualSeeks.append(seconds);
        if (!seeking)
            exactSeeks.append(seconds);
        position = std::clamp(seconds, 0.0, virtualLength());
    }
    void seekRealPlayTime(double seconds) override
    {
        realSeeks.append(seconds);
        if (!seeking)
            exactSeeks.append(seconds);
        position = std::clamp(seconds, 0.0, length());
    }
    double virtualProgressTime() const override { return position; }
    double realProgressTime() const override { return position; }
    double virtualLength() const override { return mediaItem() ? mediaItem()->trimLength() : 0; }
    double length() const override { return mediaItem() ? mediaItem()->length() : 0; }

    bool changedAudioFile(const QString &path) override
    {
        calls.append(QStringLiteral("changedAudioFile"));
        if (!acceptAudioFiles || !mediaItem())
            return false;
        audioFile = path;
        return true;
    }
    void clearAudioFile() override
    {
        calls.append(QStringLiteral("clearAudioFile"));
        audioFile.clear();
    }
    bool snapToFile(const QString &path, int format) override
    {
        snapshots.append(path);
        return snapshotsSucceed && format == 1 && mediaItem();
    }

protected:
    void applyEdit(Edit edit) override
    {
        switch (edit) {
        case Edit::Colour:
            ++colourEdits;
            break;
        case Edit::Picture:
            ++pictureEdits;
            break;
        case Edit::Volume:
            ++volumeEdits;
            break;
        }
    }

private:
    enum State { Stopped, Playing, Paused };
    void transport(const QString &name, State state)
    {
        calls.append(name);
        m_state = state;
    }
    State m_state = Stopped;
};
