#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The video tab's span and frames without widgets: the limits of the start and duration sliders for
// a video, the span it extracts (kept inside the video), the size estimate, and the extraction of
// the span's frames as JPEG files, four a second, through gifmill's frame grabber.
class VideoMakerModel
{
public:
    static constexpr double kStep = 0.25;
    static constexpr int kMaxFrameWidth = 500;

    // Opens a video; false when it cannot be read (the tab shows "Loading video error.").
    bool loadMovieWithPath(const QString &path);
    bool hasAddMovie() const { return m_duration > 0; }
    QString path() const { return m_path; }
    // The file name without its extension.
    QString videoName() const { return m_name; }
    double duration() const { return m_duration; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Slider limits after loading: start 0 to the length; duration 0.5 to min(length, 10), first at
    // min(length, 6).
    double durationMaximum() const;
    double durationInitial() const;

    // The four fields of the start time (hours, minutes, seconds, hundredths): the most each takes for
    // a video of this length, and whether the hours and minutes can be edited at all.
    struct TimeFieldLimits
    {
        int hoursMax = 0;
        bool hoursEditable = false;
        int minutesMax = 0;
        bool minutesEditable = false;
        int secondsMax = 0;
        int hundredthsMax = 99;
    };
    static TimeFieldLimits timeFieldLimits(double duration);
    // A time as the four fields show it: "HH", "MM", "SS" and the hundredths without padding.
    struct TimeFields
    {
        QString hours, minutes, seconds, hundredths;
    };
    static TimeFields timeFields(float seconds);
    // The time the four fields hold.
    static float secondsOf(int hours, int minutes, int seconds, int hundredths);
    // The next picture time of the span's preview: a quarter second on, back to the start after its end.
    static double nextPreviewTime(double current, double start, double duration);

    // "%.2f MB" for a span: 50 KB a frame, four frames a second.
    static QString gifSizeText(double duration);

    // Times of the frames of a span: start, start + 0.25... up to its end, the end included, never
    // past the end of the video (length 0: unknown, not clamped).
    static QList<double> frameTimes(double start, double duration, double videoLength);
    // The frame size cap for a picture size: its own when at most 500 wide, else 500 wide.
    static void frameSizeCap(int width, int height, double *capWidth, double *capHeight);

    // Writes the span's frames as "<folder>/<name>NN.jpg" and returns the written paths in order.
    // Blocks: run off the main thread.
    static QStringList getGifArray(const QString &videoPath, double start, double duration, const QString &folder);

private:
    QString m_path;
    QString m_name;
    double m_duration = 0;
    int m_width = 0;
    int m_height = 0;
};
