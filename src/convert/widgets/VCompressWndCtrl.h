#pragma once

#include "IM_MediaItem.h"
#include "ObserverToken.h"

#include <QDialog>
#include <QVariantMap>

class MGHoverButton;
class QFrame;
class VCompressSettingViewCtrl;

// "Your preferred output size": the modal window a row's compress button opens. It hosts the
// compression settings view for the row's item and adds Reset, OK and the close box. The caller gives
// it the row's current settings, runs it and reads compressParam() when it answers 1 (OK); 0 (Cancel,
// Escape or the close box) means nothing changes. Return presses OK.
class VCompressWndCtrl : public QDialog
{
    Q_OBJECT
public:
    explicit VCompressWndCtrl(QWidget *parent = nullptr);

    // The settings the window opens with (the row's; empty for a row not yet compressed).
    void setCompressParam(const QVariantMap &param);
    QVariantMap compressParam() const;

    // Shows the item's settings, centred on the main window, and runs modally: 1 for OK, 0 otherwise.
    int runModalWithMediaItem(IM_MediaItemPtr item);
    IM_MediaItemPtr mediaItem() const { return m_item; }

    void clickBtnOk();
    void clickBtnCancel();
    // Every control back to its default; the row changes only on OK.
    void clickBtnReset();

    void reject() override;

    VCompressSettingViewCtrl *settingView() const { return m_settings; }
    MGHoverButton *okButton() const { return m_ok; }
    MGHoverButton *resetButton() const { return m_reset; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyTheme();

    IM_MediaItemPtr m_item;
    QVariantMap m_initialParam;
    VCompressSettingViewCtrl *m_settings = nullptr;
    QFrame *m_bottomBar = nullptr;
    MGHoverButton *m_reset = nullptr;
    MGHoverButton *m_ok = nullptr;
    ObserverToken m_themeObserver;
};
