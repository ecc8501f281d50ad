#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QFrame;
class QVBoxLayout;
class RowAudioTracks;

// The content of a conversion row's audio-track window: an "all tracks" box, a separator line and
// one check box per audio track. It shows a RowAudioTracks and reports clicks; it decides nothing.
class AudioTrackWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AudioTrackWindow(QWidget *parent = nullptr);

    // Shows the tracks (rebuilding the boxes when their number changed).
    void showTracks(const RowAudioTracks &tracks);

    QCheckBox *allTracksBox() const { return m_all; }
    int trackBoxCount() const { return int(m_boxes.size()); }
    QCheckBox *trackBox(int index) const { return m_boxes.value(index); }

Q_SIGNALS:
    // tag 0: the all-tracks box, i + 1: track i; state: the state the user asked for
    // (RowAudioTracks::On or Off).
    void trackClicked(int tag, int state);

private:
    QCheckBox *m_all = nullptr;
    QFrame *m_line = nullptr;
    QVBoxLayout *m_trackLayout = nullptr;
    QList<QCheckBox *> m_boxes;
    int m_allState = 0;
};
