#pragma once

#include <QList>
#include <QString>

// The items of a conversion row's VR-mode pop-up, without a widget: a "Video Mode..." heading that
// stands until a mode is first shown, one item per VR mode, a separator and "Setting...". The pop-up
// widget mirrors these entries and reports the user's choice back by title.
//
// Modes and their texts: 0 "2D 180", 1 "2D 360", 2 "3D 180 LR", 3 "3D 360 LR", 4 "3D 180 TB",
// 5 "3D 360 TB". The menu lists them with the 180-degree 3D modes first.
class VRModeMenuModel
{
public:
    enum class Kind { Heading, Mode, Separator, Setting };
    struct Entry
    {
        Kind kind = Kind::Mode;
        QString title; // English; the widget localises it
        int mode = -1; // Kind::Mode only
        bool checked = false;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    static inline const QString kHeading = QStringLiteral("Video Mode...");
    static inline const QString kSetting = QStringLiteral("Setting...");

    VRModeMenuModel();

    // The text of a mode; empty for a value outside 0 to 5.
    static QString modeText(int mode);
    // The mode of a text; -1 when no mode has it.
    static int modeOfText(const QString &text);

    const QList<Entry> &entries() const { return m_entries; }
    bool hasHeading() const;
    void removeHeading();
    // Puts the heading back in front, selected, with nothing ticked: the pop-up reads "Video Mode..."
    // again. Nothing when it is there already.
    void restoreHeading();
    // The entry shown on the closed pop-up; -1 for none.
    int selectedIndex() const { return m_selected; }
    // Ticks and selects the item of that mode (the others unticked); false, with nothing changed,
    // for a mode outside 0 to 5.
    bool selectMode(int mode);
    // Ticks nothing; the items stay as they are.
    void untick();
    // The mode whose item is ticked; -1 for none.
    int checkedMode() const;

private:
    QList<Entry> m_entries;
    int m_selected = 0;
};
