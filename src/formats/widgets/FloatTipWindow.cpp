/*
 * Keeps a frameless window as large as the bubble it holds. Each message brings a new view, whose
 * size fixes the window's size and so its place beside the control.
 */
#include "FloatTipWindow.h"

#include "FloatTipView.h"

#include <QPropertyAnimation>
#include <QVBoxLayout>

FloatTipWindow::FloatTipWindow(std::unique_ptr<FloatTipView> view, const QRect &windowRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setView(std::move(view));
    // With a view given, its fixed size wins and the rectangle settles only the position.
    if (windowRect.isValid())
        setGeometry(windowRect);
}

FloatTipWindow::~FloatTipWindow() = default;

void FloatTipWindow::setView(std::unique_ptr<FloatTipView> view)
{
    if (m_view) {
        layout()->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater();
    }
    if (!view)
        return;
    m_view = view.release();
    m_view->setParent(this);
    layout()->addWidget(m_view);
    setFixedSize(m_view->size());
}

void FloatTipWindow::showMessage(const QString &message, QWidget *control, const QVariantMap &links)
{
    // Comes before the move, which needs the new height: for a control 80 by 20 at (100, 200) the
    // anchor is (180, 210), and a window 100 high goes to (184, 160).
    setView(FloatTipView::FloatTipViewWithMessage(message, links));
    if (control) {
        const QPoint anchor = control->mapToGlobal(QPoint(control->width(), control->height() / 2));
        move(anchor.x() + 4, anchor.y() - height() / 2);
    }
    // Set before show, or the window would flash up once ahead of the fade.
    setWindowOpacity(0.0);
    show();
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(400);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
