#pragma once

#include <QRect>
#include <QtGlobal>

#include <algorithm>

class QWidget;

// What the growing fields of the metadata editor share: they never get smaller than the height they
// were given first, and while they grow or shrink one edge stays where it was. Inside a layout the
// layout places them (they report their height for a width); a field placed by hand moves itself.
class GrowthFrame
{
public:
    // 0: the top edge stays and the bottom edge moves; 1: the bottom edge stays; any other value
    // leaves the frame alone.
    enum Direction : quint64 { KeepTopEdge = 0, KeepBottomEdge = 1 };

    explicit GrowthFrame(int originalHeight = 0)
        : m_originalHeight(originalHeight)
    {
    }

    int originalHeight() const { return m_originalHeight; }
    void setOriginalHeight(int height) { m_originalHeight = height; }
    quint64 direction() const { return m_direction; }
    void setDirection(quint64 direction) { m_direction = direction; }

    // The height a field whose content measures `measured` takes.
    int heightFor(int measured) const { return std::max(m_originalHeight, measured); }
    // The frame of a field placed by hand after its content measured `measured`.
    QRect adjustedFrame(const QRect &frame, int measured) const;
    // Lets the field's layout know its new height, or moves a field placed by hand.
    void adjust(QWidget &field, int measured) const;
    // Whether a layout of the field's parent (or one nested in it) places the field.
    static bool isLaidOut(const QWidget &field);

private:
    int m_originalHeight = 0;
    quint64 m_direction = KeepTopEdge;
};
