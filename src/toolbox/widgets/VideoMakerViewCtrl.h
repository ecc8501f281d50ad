#pragma once

#include "VideoMakerModel.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QSlider;

// The "Video to GIF" tab: one video, its span (start and duration sliders, the duration also as
// text), the GIF size estimate, and a still of the span's first picture.
class VideoMakerViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit VideoMakerViewCtrl(QWidget *parent = nullptr);
    ~VideoMakerViewCtrl() override;

    bool loadMovieWithPath(const QString &path);
    bool hasAddMovie() const { return m_model.hasAddMovie(); }
    const VideoMakerModel &model() const { return m_model; }

    // The span the sliders hold, in seconds.
    double startTime() const;
    double durationTime() const;
    void setStartTime(double seconds);
    void setDurationTime(double seconds);

    QSlider *startSlider() const { return m_startSlider; }
    QSlider *durationSlider() const { return m_durationSlider; }
    QLabel *tip() const { return m_tip; }
    QLabel *sizeLabel() const { return m_size; }

private:
    void loadMovieError(const QString &message);
    void durationTimeChange();
    void showStill();

    VideoMakerModel m_model;
    QLabel *m_tip = nullptr;
    QLabel *m_still = nullptr;
    QWidget *m_settings = nullptr;
    QSlider *m_startSlider = nullptr;
    QSlider *m_durationSlider = nullptr;
    QLineEdit *m_duration = nullptr;
    QLabel *m_startText = nullptr;
    QLabel *m_size = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
