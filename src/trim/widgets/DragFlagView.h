#pragma once

#include <QPointer>
#include <QWidget>

#include "MarkDstView.h"

// The marker of a clip edge being trimmed (flag type 2) or of clips being dragged (flag type 1). A
// move marker owns the drop-place view that shows where the clips will land; releasing the marker
// takes that view off the screen too.
class DragFlagView : public QWidget
{
    Q_OBJECT
public:
    enum FlagType { MoveFlag = 1, TrimFlag = 2 };

    DragFlagView(int dragFlagType, qint64 trackType, QWidget *parent = nullptr);
    ~DragFlagView() override;

    int dragFlagType() const { return m_dragFlagType; }
    qint64 trackType() const { return m_trackType; }
    // The skin slice it draws; empty for tracks other than video and audio.
    QString trimBorderImageName() const;
    // Narrower than this, the slice is drawn squeezed whole instead of in three parts.
    int narrowLimit() const;

    MarkDstView *markDstView() const { return m_markDstView; }
    void setMarkDstView(MarkDstView *view);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_dragFlagType;
    qint64 m_trackType;
    QPointer<MarkDstView> m_markDstView;
};
