#pragma once

#include "EditRecords.h"
#include "IM_MediaItem.h"
#include "PlayerViewController.h"
#include "VideoEffectCatalogue.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class EffectViewControllerDelegate;
class ImageBrowserView;
class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QSlider;

// The Effect tab: brightness, contrast and saturation, the deinterlace style, automatic enhancement
// and one filter of the catalogue picked from a thumbnail grid. Every change goes to the effect
// player (which writes the item's effect record); the tab keeps a byte copy of the record for Cancel
// and can copy the picture settings to every other item of the list.
class EffectViewController : public QWidget
{
    Q_OBJECT
public:
    enum Slider { Brightness, Contrast, Saturation };

    explicit EffectViewController(QWidget *parent = nullptr);
    ~EffectViewController() override;

    void setDelegate(EffectViewControllerDelegate *delegate) { m_delegate = delegate; }
    void setPlayerViewCtrl(PlayerViewController *controller) { m_playerViewCtrl = controller; }

    void initEffectFromMediaItem();
    void resetEffectToMediaItem();
    bool isChanged() const { return m_changed; }

    // --- Actions
    void clickSlider(Slider slider, int value);
    void setDinterlace(int style);
    void clickEnhance(bool on);
    void changeEffectIndex(int index);
    void clickReset();
    void clickApplyEffectToAllBtn();

    // --- Parts (tests, accessibility)
    const QList<VideoEffectEntry> &catalogue() const { return m_newEffectArray; }
    ImageBrowserView *imageBrowser() const { return m_imageBrowser; }
    QSlider *slider(Slider which) const { return m_sliders[which]; }
    MGPullDownButton *deinterlaceButton() const { return m_deinterlace; }
    MGCheckButton *enhanceCheckBox() const { return m_enhance; }

private:
    IM_MediaItemPtr item() const;
    void showValue(Slider which, int value);

    EffectViewControllerDelegate *m_delegate = nullptr;
    QPointer<PlayerViewController> m_playerViewCtrl;
    QList<VideoEffectEntry> m_newEffectArray;
    std::optional<tagEffectData> m_pEffectData;
    bool m_changed = false;
    QSlider *m_sliders[3] {};
    QLabel *m_values[3] {};
    MGPullDownButton *m_deinterlace = nullptr;
    MGCheckButton *m_enhance = nullptr;
    ImageBrowserView *m_imageBrowser = nullptr;
    MGHoverButton *m_btnReset = nullptr;
    MGHoverButton *m_btnApply = nullptr;
};
