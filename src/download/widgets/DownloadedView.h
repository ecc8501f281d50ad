#pragma once

#include <QWidget>

// A view whose context menu is its parent's: a right click asks the parent, when the parent is a
// ContextMenuSource, for the menu and shows it; otherwise no menu is shown.
class DownloadedView : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadedView(QWidget *parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
