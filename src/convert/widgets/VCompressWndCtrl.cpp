/*
 * Puts the compression settings view into a modal dialog and turns each way of closing it into 1
 * or 0. The settings themselves live in the view; the window keeps only the item and the settings
 * it was opened with. The caller sets those first, then calls runModalWithMediaItem(), and reads
 * compressParam() after a 1.
 */
#include "VCompressWndCtrl.h"

#include "DialogLook.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "VCompressSettingViewCtrl.h"
#include "WidgetHelpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

VCompressWndCtrl::VCompressWndCtrl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(Localizer::string(QStringLiteral("Your preferred output size")));
    // Style 0 leaves out the reduction and the format list.
    m_settings = new VCompressSettingViewCtrl(0, this);
    m_bottomBar = new QFrame(this);
    m_reset = new MGHoverButton(m_bottomBar);
    m_ok = new MGHoverButton(m_bottomBar);
    m_reset->setTitle(Localizer::string(QStringLiteral("Reset")));
    m_ok->setTitle(Localizer::string(QStringLiteral("OK")));
    m_ok->setButtonDisplayType(3);
    m_reset->setButtonDisplayType(4);
    for (MGHoverButton *b : {m_reset, m_ok})
        b->setMinimumSize(90, 32);

    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(20, 10, 20, 10);
    bar->addStretch(1);
    bar->addWidget(m_reset);
    bar->addWidget(m_ok);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_settings, 1);
    column->addWidget(m_bottomBar);
    setMinimumWidth(460);

    connect(m_ok, &QAbstractButton::clicked, this, &VCompressWndCtrl::clickBtnOk);
    connect(m_reset, &QAbstractButton::clicked, this, &VCompressWndCtrl::clickBtnReset);

    applyTheme();
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
}

void VCompressWndCtrl::applyTheme()
{
    DialogLook::setBackground(*this, ThemeColor::videoCompressWndBGColor());
    DialogLook::setBackground(*m_bottomBar, ThemeColor::videoCompressBottomBarColor());
}

// The settings are kept as well as passed on, because runModalWithMediaItem() gives the view its
// item later and then has to apply them again.
void VCompressWndCtrl::setCompressParam(const QVariantMap &param)
{
    m_initialParam = param;
    m_settings->setCompressParam(param);
}

QVariantMap VCompressWndCtrl::compressParam() const
{
    return m_settings->compressParam();
}

int VCompressWndCtrl::runModalWithMediaItem(IM_MediaItemPtr item)
{
    m_item = item;
    m_settings->setMediaItem(std::move(item));
    // A row compressed before opens with its own settings rather than the defaults.
    if (!m_initialParam.isEmpty())
        m_settings->setCompressParam(m_initialParam);
    // The window takes its final size first, since centring depends on it. Without a main window
    // an empty rectangle is passed.
    adjustSize();
    WidgetHelpers::moveWindowToCenter(
        this,
        WidgetHelpers::applicationMainWindow() ? WidgetHelpers::applicationMainWindow()->frameGeometry() : QRect());
    return exec();
}

void VCompressWndCtrl::clickBtnOk()
{
    // A size still being typed counts.
    m_settings->endEditing();
    hide();
    done(1);
}

void VCompressWndCtrl::clickBtnCancel()
{
    hide();
    done(0);
}

// m_initialParam is left alone, so this affects only what the view shows now.
void VCompressWndCtrl::clickBtnReset()
{
    m_settings->resetAll();
}

// QDialog calls this for Escape and for the close box, so both end with 0 just like Cancel.
void VCompressWndCtrl::reject()
{
    clickBtnCancel();
}

// Keys that do not press OK go on to QDialog, which handles Escape.
void VCompressWndCtrl::keyPressEvent(QKeyEvent *event)
{
    if (!DialogLook::pressDefaultOnReturn(*event, *m_ok))
        QDialog::keyPressEvent(event);
}
