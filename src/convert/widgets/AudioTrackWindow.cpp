/*
 * Mirrors a track model in check boxes and turns clicks into requests. A click emits a signal with
 * a tag and a wanted state, and the boxes take on the model's state when showTracks is next
 * called. The last all-tracks state shown is kept, because the next click on that box is judged by
 * it.
 */
#include "AudioTrackWindow.h"

#include "Localizer.h"
#include "RowAudioTracks.h"

#include <QCheckBox>
#include <QFrame>
#include <QVBoxLayout>

namespace {

Qt::CheckState checkStateOf(int state)
{
    switch (state) {
    case RowAudioTracks::On:
        return Qt::Checked;
    case RowAudioTracks::Mixed:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

} // namespace

AudioTrackWindow::AudioTrackWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("audioTrackWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    m_all = new QCheckBox(Localizer::string(QStringLiteral("All Tracks")), this);
    m_all->setTristate(true);
    layout->addWidget(m_all);
    m_line = new QFrame(this);
    m_line->setFrameShape(QFrame::HLine);
    layout->addWidget(m_line);
    m_trackLayout = new QVBoxLayout;
    m_trackLayout->setSpacing(12);
    layout->addLayout(m_trackLayout);
    // The box's own tri-state cycle is not used: a click asks for "all on" unless all are on.
    connect(m_all, &QCheckBox::clicked, this, [this] {
        // Qt has already advanced the box when clicked arrives, so the state last shown is put
        // back until the model answers. From Mixed, the request is On.
        m_all->setCheckState(checkStateOf(m_allState));
        Q_EMIT trackClicked(0, m_allState == RowAudioTracks::On ? RowAudioTracks::Off : RowAudioTracks::On);
    });
}

void AudioTrackWindow::showTracks(const RowAudioTracks &tracks)
{
    // With an unchanged count the boxes are reused, and only their titles and ticks are refreshed.
    if (m_boxes.size() != tracks.trackCount()) {
        qDeleteAll(m_boxes);
        m_boxes.clear();
        for (int i = 0; i < tracks.trackCount(); ++i) {
            auto *box = new QCheckBox(this);
            m_trackLayout->addWidget(box);
            connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
                // Tag 0 belongs to the all-tracks box, so track 0 reports as 1.
                Q_EMIT trackClicked(i + 1, checked ? RowAudioTracks::On : RowAudioTracks::Off);
            });
            m_boxes << box;
        }
    }
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setText(tracks.trackTitle(i));
        // Setting a tick from code does not emit clicked, so a refresh sends no request back.
        m_boxes[i]->setChecked(tracks.boxState(i) == RowAudioTracks::On);
    }
    m_allState = tracks.allTracksState();
    m_all->setCheckState(checkStateOf(m_allState));
    m_all->setEnabled(tracks.allTracksEnabled());
    m_line->setVisible(!m_boxes.isEmpty());
    adjustSize();
}
