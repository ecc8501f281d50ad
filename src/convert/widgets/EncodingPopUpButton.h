#pragma once

#include "SubtitleDefaultEncoding.h"

#include <QComboBox>
#include <QList>

// The text-encoding pop-up of the subtitle open panels: a standard pop-up button whose entries keep
// the enabled state their owner gives them (an encoding the system cannot read is disabled), and
// whose selection by index never takes the last entry.
class EncodingPopUpButton : public QComboBox
{
    Q_OBJECT
public:
    explicit EncodingPopUpButton(QWidget *parent = nullptr);

    // The selection rule: an index is passed on only when index + 2 is at most the number of entries
    // (so the last entry is never selected by index; -1, "select nothing", passes on a non-empty menu).
    static bool acceptsIndex(int index, int count);
    // Selects by index under the rule; false when the request was ignored.
    bool selectItemAtIndex(int index);

    // Replaces the entries by an encoding menu: title, tag (item data), enabled state; the ticked
    // entry becomes the selection.
    void setEncodingEntries(const QList<SubtitleDefaultEncoding::MenuEntry> &entries);
    // The tag of the selected entry (-1, "Automatic", when none).
    int selectedTag() const;
};
