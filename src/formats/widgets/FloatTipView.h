#pragma once

#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QTextBrowser;

// The content of the floating tip bubble: a message in light grey on a dark rounded bubble with a
// pointer on its left, where words of the message may be links (opened in the browser).
class FloatTipView : public QWidget
{
    Q_OBJECT
public:
    explicit FloatTipView(QWidget *parent = nullptr);

    // The size the message needs: each line wraps at 190 points (24 of it the first-line indent),
    // paragraphs 6 apart; 200 wide once there is any text.
    static QSizeF properSizeWithMessage(const QString &message);
    // A view sized for the message (its proper size plus the bubble's margins), with each key of
    // links found in the message made a link to that key's URL.
    static std::unique_ptr<FloatTipView> FloatTipViewWithMessage(const QString &message, const QVariantMap &links);

    void setMessageView(QTextBrowser *view);
    QTextBrowser *messageView() const { return m_text; }

    // The message as rich text: links where the keys of links occur.
    static QString messageHtml(const QString &message, const QVariantMap &links);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTextBrowser *m_text = nullptr;
};
