/*
 * Builds the content of a tip bubble from plain text. The factory estimates the size from font
 * metrics, makes a view of that size plus margins, and fills its text browser with the message
 * turned into HTML. The estimate counts on the font and indent used for display, so these must
 * change together. On resize the browser is fitted inside the bubble that the paint handler draws
 * behind it.
 */
#include "FloatTipView.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBrowser>

#include <cmath>

namespace {

constexpr qreal kWrapWidth = 190;
constexpr qreal kIndent = 24;
constexpr qreal kParagraphSpacing = 6;
// The text area is inset by 26 and 16 across and by 20 at top and bottom, so a 200-wide estimate
// gives a 246-wide view with 204 for the text, and the height keeps 16 to spare.
constexpr int kExtraWidth = 46;
constexpr int kExtraHeight = 56;
constexpr int kPointer = 10;

QFont tipFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

} // namespace

FloatTipView::FloatTipView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *text = new QTextBrowser(this);
    text->setFrameShape(QFrame::NoFrame);
    // Keeps the browser from loading a clicked link into itself; the click still arrives through
    // anchorClicked.
    text->setOpenLinks(false);
    text->setReadOnly(true);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->viewport()->setAutoFillBackground(false);
    text->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: rgb(230,230,230); }"));
    text->setFont(tipFont());
    connect(text, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { QDesktopServices::openUrl(url); });
    setMessageView(text);
}

QSizeF FloatTipView::properSizeWithMessage(const QString &message)
{
    if (message.isEmpty())
        return {0, 0};
    const QFontMetricsF metrics(tipFont());
    const QStringList lines = message.split(QLatin1Char('\n'));
    qreal rows = 0;
    for (const QString &line : lines) {
        if (line.isEmpty()) {
            rows += 1;
            continue;
        }
        // An advance of 350 gives 374 / 190 = 1.97, so two rows, and the 0.97 fraction adds a
        // third. An advance of 150 gives 0.92 and stays at one row, because the extra row needs
        // more than one to start with.
        const qreal quotient = (metrics.horizontalAdvance(line) + kIndent) / kWrapWidth;
        qreal lineRows = std::ceil(quotient);
        // A last row filled almost to the edge wraps one word more in practice.
        if (quotient - std::floor(quotient) > 0.85 && lineRows > 1)
            lineRows += 1;
        rows += lineRows;
    }
    const qreal blank = metrics.height();
    return {200, rows * blank + kParagraphSpacing * (lines.size() - 1)};
}

QString FloatTipView::messageHtml(const QString &message, const QVariantMap &links)
{
    // Escaping comes first so that markup in the message shows as text and the tags added below
    // survive. Keys are escaped the same way, or one containing & would not be found.
    QString html = message.toHtmlEscaped();
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const QString word = it.key().toHtmlEscaped();
        if (word.isEmpty() || !html.contains(word))
            continue;
        // Both values go in with one arg call, so a %2 inside a URL is not taken for a
        // placeholder.
        html.replace(word,
                     QStringLiteral("<a style=\"color: yellow;\" href=\"%1\">%2</a>")
                         .arg(it.value().toString().toHtmlEscaped(), word));
    }
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"text-indent: 24px;\">%1</div>").arg(html);
}

std::unique_ptr<FloatTipView> FloatTipView::FloatTipViewWithMessage(const QString &message, const QVariantMap &links)
{
    auto view = std::make_unique<FloatTipView>();
    const QSizeF size = properSizeWithMessage(message);
    view->resize(int(std::ceil(size.width())) + kExtraWidth, int(std::ceil(size.height())) + kExtraHeight);
    view->messageView()->setHtml(messageHtml(message, links));
    return view;
}

void FloatTipView::setMessageView(QTextBrowser *view)
{
    // Without this test, setting the current view again would delete it.
    if (view == m_text)
        return;
    if (m_text) {
        m_text->hide();
        m_text->deleteLater();
    }
    m_text = view;
    if (m_text) {
        m_text->setParent(this);
        m_text->show();
    }
    update();
}

void FloatTipView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_text)
        m_text->setGeometry(rect().adjusted(kPointer + 16, 20, -16, -20));
}

void FloatTipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(kPointer + 0.5, 0.5, -0.5, -0.5);
    QPainterPath bubble;
    bubble.addRoundedRect(body, 8, 8);
    const qreal midY = body.center().y();
    QPainterPath pointer;
    // The pointer's base lies one pixel inside the body, so the union has a single outline with no
    // edge between the two.
    pointer.moveTo(body.left() + 1, midY - kPointer);
    pointer.lineTo(0.5, midY);
    pointer.lineTo(body.left() + 1, midY + kPointer);
    pointer.closeSubpath();
    bubble = bubble.united(pointer);
    p.fillPath(bubble, QColor::fromRgbF(0.15, 0.15, 0.15, 0.95));
    p.setPen(QPen(QColor::fromRgbF(0.4, 0.4, 0.4), 1));
    p.drawPath(bubble);
}
