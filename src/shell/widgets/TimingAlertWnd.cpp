/*
 * Runs a countdown in a window-modal sheet and reports its end to the delegate. countDownByCode
 * sets the code and the seconds and starts the timer; each tick lowers the count and rewrites the
 * line, and running out goes the same way as a press of the commit button. Both ways out, commit
 * and cancel, stop the timer and hide the sheet before the delegate hears of it. The dialog is
 * reused: a new call starts over with fresh texts and colours.
 */
#include "TimingAlertWnd.h"

#include "Localizer.h"
#include "MGHoverButton.h"
#include "ThemeColor.h"
#include "TimeSchedulerModel.h"
#include "TimingAlertWndDelegate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TimingAlertWnd::TimingAlertWnd(QWidget *parent)
    : QDialog(parent, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TimingAlertWnd"));
    setWindowTitle(QStringLiteral("Vantiqa"));
    resize(420, 130);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_nowButton = new MGHoverButton(this);
    m_cancelButton = new MGHoverButton(this);
    for (MGHoverButton *button : {m_nowButton, m_cancelButton}) {
        button->setButtonDisplayType(3);
        button->setMinimumSize(110, 30);
    }
    connect(m_nowButton, &QAbstractButton::clicked, this, &TimingAlertWnd::clickNowButton);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &TimingAlertWnd::clickCancelButton);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_nowButton);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->addWidget(m_label, 1);
    column->addLayout(buttons);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TimingAlertWnd::tick);
    applyTheme();
}

TimingAlertWnd::~TimingAlertWnd() = default;

void TimingAlertWnd::applyTheme()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor());
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font = QApplication::font();
    font.setPixelSize(14);
    m_label->setFont(font);
}

void TimingAlertWnd::countDownByCode(qint64 code, qint64 duration, QWidget *parentWindow)
{
    m_code = code;
    m_remaining = duration;
    const QString commit = TimeSchedulerModel::commitTitle(code);
    // A code without a commit title leaves the button with the text it had.
    if (!commit.isEmpty())
        m_nowButton->setTitle(Localizer::string(commit));
    m_cancelButton->setTitle(Localizer::string(QStringLiteral("Cancel")));
    m_nowButton->setAccessibleName(m_nowButton->title());
    m_cancelButton->setAccessibleName(m_cancelButton->title());
    m_label->setText(TimeSchedulerModel::countdownText(code, duration));
    applyTheme();

    // A restart during a running countdown begins with a full interval rather than the rest of the
    // old one.
    m_timer.stop();
    m_timer.start();
    // setParent without flags would turn the sheet into an embedded child widget; it also hides
    // the widget, so show() has to come later.
    if (parentWindow && parentWidget() != parentWindow)
        setParent(parentWindow, windowFlags());
    setWindowModality(Qt::WindowModal);
    if (parentWindow)
        move(parentWindow->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TimingAlertWnd::tick()
{
    // Intervals under a second divide to 0 and are raised to 1, so a shortened tick still counts
    // one second; an interval of 3000 takes off 3.
    m_remaining -= qMax(1, m_timer.interval() / 1000);
    // Zero is still shown for a whole tick; the action comes when the count drops below it.
    if (m_remaining >= 0) {
        m_label->setText(TimeSchedulerModel::countdownText(m_code, m_remaining));
        return;
    }
    clickNowButton();
}

void TimingAlertWnd::finish()
{
    m_timer.stop();
    hide();
}

void TimingAlertWnd::clickNowButton()
{
    // finish() comes first, so a delegate that starts a new countdown from its callback does not
    // have it stopped and hidden again on return.
    finish();
    if (m_delegate)
        m_delegate->excuteTaskRightNowByCode(m_code);
}

void TimingAlertWnd::clickCancelButton()
{
    finish();
    if (m_delegate)
        m_delegate->cancelTimingTask();
}

void TimingAlertWnd::reject()
{
    // Once the countdown has ended and the sheet is hidden, a further reject does nothing, so the
    // delegate is not told of a second cancel.
    if (isVisible() || m_timer.isActive())
        clickCancelButton();
}
