/*
 * Turns the list's state into menu entries in two steps: a fixed sequence of actions is picked by
 * list type, then a set of switches says which of them can be used. The switches come from
 * mergeRules or ordinaryRules, depending on the list's merge mode, and enabledBy maps each action
 * to its switch. Fix Video Metadata is settled separately, from the selected item itself.
 */
#include "ConvertListMenu.h"

#include "ConvertingViewCtrl.h"

namespace {

using Action = ConvertListMenu::Action;

const QList<Action> kConvertMenu = {
    Action::Play,
    Action::Convert,
    Action::Separator,
    Action::Pause,
    Action::Resume,
    Action::Separator,
    Action::Remove,
    Action::RemoveAll,
    Action::Separator,
    Action::MediaInformation,
    Action::FixVideoMetadata,
    Action::Separator,
    Action::OpenSourceLocation,
    Action::OpenOutputLocation,
};

const QList<Action> kBurnMenu = {
    Action::Play,
    Action::Separator,
    Action::Remove,
    Action::RemoveAll,
    Action::Separator,
    Action::MediaInformation,
    Action::OpenSourceLocation,
};

// Everything starts enabled, so the rules only write what they decide. The burn menu and an
// ordinary list without a selection use these values unchanged.
struct Enabling
{
    bool convert = true;
    bool pause = true;
    bool resume = true;
    bool remove = true;
    bool removeAll = true;
    bool openOutput = true;
};

Enabling ordinaryRules(const ConvertingViewCtrl &list, const QList<int> &selected)
{
    Enabling on;
    if (selected.size() == 1) {
        const MediaItemViewCtr &row = *list.rowAt(selected.first());
        const IM_ConvertTaskPtr task = row.converterItem();
        // A failed or cancelled row keeps its finished task, and its own Convert button starts it again.
        on.convert = (!task || row.isStartable()) && (list.medialistType() != 2 || row.hasEdited());
        // Pause and Resume exclude each other, and a row without a task gets neither.
        on.pause = task && !task->isStop() && !task->isPaused();
        on.resume = task && task->isPaused();
        on.openOutput = task && task->state() == IM_ConvertTask::Succeeded;
    } else if (selected.size() > 1) {
        // The list answers these from its own selection; the rows passed in contribute only their
        // number.
        on.convert = list.isSelectItemsCanConvert();
        on.pause = list.isSelectItemsCanPause();
        on.resume = list.isSelectItemsCanResume();
        on.openOutput = list.isSelectItemsHasFinished();
    }
    return on;
}

Enabling mergeRules(const ConvertingViewCtrl &list, const QList<int> &selected)
{
    Enabling on;
    const IM_ConvertTaskPtr merged = list.mergerTask();
    if (list.isConvertAllRuning()) {
        // While the merged run works, its sources must stay in place, so starting, removing and
        // opening the output are all off.
        on.convert = on.remove = on.removeAll = on.openOutput = false;
        // Exactly one of the two stays on: Resume for a paused run, otherwise Pause, also while
        // there is no merged task yet.
        if (merged && merged->isPaused())
            on.pause = false;
        else
            on.resume = false;
        return on;
    }
    // With no run going, Convert and both Remove entries keep their enabled default.
    on.pause = on.resume = false;
    on.openOutput = merged && merged->state() == IM_ConvertTask::Succeeded;
    // One selected row must also be among the sources of the merged item; with none or several
    // selected, the run's success is enough.
    if (on.openOutput && selected.size() == 1) {
        const IM_MediaItemPtr mergedItem = merged->mediaItem();
        const IM_MediaItemPtr rowItem = list.rowAt(selected.first())->mediaItem();
        on.openOutput = mergedItem && rowItem && mergedItem->hasChild(rowItem.get());
    }
    return on;
}

bool enabledBy(const Enabling &on, Action action)
{
    switch (action) {
    case Action::Convert:
        return on.convert;
    case Action::Pause:
        return on.pause;
    case Action::Resume:
        return on.resume;
    case Action::Remove:
        return on.remove;
    case Action::RemoveAll:
        return on.removeAll;
    case Action::OpenOutputLocation:
        return on.openOutput;
    // Separators, Play, Media Information, the source location and Fix Video Metadata have no
    // switch of their own; entries() may still change the last one.
    default:
        return true;
    }
}

} // namespace

QList<ConvertListMenu::Entry> ConvertListMenu::entries(const ConvertingViewCtrl &list)
{
    return entries(list, list.selectedRows());
}

QList<ConvertListMenu::Entry> ConvertListMenu::entries(const ConvertingViewCtrl &list, const QList<int> &selected)
{
    QList<Entry> menu;
    if (list.getMediaNodeArray().isEmpty())
        return menu;
    const bool burn = list.medialistType() == 1;
    Enabling on;
    if (!burn)
        on = list.blMegerVideo() ? mergeRules(list, selected) : ordinaryRules(list, selected);
    for (const Action action : burn ? kBurnMenu : kConvertMenu) {
        Entry entry {action, title(action, list.medialistType()), enabledBy(on, action)};
        // Only a single selected row is asked whether it supports this; with none or several
        // selected the entry stays enabled.
        if (action == Action::FixVideoMetadata && selected.size() == 1) {
            const IM_MediaItemPtr item = list.rowAt(selected.first())->mediaItem();
            entry.enabled = item && item->supportMetadata();
        }
        menu << entry;
    }
    return menu;
}

QString ConvertListMenu::title(Action action, int listType)
{
    switch (action) {
    case Action::Separator:
        return {};
    case Action::Play:
        return QStringLiteral("Play");
    case Action::Convert:
        return listType == 2 ? QStringLiteral("Save") : QStringLiteral("Convert");
    case Action::Pause:
        return QStringLiteral("Pause");
    case Action::Resume:
        return QStringLiteral("Resume");
    case Action::Remove:
        return QStringLiteral("Remove");
    case Action::RemoveAll:
        return QStringLiteral("Remove All");
    case Action::MediaInformation:
        return QStringLiteral("Media Information");
    case Action::FixVideoMetadata:
        return QStringLiteral("Fix Video Metadata");
    case Action::OpenSourceLocation:
        return QStringLiteral("Open Source Location");
    case Action::OpenOutputLocation:
        return QStringLiteral("Open Output Location");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new action lacks a title.
    return {};
}
