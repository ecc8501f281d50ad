#pragma once

#include "VideoMakerModel.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QIntValidator;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;

// The "Video to GIF" tab: one video, its span (start and duration sliders, the start also as four
// time fields, the duration as text), the GIF size estimate, and a preview that steps through the
// span four times a second, as the GIF will play. The video is opened and its pictures are decoded on
// worker threads; the main thread only shows them.
class VideoMakerViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit VideoMakerViewCtrl(QWidget *parent = nullptr);
    ~VideoMakerViewCtrl() override;

    // Opens the video on a worker thread; movieLoaded reports the result.
    void loadMovieWithPath(const QString &path);
    bool isLoadingMovie() const { return m_loadingMovie; }
    bool hasAddMovie() const { return m_model.hasAddMovie(); }
    const VideoMakerModel &model() const { return m_model; }

    // The span the sliders hold, in seconds.
    double startTime() const;
    double durationTime() const;
    void setStartTime(double seconds);
    void setDurationTime(double seconds);

    // The preview: running while the tab is shown with a video.
    void startPreview();
    void stopPreview();
    bool isPreviewing() const;
    // One step of the preview (the timer's action).
    void previewGif();
    double currentPreviewTime() const { return m_currentTime; }
    // The picture on show and the time it was taken at (negative before the first).
    QImage previewPicture() const { return m_shown; }
    double previewPictureTime() const { return m_shownTime; }

    QSlider *startSlider() const { return m_startSlider; }
    QSlider *durationSlider() const { return m_durationSlider; }
    QLineEdit *durationField() const { return m_duration; }
    // Hours, minutes, seconds, hundredths.
    QLineEdit *timeField(int index) const { return m_timeFields[index]; }
    QLabel *tip() const { return m_tip; }
    QLabel *sizeLabel() const { return m_size; }

Q_SIGNALS:
    // A load ended: whether the video can be used.
    void movieLoaded(bool ok);

private:
    struct PictureSource;

    void movieDidLoad(const VideoMakerModel &model);
    void loadMovieError(const QString &message);
    void durationTimeChange();
    // The duration field, typed into: Enter or leaving the field applies it.
    void durationTyped();
    void startTimeChange();
    void sartFailedTimeChange();
    void setTimedForamt();
    void setTimeStringValue(float seconds);
    void seekToTime(double seconds);

    VideoMakerModel m_model;
    bool m_loadingMovie = false;
    int m_loadGeneration = 0;
    QLabel *m_tip = nullptr;
    QLabel *m_still = nullptr;
    QWidget *m_settings = nullptr;
    QSlider *m_startSlider = nullptr;
    QSlider *m_durationSlider = nullptr;
    QLineEdit *m_duration = nullptr;
    QLineEdit *m_timeFields[4] = {};
    QIntValidator *m_validators[4] = {};
    QLabel *m_size = nullptr;
    QTimer *m_timer = nullptr;
    double m_currentTime = 0;
    QImage m_shown;
    double m_shownTime = -1;
    // The newest picture asked for while one is being decoded (negative: none waiting).
    double m_wantedTime = -1;
    bool m_decoding = false;
    std::shared_ptr<PictureSource> m_source;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
