#pragma once

#include "PipeFeeder.h"
#include "SubtitleCutInput.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

// Feeds one subtitle track of a trimmed source (see SubtitleCutInput) to the worker. On its thread it
// reads the track's packets and keeps what lies inside the sections (a cue that crosses a cut keeps
// its part inside), on the output's time line. A text track is decoded to text and written as WebVTT
// (styling is not carried over, line breaks are); a picture track's packets are copied as they are
// into a Matroska stream, each showing until its own end or the track's next packet; a styled track
// kept as it is (see SubtitleCutInput::styled) has its packets copied so too, each to its own end.
class SubtitleCutFeeder : public PipeFeeder
{
public:
    struct Cue
    {
        double start = 0; // seconds
        double end = 0;
        QString text;
    };

    // Null when no pipe could be made (error says why); the source is only opened by the thread.
    static std::unique_ptr<SubtitleCutFeeder> create(const SubtitleCutInput &input, QString *error = nullptr);
    ~SubtitleCutFeeder() override;

    // The cues of a track on the file's time line cut to the sections and moved to the output's
    // time line, in output order.
    static QList<Cue> cut(const QList<Cue> &cues, const QList<SubtitleCutInput::Section> &sections);
    // A WebVTT document of the cues.
    static QByteArray webVtt(const QList<Cue> &cues);
    // What a feeder of the input writes: the track cut to the sections, as WebVTT or Matroska (see
    // above); the error otherwise. Blocking (the source is read to its end); `stop` ends the reading early.
    static QString cutDocument(const SubtitleCutInput &input, std::shared_ptr<const std::atomic<bool>> stop,
                               QByteArray *document);

protected:
    void feed() override;

private:
    explicit SubtitleCutFeeder(const SubtitleCutInput &input);

    const SubtitleCutInput m_input;
};
