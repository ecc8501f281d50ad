#pragma once

#include <QColor>
#include <QWidget>

// The background strip of one track; the clip views lie on it.
class TrackView : public QWidget
{
    Q_OBJECT
public:
    TrackView(const QRect &frame, qint64 trackType, int trackIndex, QWidget *parent = nullptr);

    qint64 trackType() const { return m_trackType; }
    int trackIndex() const { return m_trackIndex; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_trackType;
    int m_trackIndex;
    QColor m_backgroundColor {51, 49, 49};
};
