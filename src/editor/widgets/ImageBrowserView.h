#pragma once

#include <QListWidget>

#include <memory>

// The grid of filter thumbnails: 60 x 56 cells 10 points apart, each drawn by ImageBrowserCell; exactly one stays
// selected once one has been (clicks between cells do not clear it), nothing is dragged out. A title wider than its
// cell gets the whole title as tool tip.
class ImageBrowserView : public QListWidget
{
    Q_OBJECT
public:
    explicit ImageBrowserView(QWidget *parent = nullptr);

    // One cell per thumbnail path; the title is the file's name up to its last "." through the string
    // table (empty when the file does not exist). The pictures are read off the main thread: a cell
    // shows its placeholder until its picture is there, and for good when the file holds none.
    void setThumbnails(const QStringList &paths);
    // The title of a thumbnail as the grid shows it.
    static QString imageTitle(const QString &path);
    // Selects row without reporting it.
    void selectIndexQuietly(int row);

Q_SIGNALS:
    // The user selected a cell.
    void changeEffectIndex(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    // Replaced at each setThumbnails(), so that pictures read for an earlier list are dropped.
    std::shared_ptr<bool> m_thumbnailsAlive;
};
