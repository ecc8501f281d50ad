/*
 * Passes the first press of a quick burst to QPushButton and swallows the later ones together with
 * their left-button releases. Each left press restarts the timer, swallowed or not: with an
 * interval of 400 ms, presses at 0, 300 and 600 ms count as one.
 */
#include "PauseConverterButton.h"

#include "IM_Logger.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

PauseConverterButton::PauseConverterButton(QWidget *parent)
    : QPushButton(parent)
{
}

void PauseConverterButton::swallowExtraClick(QMouseEvent *event)
{
    if (!m_ignoresMultiClick) {
        IM_Logger::info(QStringLiteral("setIgnoresMultiClick"));
        m_ignoresMultiClick = true;
    }
    m_swallowingRelease = true;
    event->accept();
}

void PauseConverterButton::mousePressEvent(QMouseEvent *event)
{
    // The elapsed time must be read before the timer is restarted below, or every left press after
    // the first would look like an extra one.
    const bool extra = event->button() == Qt::LeftButton && m_lastPress.isValid()
        && m_lastPress.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (event->button() == Qt::LeftButton)
        m_lastPress.start();
    if (extra) {
        swallowExtraClick(event);
        return;
    }
    m_swallowingRelease = false;
    QPushButton::mousePressEvent(event);
}

void PauseConverterButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_swallowingRelease && event->button() == Qt::LeftButton) {
        m_swallowingRelease = false;
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void PauseConverterButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt's default would treat the second click as a new press.
    if (event->button() == Qt::LeftButton)
        m_lastPress.start();
    swallowExtraClick(event);
}
