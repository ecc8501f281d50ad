/*
 * Opens the stored address when the mouse is released inside the label; openUrl goes through one
 * process-wide opener if that is set, otherwise through the desktop.
 */
#include "ZQTextFieldURL.h"

#include "ZQWarningBoxParameter.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace {
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> instance;
    return instance;
}
} // namespace

ZQTextFieldURL::ZQTextFieldURL(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ZQTextFieldURL::setParameter(const ZQWarningBoxParameter &parameter)
{
    url_ = parameter.str_url_c;
    clickToClose_ = parameter.bClickURLtoClose;
}

bool ZQTextFieldURL::openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void ZQTextFieldURL::setUrlOpener(std::function<bool(const QUrl &)> fn)
{
    opener() = std::move(fn);
}

void ZQTextFieldURL::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt keeps sending the mouse to the label that was pressed, so the release may fall outside
    // it; dragging off before letting go opens nothing.
    const QPointF p = event->position();
    if (!url_.isEmpty() && p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() < height()) {
        openUrl(QUrl::fromUserInput(url_));
        if (clickToClose_)
            window()->hide();
    }
    QLabel::mouseReleaseEvent(event);
}
