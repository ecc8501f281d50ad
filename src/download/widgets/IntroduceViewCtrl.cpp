/*
 * Builds a centred column with a picture above a wrapped, localized hint, held in the middle by
 * equal stretches above and below. Calling theme() again reloads the picture and colours without
 * rebuilding the labels.
 */
#include "IntroduceViewCtrl.h"

#include "ColorRef.h"
#include "Localizer.h"
#include "UIManager.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

IntroduceViewCtrl::IntroduceViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    // A child widget does not fill its background by default; without this the Window colour set
    // in theme() would not show.
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    m_img2 = new QLabel(this);
    m_img2->setAlignment(Qt::AlignCenter);
    m_lblText2 = new QLabel(
        Localizer::string(QStringLiteral("Copy Video URL then click Paste URL button to start downloading")), this);
    m_lblText2->setAlignment(Qt::AlignCenter);
    m_lblText2->setWordWrap(true);
    column->addWidget(m_img2);
    column->addWidget(m_lblText2);
    column->addStretch(1);
    setAccessibleName(m_lblText2->text());
    // Comes last because it writes to both labels.
    theme();
}

void IntroduceViewCtrl::theme()
{
    m_img2->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-21_"))));
    QPalette palette = m_lblText2->palette();
    palette.setColor(QPalette::WindowText, ColorRef::theme(QStringLiteral("commonTextColor")).resolve());
    m_lblText2->setPalette(palette);
    QPalette own = this->palette();
    own.setColor(QPalette::Window, ColorRef::theme(QStringLiteral("tableViewcommon_Color")).resolve());
    setPalette(own);
}

QString IntroduceViewCtrl::text() const
{
    return m_lblText2->text();
}
