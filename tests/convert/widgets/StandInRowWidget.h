#pragma once

#include "MediaItemViewCtr.h"

#include <QSize>
#include <QWidget>

// A plain row widget for the table's tests: it shows nothing and records what the table tells it,
// through the same slots the real row widget offers.
class StandInRowWidget : public QWidget
{
    Q_OBJECT
public:
    StandInRowWidget(MediaItemViewCtrPtr row, QWidget *parent)
        : QWidget(parent)
        , row_(std::move(row))
    {
        setAutoFillBackground(true);
    }

    QSize sizeHint() const override { return {640, 90}; }
    MediaItemViewCtr *row() const { return row_.get(); }
    // What the table's binder calls to give the widget another row.
    void setRow(MediaItemViewCtrPtr row)
    {
        row_ = std::move(row);
        ++rebinds;
    }
    bool selected = false;
    int renames = 0;
    int rebinds = 0;

public Q_SLOTS:
    void setSelected(bool isSelected) { selected = isSelected; }
    void renameDisplayName() { ++renames; }

private:
    MediaItemViewCtrPtr row_;
};
