#pragma once

#include <QAbstractButton>
#include <QImage>

// One tile of the tool page: icon, title and subtitle on a rounded panel that lights up under the
// mouse. A click sends the tile's press to the page; screen readers see a push button named by the title.
// From the keyboard, Space and Return press it; it shows the focus mark while it has the keyboard focus.
class ToolBoxItemView : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToolBoxItemView(QWidget *parent = nullptr);

    void setFavicon(const QImage &icon);
    void setTitle(const QString &title);
    void setSubTitle(const QString &subTitle);
    QString subTitle() const { return m_subTitle; }
    void setItemType(unsigned type) { m_itemType = type; }
    unsigned itemType() const { return m_itemType; }
    QSize sizeHint() const override { return QSize(240, 88); }

    // Where the title and the subtitle are drawn, as a block centred in the tile's height, each as tall
    // as its wrapped text needs; and the fonts they are drawn in.
    struct TextFrames
    {
        QRect title;
        QRect subTitle;
    };
    TextFrames textFrames() const;
    QFont titleFont() const;
    QFont subTitleFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_favicon;
    QString m_subTitle;
    unsigned m_itemType = 0;
    bool m_isEntered = false;
};
