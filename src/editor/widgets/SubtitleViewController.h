#pragma once

#include "EditRecords.h"
#include "IM_MediaItem.h"
#include "PlayerViewController.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>

class CMMenu;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;
class QSlider;
class SubtitleViewControllerDelegate;

// The Subtitle tab: which subtitle goes into the output (none, an embedded stream or an added file)
// and how it looks (font, size 9..144, colour, transparency, height). Every change goes to the effect
// player and shows in the output preview. The tab keeps a byte copy of the item's external-subtitle
// record, and the embedded choice, for Cancel.
class SubtitleViewController : public QWidget
{
    Q_OBJECT
public:
    enum Position { Top, Middle, Bottom };
    static constexpr int kMinFontSize = 9;
    static constexpr int kMaxFontSize = 144;

    explicit SubtitleViewController(QWidget *parent = nullptr);
    ~SubtitleViewController() override;

    void setDelegate(SubtitleViewControllerDelegate *delegate) { m_delegate = delegate; }
    void setPlayerViewCtrl(PlayerViewController *controller) { m_playerViewCtrl = controller; }

    void initWhenWindowShow() { }
    void clearWhenWindowClose() { }
    void initExternalSubtitleFromMediaItem();
    void resetExternalSubtitleToMediaItem();
    bool isChanged() const { return m_changed; }
    void changeFont(const QFont &font);
    void changeColor(const QColor &color);

    // --- Actions
    // The choices in menu order: "No Subtitle", the added files, the embedded streams.
    QStringList choiceTitles() const;
    void selectChoice(int index);
    // Adds a subtitle file to the item and chooses it; false when the item cannot take it.
    bool addExternalSubtitle(const QString &path);
    void clickAddSubtitle();
    void clickSizeStep(int step);
    void sizeFieldEdited();
    void sizeFieldEditingFinished();
    void clickFontBtn();
    void clickColorBtn();
    void clickTransparencySlider(int value);
    void clickPositionSlider(int value);
    void clickBtnPostion(Position position);
    void clickReset();

    // --- Parts (tests, accessibility)
    MGPullDownButton *choiceButton() const { return m_popBtnSubtitle; }
    QLineEdit *sizeField() const { return m_editFontSize; }
    QLineEdit *fontField() const { return m_editFont; }
    QSlider *transparencySlider() const { return m_sldTran; }
    QSlider *positionSlider() const { return m_sldPos; }

private:
    IM_MediaItemPtr item() const;
    void resetSubtitleFont();
    void rebuildChoices();
    void applyFontSize(int size);

    SubtitleViewControllerDelegate *m_delegate = nullptr;
    QPointer<PlayerViewController> m_playerViewCtrl;
    std::unique_ptr<tagExternalSubtitle> m_pExterSubtitle;
    int m_selectedSubtitleBackup = -1;
    QVariant m_noSubtitleBackup;
    IM_MediaItemPtr m_backupItem;
    bool m_changed = false;
    MGPullDownButton *m_popBtnSubtitle = nullptr;
    CMMenu *m_choiceMenu = nullptr;
    MGHoverButton *m_btnAdd = nullptr;
    QLineEdit *m_editFont = nullptr;
    QLineEdit *m_editFontSize = nullptr;
    QLabel *m_fontStyle = nullptr;
    MGHoverButton *m_btnFont = nullptr;
    MGHoverButton *m_btnColor = nullptr;
    MGHoverButton *m_btnIncSize = nullptr;
    MGHoverButton *m_btnRedSize = nullptr;
    QSlider *m_sldTran = nullptr;
    QLabel *m_tranLabel = nullptr;
    QSlider *m_sldPos = nullptr;
    QLabel *m_posLabel = nullptr;
    MGHoverButton *m_posButtons[3] {};
    MGHoverButton *m_btnReset = nullptr;
    QColor m_color;
};
