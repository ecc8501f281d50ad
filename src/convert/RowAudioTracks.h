#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IM_MediaItem;

// The audio-track choice of one conversion row: one check box per audio track of the item and an
// "all tracks" box, and the title the row's audio pull-down shows. The choices are written into the
// item as the conversion engine reads them: the selected flag of each track in the probe record, the
// multi-track flag (several tracks kept), the item's selected audio track and the audio-disabled field
// of its encoding record.
//
// A format that keeps several tracks lets the user tick any set of tracks; any other format (and a
// merged row) keeps exactly one track, or none with audio off.
class RowAudioTracks
{
public:
    // Check-box states.
    static constexpr int Off = 0;
    static constexpr int On = 1;
    static constexpr int Mixed = -1;

    // Builds the boxes from the item (the row's track list is set up, or the item's format changed).
    void rebuild(IM_MediaItem &item, bool multiTrackFormat, bool merged);
    // The user clicked a box: tag 0 is the all-tracks box, tag i + 1 the box of track i. `state` is the
    // box's new state.
    void select(IM_MediaItem &item, int tag, int state, bool multiTrackFormat);

    int trackCount() const { return int(m_boxes.size()); }
    QString trackTitle(int index) const { return m_titles.value(index); }
    int boxState(int index) const { return m_boxes.value(index, Off); }
    int allTracksState() const { return m_all; }
    bool allTracksEnabled() const { return m_allEnabled; }
    // The pull-down's title: the first chosen track's title, or "No Audio".
    QString title() const { return m_title; }

private:
    void showFirstTicked(IM_MediaItem &item);
    void setAudioOff(IM_MediaItem &item);

    QStringList m_titles;
    QList<int> m_boxes;
    int m_all = Off;
    bool m_allEnabled = false;
    QString m_title;
};
