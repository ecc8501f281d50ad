#pragma once

#include <QList>
#include <QString>

class ConvertingViewCtrl;

// The context menu of the conversion list as data: which entries it shows for the list's state, in
// which order, and which of them may be used. The list widget builds its themed menu from this and
// sends each choice back to the list (ConvertingViewCtrl::performMenuAction). No widgets.
//
// Three menus: the burn list's, the merge mode's and the ordinary one. The ordinary menu enables
// everything when no row is selected; for one row it follows that row's task (Convert without a task,
// Pause while it works, Resume while it is paused, Open Output Location once it succeeded), for
// several rows whether any of them qualifies. In merge mode the merged run's task decides.
class ConvertListMenu
{
public:
    enum class Action {
        Separator,
        Play,
        Convert,
        Pause,
        Resume,
        Remove,
        RemoveAll,
        MediaInformation,
        FixVideoMetadata,
        OpenSourceLocation,
        OpenOutputLocation,
    };

    struct Entry
    {
        Action action = Action::Separator;
        QString title; // English; shown through Localizer::string
        bool enabled = true;

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The menu for the list as it is now; empty when the list has no rows (no menu is shown).
    static QList<Entry> entries(const ConvertingViewCtrl &list);
    // The menu the list would show with these rows selected (the rows a right click on a row selects).
    // Several rows are answered by the list about its own selection, so they must be that selection.
    static QList<Entry> entries(const ConvertingViewCtrl &list, const QList<int> &selected);
    // The English title of an entry ("Convert" reads "Save" in the edited-files list, type 2).
    static QString title(Action action, int listType);
};
