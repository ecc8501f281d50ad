/*
 * Wraps the chooser in a fixed-size dialog and runs it modally. The setters and getters pass
 * straight through to the chooser, which holds the state, so the values can still be read after
 * the run ends. A theme change repaints the dialog's background through applyTheme, while the
 * chooser follows the theme by itself.
 */
#include "VideoModeSettingWndCtrl.h"

#include "Localizer.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "VideoModeSettingViewController.h"

VideoModeSettingWndCtrl::VideoModeSettingWndCtrl(int style, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(Localizer::string(QStringLiteral("Video Mode")));
    m_viewController = new VideoModeSettingViewController(style, this);
    m_viewController->move(0, 0);
    setFixedSize(m_viewController->width(), m_viewController->height() + 15);
    applyTheme();
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
}

VideoModeSettingWndCtrl::~VideoModeSettingWndCtrl() = default;

void VideoModeSettingWndCtrl::applyTheme()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor());
    setPalette(palette);
    setAutoFillBackground(true);
}

void VideoModeSettingWndCtrl::setVideoMode(int mode)
{
    m_viewController->setMode(mode);
}

void VideoModeSettingWndCtrl::setProjection(int projection)
{
    m_viewController->setProjection(projection);
}

// A delegate set here is told of each later setVideoMode, so give the starting mode first if it
// should not hear of it.
void VideoModeSettingWndCtrl::setDelegate(VideoModeSettingViewControllerDelegate *delegate)
{
    m_viewController->setDelegate(delegate);
}

int VideoModeSettingWndCtrl::videoMode() const
{
    return m_viewController->mode();
}

int VideoModeSettingWndCtrl::projection() const
{
    return m_viewController->projection();
}

int VideoModeSettingWndCtrl::runModal(QWidget *parentWindow)
{
    if (parentWindow) {
        // The window's frame is known once its platform window exists.
        winId();
        // For example, a parent at x = 100 that is 1000 wide and an own frame 460 wide give 100 +
        // 540 / 2 = 370.
        const QRect parent = parentWindow->window()->frameGeometry();
        const QSize own = frameGeometry().size();
        move(parent.x() + (parent.width() - own.width()) / 2, parent.y() + 30);
    }
    return exec();
}

// Escape and the close button both end here, so exec returns kAbortResponse instead of
// QDialog::Rejected, and the dialog emits finished but not rejected.
void VideoModeSettingWndCtrl::reject()
{
    hide();
    done(kAbortResponse);
}
