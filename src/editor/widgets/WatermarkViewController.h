#pragma once

#include "EditRecords.h"
#include "IM_MediaItem.h"
#include "PlayerViewController.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <optional>

class MGCheckButton;
class MGHoverButton;
class QLabel;
class QLineEdit;
class QSlider;
class WatermarkViewControllerDelegate;

// The Watermark tab: none, an image or a text over the output picture, its transparency, and the
// text's font and colour. The place is dragged in the rectangle editor over the output preview. Every
// change goes to the effect player or the item's watermark record; the tab keeps a byte copy of the
// record for Cancel and can copy the whole record to every other item of the list.
class WatermarkViewController : public QWidget
{
    Q_OBJECT
public:
    enum Kind { NoWatermark = 0, Image = 1, Text = 2 };

    explicit WatermarkViewController(QWidget *parent = nullptr);
    ~WatermarkViewController() override;

    void setDelegate(WatermarkViewControllerDelegate *delegate) { m_delegate = delegate; }
    void setPlayerViewCtrl(PlayerViewController *controller) { m_playerViewCtrl = controller; }

    void initWaterMarkFromMediaItem();
    void resetWaterMarkToMediaItem();
    bool isChanged() const { return m_changed; }
    // Applies the kind whose radio button is on.
    void selectWaterMarkType();
    // From the font and colour panels while this tab is shown.
    void changeFont(const QFont &font);
    void changeColor(const QColor &color);

    // --- Actions
    void clickKind(Kind kind);
    // The image chooser's answer (the chooser itself calls this).
    void chooseWatermarkImage(const QString &path);
    void clickLoadWatermarkImageBtn();
    void clickSetFontBtn();
    void clickWatermarkTransparencySlider(int value);
    void controlTextDidChange(const QString &text);
    void clickApplyToAllBtn();

    // --- Parts (tests, accessibility)
    Kind kind() const;
    QSlider *transparencySlider() const { return m_sldTransparency; }
    QLabel *transparencyLabel() const { return m_textTransparency; }
    QLineEdit *textField() const { return m_txtWaterMark; }
    QLineEdit *imagePathField() const { return m_txtImagePath; }
    MGCheckButton *radio(Kind kind) const { return m_radios[kind]; }

private:
    IM_MediaItemPtr item() const;
    void checkWatermarkCropWndStatus();
    // Gives the watermark its place in the item when it has none, and fits a text's box to the text.
    void placeWatermarkBox();
    void setTransValue(int value);

    WatermarkViewControllerDelegate *m_delegate = nullptr;
    QPointer<PlayerViewController> m_playerViewCtrl;
    MGCheckButton *m_radios[3] {};
    QLineEdit *m_txtImagePath = nullptr;
    MGHoverButton *m_btnLoadImage = nullptr;
    QLineEdit *m_txtWaterMark = nullptr;
    MGHoverButton *m_btnFont = nullptr;
    QSlider *m_sldTransparency = nullptr;
    QLabel *m_textTransparency = nullptr;
    MGHoverButton *m_btnApplyToAll = nullptr;
    std::unique_ptr<tagWatermarkEffect> m_pWatermarkEffect;
    bool m_changed = false;
};
