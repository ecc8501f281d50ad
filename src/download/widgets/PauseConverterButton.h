#pragma once

#include <QElapsedTimer>
#include <QPushButton>

// The pause button of a finished item's row: a double click acts as one press. The extra clicks of a
// burst (those within the double-click interval of the previous press) are swallowed by the button
// itself; nothing else waiting in the event queue is touched.
class PauseConverterButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PauseConverterButton(QWidget *parent = nullptr);

    // True once a multiple click has been seen: from then on the button ignores them (it always does;
    // the flag records that it happened).
    bool ignoresMultiClick() const { return m_ignoresMultiClick; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void swallowExtraClick(QMouseEvent *event);

    QElapsedTimer m_lastPress;
    bool m_ignoresMultiClick = false;
    bool m_swallowingRelease = false;
};
