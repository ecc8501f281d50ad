#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class MTMediaBrowserViewCellDelegate;
class QLabel;

// A reusable cell of the clip grid: a picture and a text line. Style 0 is the thumbnail cell (the
// picture above a 19-point line, on a thumbnail background); other styles lay out nothing. Cells are
// pooled by their reuse identifier; reset() makes a pooled cell blank again.
class MTMediaBrowserViewCell : public QWidget
{
    Q_OBJECT
public:
    MTMediaBrowserViewCell(int style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    explicit MTMediaBrowserViewCell(QWidget *parent = nullptr);

    QString reuseableIdentify() const { return reuseableIdentify_; }
    int style() const { return style_; }
    QLabel *imageView() const { return imageView_; }
    QLabel *textLabel() const { return textLabel_; }
    void setImage(const QImage &image);
    QImage image() const { return image_; }

    MTMediaBrowserViewCellDelegate *cellDelegate() const { return delegate_; }
    // Not owned (the grid).
    void setCellDelegate(MTMediaBrowserViewCellDelegate *delegate) { delegate_ = delegate; }

    // Blank again for reuse.
    virtual void reset();

    // In the cell's coordinates (y down).
    QRect imageRect() const;
    QRect textLabelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void layoutParts();

private:
    void applyLabelSettings();

    QLabel *imageView_ = nullptr;
    QLabel *textLabel_ = nullptr;
    QImage image_;
    int style_ = 1;
    int separatorStyle_ = 1;
    MTMediaBrowserViewCellDelegate *delegate_ = nullptr;
    QString reuseableIdentify_;
};
