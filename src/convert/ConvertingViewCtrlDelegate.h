#pragma once

#include <QList>

#include <optional>

class ConvertingViewCtrl;
class IM_ConvertTask;

// What the conversion list tells its page (the convert page). Every message is optional; the
// questions answer std::nullopt when the page does not answer them.
class ConvertingViewCtrlDelegate
{
public:
    virtual ~ConvertingViewCtrlDelegate() = default;

    // A run starts (true) or ends (false): lock or free the page's controls.
    virtual void convertingViewChangeConvertState(ConvertingViewCtrl &list, bool converting)
    {
        (void)list;
        (void)converting;
    }
    // The merge switch may (not) be used.
    virtual void convertingViewChangeMergeEnabled(ConvertingViewCtrl &list, bool enabled)
    {
        (void)list;
        (void)enabled;
    }
    // A conversion succeeded: the page hands the result to the converted list.
    virtual void convertingViewConverterFinish(ConvertingViewCtrl &list, IM_ConvertTask &task)
    {
        (void)list;
        (void)task;
    }
    // The same-folder-as-source setting was switched off (a disc cannot take the output).
    virtual void convertingViewConvertSameAsSource(ConvertingViewCtrl &list) { (void)list; }
    // The rows changed (after every refresh).
    virtual void convertingViewRefreshed(ConvertingViewCtrl &list) { (void)list; }
    // Whether a drop from outside is accepted.
    virtual std::optional<bool> convertingViewShouldAcceptDrag(ConvertingViewCtrl &list)
    {
        (void)list;
        return std::nullopt;
    }
    // Rows were moved from the given indexes to a row.
    virtual void convertingViewDidChangeOrder(ConvertingViewCtrl &list, const QList<int> &fromIndexes, int toRow)
    {
        (void)list;
        (void)fromIndexes;
        (void)toRow;
    }
};
