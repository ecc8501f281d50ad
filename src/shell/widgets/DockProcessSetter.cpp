/*
 * Shows the progress of a batch of tasks as a badge on the application icon and in the launcher
 * entry. A batch opens with dockReadyWithTotalTaskNumber, or with dockAddNumber when none is open,
 * and dockEndConvert closes it; in between, the counters change and
 * changeDockIconWithNowNumberTotalNumber redraws from them. While m_ready is false, the finish and
 * progress calls do nothing.
 */
#include "DockProcessSetter.h"

#include "ThemeColor.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

std::unique_ptr<DockProcessSetter> &sharedSetter()
{
    static std::unique_ptr<DockProcessSetter> setter;
    return setter;
}

} // namespace

// The plain icon is taken once, here, so the application icon must be set before the setter is
// made: badges are drawn over this one and dockEndConvert puts it back. With an empty sink, icons
// go to QGuiApplication.
DockProcessSetter::DockProcessSetter(IconSink sink, std::unique_ptr<LauncherEntryProgress> launcher)
    : m_sink(sink ? std::move(sink) : IconSink([](const QIcon &icon) { QGuiApplication::setWindowIcon(icon); }))
    , m_launcher(launcher ? std::move(launcher) : std::make_unique<LauncherEntryProgress>())
    , m_plainIcon(QGuiApplication::windowIcon())
{
}

DockProcessSetter::~DockProcessSetter() = default;

DockProcessSetter &DockProcessSetter::sharedDockProcessSetter()
{
    auto &setter = sharedSetter();
    if (!setter)
        setter = std::make_unique<DockProcessSetter>();
    return *setter;
}

void DockProcessSetter::installForTesting(std::unique_ptr<DockProcessSetter> setter)
{
    // The former setter is destroyed here, so references handed out earlier end with it; after a
    // null one, the next sharedDockProcessSetter() makes a default setter.
    sharedSetter() = std::move(setter);
}

void DockProcessSetter::dockReadyWithTotalTaskNumber(int count)
{
    m_total = count;
    m_finished = 0;
    m_running = 0;
    m_ready = true;
    changeDockIconWithNowNumberTotalNumber(m_finished, m_total);
}

void DockProcessSetter::dockAddNumber(int count)
{
    if (!m_ready) {
        dockReadyWithTotalTaskNumber(count);
        return;
    }
    m_total += count;
    changeDockIconWithNowNumberTotalNumber(m_finished, m_total);
}

void DockProcessSetter::dockFinishOneTask()
{
    if (!m_ready)
        return;
    // With 1 finished and 1.6 running, this step and the next give 2 and 0.6, so the launcher
    // entry stays at 2.6 instead of jumping ahead.
    m_finished = std::min(m_finished + 1, m_total);
    // The conversion that ended was among the running ones, nearly done, until they report again.
    m_running = std::max(m_running - 1.0, 0.0);
    changeDockIconWithNowNumberTotalNumber(m_finished, m_total);
}

void DockProcessSetter::dockFinishOneWithEndWhenAllFinished()
{
    if (!m_ready)
        return;
    dockFinishOneTask();
    if (m_finished == m_total)
        dockEndConvert();
}

void DockProcessSetter::dockFinishAllTask()
{
    if (!m_ready)
        return;
    m_finished = m_total;
    changeDockIconWithNowNumberTotalNumber(m_finished, m_total);
}

void DockProcessSetter::dockEndConvert()
{
    const bool wasShown = m_ready;
    m_total = 0;
    m_finished = 0;
    m_running = 0;
    m_ready = false;
    if (!wasShown)
        return; // nothing was drawn: the icon is already the plain one
    m_sink(m_plainIcon);
    m_launcher->clear();
}

void DockProcessSetter::dockRunningProgress(double done)
{
    if (!m_ready)
        return;
    m_running = std::max(done, 0.0);
    // The badge counts whole conversions; only the launcher entry follows the running ones.
    m_launcher->update(m_finished + m_running, m_total);
}

void DockProcessSetter::changeDockIconWithNowNumberTotalNumber(int finished, int total)
{
    // An empty batch draws nothing, yet it stays ready, so dockAddNumber can still extend it.
    if (total == 0)
        return;
    const QImage plain = m_plainIcon.pixmap(kIconSize, kIconSize).toImage();
    m_sink(QIcon(QPixmap::fromImage(badgeImage(plain, finished, total))));
    // Capped because m_running can still hold a share after dockFinishAllTask: 5 finished of 5
    // plus 0.7 running is sent as 5.
    m_launcher->update(std::min<double>(finished + m_running, total), total);
}

int DockProcessSetter::barWidth(int finished, int total)
{
    if (total <= 0)
        return 0;
    // Widened to 64 bits before multiplying so that a large count cannot overflow; the division
    // rounds down, so 3 of 7 gives 360 / 7 = 51 of the 120 pixels.
    return int(qint64(finished) * 120 / total);
}

QImage DockProcessSetter::badgeImage(const QImage &icon, int finished, int total)
{
    // The layout is kept in bottom-up coordinates (origin at the bottom left) and flipped here.
    const auto flip = [](int y, int height) { return kIconSize - y - height; };
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!icon.isNull())
        painter.drawImage(QRect(0, 0, kIconSize, kIconSize), icon);

    const QString text = QStringLiteral("%1/%2").arg(finished).arg(total);
    QFont font = painter.font();
    font.setPixelSize(30);
    painter.setFont(font);
    const QRect measured = QFontMetrics(font).boundingRect(QRect(0, 0, kIconSize, 50), Qt::TextWordWrap, text);
    // Centred across the icon, with the lower edge of the text 25 pixels above the icon's bottom,
    // clear of the bar.
    const QRect textRect((kIconSize - measured.width()) / 2, flip(25, measured.height()), measured.width(),
                         measured.height());
    painter.setPen(QColor(ThemeColor::dockTaskTitleColor()));
    painter.drawText(textRect, Qt::AlignCenter, text);

    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(4, flip(5, 15), 120, 15));
    painter.fillRect(QRect(5, flip(6, 13), barWidth(finished, total), 13), QColor(ThemeColor::dockTaskProgressColor()));
    return image;
}
