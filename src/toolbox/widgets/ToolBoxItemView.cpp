#include "ToolBoxItemView.h"

#include "CommonFunUI.h"
#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

ToolBoxItemView::ToolBoxItemView(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

void ToolBoxItemView::setFavicon(const QImage &icon)
{
    m_favicon = icon;
    update();
}

void ToolBoxItemView::setTitle(const QString &title)
{
    setText(title);
}

void ToolBoxItemView::setSubTitle(const QString &subTitle)
{
    m_subTitle = subTitle;
    setAccessibleDescription(subTitle);
    update();
}

void ToolBoxItemView::enterEvent(QEnterEvent *event)
{
    m_isEntered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolBoxItemView::leaveEvent(QEvent *event)
{
    m_isEntered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolBoxItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (isDown())
        painter.fillPath(panel, QColor(ThemeColor::toolBoxItemViewColor()));
    else if (m_isEntered)
        painter.fillPath(panel, QColor(ThemeColor::darkerBoxContentColor()));
    painter.setPen(QColor(ThemeColor::splitterLineColor()));
    painter.drawPath(panel);

    int textX = 16;
    if (!m_favicon.isNull()) {
        const QSize icon = m_favicon.deviceIndependentSize().toSize();
        painter.drawImage(QPoint(16, (height() - icon.height()) / 2), m_favicon);
        textX = 16 + icon.width() + 10;
    }
    const int textWidth = std::max(10, width() - textX - 16);
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    QFont subFont = font();
    const QString language = CommonFunUI::localLanguage();
    subFont.setPixelSize(language == QLatin1String("fr") || language == QLatin1String("es") ? 10 : 11);
    painter.setPen(QColor(ThemeColor::commonTextColor()));
    painter.setFont(titleFont);
    const int middle = height() / 2;
    painter.drawText(QRect(textX, 8, textWidth, middle - 10), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                     text());
    painter.setFont(subFont);
    painter.drawText(QRect(textX, middle + 2, textWidth, height() - middle - 8),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_subTitle);
}
