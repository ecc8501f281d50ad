#pragma once

#include <QTableView>

class ExtendedTableViewDelegate;

// A table that reports a click on a row (never on the empty space below the rows) to an extra
// delegate, once the click is complete.
class NSTableViewExt : public QTableView
{
    Q_OBJECT
public:
    explicit NSTableViewExt(QWidget *parent = nullptr);

    ExtendedTableViewDelegate *extendedDelegate() const { return extendedDelegate_; }
    void setExtendedDelegate(ExtendedTableViewDelegate *delegate) { extendedDelegate_ = delegate; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void onMouseClicked(const QPoint &viewportPoint);

private:
    ExtendedTableViewDelegate *extendedDelegate_ = nullptr;
    QPoint pressPoint_;
    bool leftPressed_ = false;
};
