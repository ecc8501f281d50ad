#pragma once

#include "CMMenu.h"
#include "IM_MediaItem.h"
#include "LoadSubtitleManagerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class EncodingPopUpButton;
class MGPullDownButton;
class QFileDialog;

// The subtitle menu of one media item: "No Subtitle", the embedded tracks, the subtitle files beside
// the source and "Add Subtitles", shown by a pull-down button; choosing an entry applies it to the item
// (SubtitleChoice) and tells the delegate. "Add Subtitles" opens a file panel that also asks for the
// file's text encoding; the panel is window-modal and answers later, the caller never waits for it.
//
// Each conversion row owns a manager; the preferences use the shared one for their encoding menu.
// Main thread only.
class LoadSubtitleManager : public QObject
{
    Q_OBJECT
public:
    explicit LoadSubtitleManager(QObject *parent = nullptr);
    ~LoadSubtitleManager() override;

    // The shared manager, created on first use; tests may install a fresh one (nullptr: a new one
    // on next use).
    static LoadSubtitleManager &shareManager();
    static void installSharedForTesting(std::unique_ptr<LoadSubtitleManager> manager);

    LoadSubtitleManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(LoadSubtitleManagerDelegate *delegate) { m_delegate = delegate; }

    // Binds an item and its pull-down: rebuilds the menu, hands it to the button and shows the entry
    // of the item's current choice. With `attachMenu` false the button keeps no menu (a conversion
    // row shows its subtitle window instead) and the manager leaves the button alone.
    void setSubTitleMenuWithMediaItemEx(IM_MediaItemPtr item, MGPullDownButton *button, bool attachMenu = true);
    // Rebuilds the menu from the item (none for an item without video) and answers it.
    CMMenu *subTitleMenuEx();
    CMMenu *currentMenu() const { return m_menu; }
    CMMenuItem *selectedItem() const { return m_selected; }
    // The item's external subtitle files (found beside the source the first time).
    QStringList externalSubtitle();
    // Forgets the delegate, the item, the menu and the button.
    void clearSubTitleMenu();
    // Chooses "No Subtitle" without a click.
    void setNoSubTitleEx();

    // Entry actions.
    void clickInsetChangeSubtitleEx(CMMenuItem *entry);
    void clickChangeExternalSubtitleEx(CMMenuItem *entry);
    // Opens the file panel (entry may be null when the owner offers it from a button of its own).
    // Returns at once; the choice is applied when the panel closes.
    void clickLoadSubtitleEx(CMMenuItem *entry);
    // The panel while it is open (null otherwise), and its encoding pop-up.
    QFileDialog *openPanel() const;
    EncodingPopUpButton *openPanelEncodingButton() const;

    // A themed encoding menu of the list ("Automatic" first, the stored default ticked); choosing an
    // entry ticks it alone.
    std::unique_ptr<CMMenu> subTitleEncodeMenuWithArrayEx(const QList<int> &numbers);
    // Hands a button the themed encoding menu of the default list (the preferences' encoding choice).
    void setSubTitleEncodingsMenuForUserDefaultWithButtonEx(MGPullDownButton *button);
    static void clickChangeSubtitleEcodeEx(CMMenuItem *entry);

private:
    void rebuildMenu();
    void showSelectedOnButton();
    void tickOnly(CMMenuItem *entry);
    void notifyDelegate();
    void panelFinished(int result, CMMenuItem *sender);

    IM_MediaItemPtr m_item;
    LoadSubtitleManagerDelegate *m_delegate = nullptr;
    QPointer<CMMenu> m_menu;
    QPointer<MGPullDownButton> m_button;
    QPointer<MGPullDownButton> m_encodeButton;
    QPointer<CMMenuItem> m_selected;
    QPointer<QFileDialog> m_panel;
    QPointer<EncodingPopUpButton> m_panelEncoding;
    bool m_attachMenu = true;
};
