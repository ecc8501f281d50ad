#include "TimeSchedulerViewCtrl.h"

#include "Localizer.h"
#include "MAAttachedWindow.h"
#include "MenuItemView.h"
#include "ThemeColor.h"
#include "TimeSchedulerModel.h"
#include "UIManager.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Per item, code 1 to 4: the icon and the icon drawn while selected or under the mouse.
constexpr const char *kIcons[4][2] = {
    {"Slice-picture-954_", "Slice-picture-956_"},
    {"Slice-picture-960_", "Slice-picture-962_"},
    {"Slice-picture-966_", "Slice-picture-968_"},
    {"Slice-picture-972_", "Slice-picture-974_"},
};

// Above the button, reaching rightward; when that leaves the screen, reaching the other way, or below.
constexpr int kSides[] = {AttachedWindowGeometry::AboveRightward, AttachedWindowGeometry::AboveLeftward,
                          AttachedWindowGeometry::BelowRightward, AttachedWindowGeometry::BelowLeftward};
constexpr int kDistance = 25;

} // namespace

TimeSchedulerViewCtrl::TimeSchedulerViewCtrl(TimeSchedulerModel &scheduler, QWidget *mainWindow)
    : m_scheduler(scheduler)
    , m_mainWindow(mainWindow)
    , m_ownedView(std::make_unique<QWidget>())
    , m_view(m_ownedView.get())
{
    m_view->setObjectName(QStringLiteral("TimeSchedulerViewCtrl"));
    auto *column = new QVBoxLayout(m_view);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    m_label = new QLabel(m_view);
    m_label->setContentsMargins(10, 0, 10, 4);
    column->addWidget(m_label);
    for (int i = 0; i < 4; ++i) {
        const qint64 code = i + 1;
        auto *item = new MenuItemView(m_view);
        item->setTitle(Localizer::string(TimeSchedulerModel::menuTitle(code)));
        item->setTagValue(int(code));
        item->setIcon(UIManager::sliceNamedInMain(QString::fromLatin1(kIcons[i][0])));
        item->setAlterIcon(UIManager::sliceNamedInMain(QString::fromLatin1(kIcons[i][1])));
        item->setFixedSize(180, 30);
        connect(item, &MenuItemView::triggered, this, &TimeSchedulerViewCtrl::menuItemClick);
        column->addWidget(item);
        m_items[size_t(i)] = item;
    }
    theme();
    connect(&m_scheduler, &TimeSchedulerModel::menuRequested, this, &TimeSchedulerViewCtrl::showTimeScheduler);
    connect(&m_scheduler, &TimeSchedulerModel::menuHideRequested, this,
            &TimeSchedulerViewCtrl::hiddenTimeSchedulerWindow);
}

TimeSchedulerViewCtrl::~TimeSchedulerViewCtrl() = default;

void TimeSchedulerViewCtrl::theme()
{
    m_label->setText(Localizer::string(QStringLiteral("When task is complete")));
    QFont font = QApplication::font();
    const QString language = Localizer::language();
    if (language == QLatin1String("de") || language == QLatin1String("fr"))
        font.setPixelSize(11);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    m_label->setPalette(palette);
}

MenuItemView *TimeSchedulerViewCtrl::menuItem(qint64 code) const
{
    return code >= 1 && code <= 4 ? m_items[size_t(code - 1)] : nullptr;
}

void TimeSchedulerViewCtrl::menuItemClick(MenuItemView *clicked)
{
    for (MenuItemView *item : m_items) {
        if (item != clicked) {
            item->setIsSelected(false);
            item->update();
        }
    }
    m_scheduler.chooseTimeMode(clicked->tagValue());
    // The choice is made: the menu goes, as a menu does, and the button shows what was chosen.
    hiddenTimeSchedulerWindow();
}

void TimeSchedulerViewCtrl::showTimeScheduler(const QPoint &pointInMainWindow)
{
    if (!m_mainWindow)
        return;
    theme();
    if (!m_window) {
        m_view->adjustSize();
        m_window = MAAttachedWindow::create(m_view, pointInMainWindow, m_mainWindow, kSides[0], kDistance);
        (void)m_ownedView.release(); // now a child of the bubble
        const QColor background = ThemeColor::popWinBackgroundColor();
        m_window->setBackgroundColor(background);
        m_window->setBorderColor(background);
        m_window->setBorderWidth(1);
        m_window->setCornerRadius(3);
        m_window->setArrowBaseWidth(12);
        m_window->setArrowHeight(12);
        m_window->setHasArrow(true);
        connect(m_window.get(), &MAAttachedWindow::didResignKey, this,
                &TimeSchedulerViewCtrl::hiddenTimeSchedulerWindow);
    }
    placeOnScreen(pointInMainWindow);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TimeSchedulerViewCtrl::placeOnScreen(const QPoint &pointInMainWindow)
{
    // A window that spans the screen puts its button near the screen's edge: the menu then opens the
    // other way, so that all of it is on the screen; where no side fits, the side that shows most.
    QList<MAAttachedWindow::Placement> placements;
    for (const int side : kSides)
        placements.append({pointInMainWindow, side});
    m_window->placeOnScreen(placements);
}

void TimeSchedulerViewCtrl::hiddenTimeSchedulerWindow()
{
    if (m_window && m_window->isVisible())
        m_window->hide();
}

bool TimeSchedulerViewCtrl::isMenuShown() const
{
    return m_window && m_window->isVisible();
}
