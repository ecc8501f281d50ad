/*
 * Shows one unwrapped tip text and sizes itself to it: setTips() measures the text with the
 * label's font and leaves 4 pixels on each side, so a text of 100 by 16 gives a view of 108 by 24.
 */
#include "TipsViewCtrl.h"

#include "ThemeColor.h"

#include <QFontMetrics>
#include <QLabel>

TipsViewCtrl::TipsViewCtrl(QWidget *parent)
    : QWidget(parent)
    , lblTips_(new QLabel(this))
{
    lblTips_->setWordWrap(false);
    lblTips_->setStyleSheet(
        QStringLiteral("color: %1;").arg(ThemeColor::commonTextColor().resolvedThemeColor().name()));
}

void TipsViewCtrl::setTips(const QString &text)
{
    lblTips_->setText(text);
    const QSize s = tipsSize();
    lblTips_->setGeometry(4, 4, s.width(), s.height());
    resize(s.width() + 8, s.height() + 8);
}

QSize TipsViewCtrl::tipsSize() const
{
    return QFontMetrics(lblTips_->font()).boundingRect(QRect(0, 0, 10000, 10000), 0, lblTips_->text()).size();
}
