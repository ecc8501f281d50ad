#pragma once

#include <QImage>
#include <QListView>

class DeviceImageBrowserCell;
class DeviceImageBrowserViewDelegate;
class QMenu;

// The grid of thumbnails of the device browser. The pointer over a video shows its play mark; a click
// on a video adds it to the selection and, on the mark, asks the controller to play it. A right click
// makes the item under the pointer the selection unless it is part of a larger one, and opens the
// view's menu while something is selected. With no rows, an illustration is centred in the view.
class DeviceImageBrowserView : public QListView
{
    Q_OBJECT
public:
    explicit DeviceImageBrowserView(QWidget *parent = nullptr);

    QImage emptyRowImage() const { return m_emptyRowImage; }
    void updateEmptyBackgroundImage(const QImage &image);
    DeviceImageBrowserViewDelegate *tgDelegate() const { return m_tgDelegate; }
    void setTgDelegate(DeviceImageBrowserViewDelegate *delegate) { m_tgDelegate = delegate; }
    // The menu of a right click (not owned).
    void setContextMenu(QMenu *menu) { m_menu = menu; }
    DeviceImageBrowserCell *cell() const { return m_cell; }
    // Where the empty illustration is drawn (a null rectangle while it is not).
    QRect emptyImageRect() const;
    void theme();

Q_SIGNALS:
    // A right click opened the menu at that point of the view.
    void contextMenuShown(const QPoint &pos);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPlayMark(int row);

    DeviceImageBrowserCell *m_cell = nullptr;
    QImage m_emptyRowImage;
    DeviceImageBrowserViewDelegate *m_tgDelegate = nullptr;
    QMenu *m_menu = nullptr;
};
