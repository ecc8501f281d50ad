/*
 * Keeps a row's audio boxes and pull-down title in step with the item's own record of which tracks
 * to convert. rebuild derives the boxes from the item and must run before select, which takes its
 * track count from them; select then applies one click and writes the result back at once. Both
 * split on whether the format keeps several tracks: if so, the per-track flags in the probe record
 * carry the choice, otherwise the item's selected track index and the audio-disabled field do.
 */
#include "RowAudioTracks.h"

#include "IM_MediaItem.h"
#include "Localizer.h"
#include "tagEncodeParamEx.h"

namespace {

QString noAudio()
{
    return Localizer::string(QStringLiteral("No Audio"));
}

void setAudioDisabled(IM_MediaItem &item, bool disabled)
{
    item.encodeParam()->AudioDisable = disabled ? 1 : 0;
}

} // namespace

void RowAudioTracks::rebuild(IM_MediaItem &item, bool multiTrackFormat, bool merged)
{
    MediaInfo &info = item.mediaInfo();
    m_titles = item.audioTrackDescriptions();
    // The record holds at most its capacity of tracks: a box without a record entry could not be
    // written to, so the boxes follow the record.
    while (m_titles.size() > info.audioStreamCount())
        m_titles.removeLast();
    // Boxes are rebuilt only when the number of tracks changes, so ticks survive a mere change of
    // format and the single-track branch below can keep the first of them.
    if (m_boxes.size() != m_titles.size()) {
        // New boxes start from the track the item converts.
        m_boxes = QList<int>(m_titles.size(), Off);
        const int selected = item.indexOfSelectedAudioStream();
        if (selected >= 0 && selected < m_boxes.size())
            m_boxes[selected] = On;
    }

    if (m_titles.isEmpty()) {
        m_title = noAudio();
        m_all = Off;
        m_allEnabled = false;
        return;
    }

    if (multiTrackFormat && !merged) {
        m_allEnabled = true;
        // multiTrack doubles as the sign that the record already holds a choice. While it is
        // unset, every track is ticked as the starting point; once set, the flags are read back,
        // so a second rebuild does not undo what the user unticked.
        if (!info.multiTrack) {
            info.multiTrack = true;
            m_all = On;
            const QStringList languages = item.audioLangs();
            for (int i = 0; i < m_boxes.size(); ++i) {
                info.setAudioStreamLanguage(i, languages.value(i).left(MediaInfo::kMaxLanguageLength));
                info.setAudioStreamSelected(i, true);
                m_boxes[i] = On;
            }
            m_title = m_titles.first();
            return;
        }
        bool every = true;
        for (int i = 0; i < m_boxes.size(); ++i) {
            m_boxes[i] = info.audioStream(i).selected ? On : Off;
            every = every && m_boxes[i] == On;
        }
        m_all = every ? On : Off;
        const int first = int(m_boxes.indexOf(On));
        m_title = first >= 0 ? m_titles.at(first) : noAudio();
        return;
    }

    // One track at most: keep the first ticked box (the first box when none is).
    m_allEnabled = false;
    m_all = Off;
    // With boxes Off, On, On the track at index 1 is kept and the other is unticked.
    int kept = int(m_boxes.indexOf(On));
    if (kept < 0)
        kept = 0;
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes[i] = i == kept ? On : Off;
    info.multiTrack = false;
    item.setIndexOfSelectedAudioStream(kept);
    // The count is at least 1 here, because the empty case has returned and the titles were cut to
    // the record, so this switches audio back on for a row that had it off.
    setAudioDisabled(item, info.audioStreamCount() == 0);
    m_title = m_titles.at(kept);
}

void RowAudioTracks::select(IM_MediaItem &item, int tag, int state, bool multiTrackFormat)
{
    MediaInfo &info = item.mediaInfo();
    const int count = int(m_boxes.size());
    if (tag < 0 || tag > count)
        return;

    if (!multiTrackFormat) {
        info.multiTrack = false;
        if (tag == 0)
            return; // the all-tracks box is disabled for such formats
        const int index = tag - 1;
        if (state == Off) {
            m_boxes[index] = Off;
            setAudioOff(item);
            return;
        }
        for (int i = 0; i < count; ++i)
            m_boxes[i] = i == index ? On : Off;
        item.setIndexOfSelectedAudioStream(index);
        setAudioDisabled(item, false);
        m_title = m_titles.at(index);
        return;
    }

    if (tag == 0) {
        // A click can only ask for all or none, so a Mixed state coming from the check box is
        // taken as On.
        m_all = state == Mixed ? On : state;
        for (int i = 0; i < count; ++i) {
            m_boxes[i] = m_all;
            info.setAudioStreamSelected(i, m_all == On);
        }
        if (m_all == On && count > 0) {
            m_title = m_titles.first();
            item.setIndexOfSelectedAudioStream(0);
            setAudioDisabled(item, false);
        } else {
            setAudioOff(item);
        }
        return;
    }

    const int index = tag - 1;
    m_boxes[index] = state == On ? On : Off;
    info.setAudioStreamSelected(index, m_boxes[index] == On);
    const int ticked = int(m_boxes.count(On));
    // This test comes before the one for zero, and both before Mixed, so an item with a single
    // track goes straight between On and Off.
    if (ticked == count) {
        m_all = On;
        m_title = m_titles.first();
        item.setIndexOfSelectedAudioStream(0);
        setAudioDisabled(item, false);
    } else if (ticked == 0) {
        m_all = Off;
        setAudioOff(item);
    } else {
        m_all = Mixed;
        setAudioDisabled(item, false);
        // Unticking track 0 of three leaves the all-tracks box Mixed and moves both the title and
        // the item's selected track to index 1.
        showFirstTicked(item);
    }
}

void RowAudioTracks::showFirstTicked(IM_MediaItem &item)
{
    const int first = int(m_boxes.indexOf(On));
    if (first < 0)
        return;
    m_title = m_titles.at(first);
    item.setIndexOfSelectedAudioStream(first);
}

// The index -1 and the disabled field are set together, so the item does not name a track while
// its audio is off. The boxes are left to the caller.
void RowAudioTracks::setAudioOff(IM_MediaItem &item)
{
    m_title = noAudio();
    item.setIndexOfSelectedAudioStream(-1);
    setAudioDisabled(item, true);
}
