#pragma once

#include "ObserverToken.h"
#include "PreferenceWndModel.h"
#include "ZQToolBarDelegate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class CMMenuItem;
class FSTabIndicator;
class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;
class QGridLayout;
class QLineEdit;
class QStackedWidget;
class ZQToolBar;
class ZQToolBarItem;

// The Preferences window: General, Convert, Download (while downloading is offered) and Location tabs,
// with Reset, Cancel and OK. Nothing is stored while the user edits; OK writes what the user changed
// and posts "Noticication-Named-Preferences-Update", Cancel and the close box drop the edits.
//
// The application keeps one for the life of the process and calls setupViewDefault() before each
// showing. Folder choices open a window-modal panel and answer later; a folder the user cannot write
// into is refused with a warning and the panel comes back.
class PreferenceWndCtr : public QWidget, public ZQToolBarDelegate
{
    Q_OBJECT
public:
    // Opens a folder panel over the window and calls done with the chosen folder, or an empty text
    // when the user cancelled. Tests put their own in.
    using FolderChooser = std::function<void(QWidget *window, std::function<void(const QString &)> done)>;

    // Tags of the tool bar items and of the Location buttons.
    enum Tab { GeneralTab = 0, ConvertTab = 1, DownloadTab = 2, LocationTab = 3 };
    enum LocationButton { ChangeDownloaded = 1, ResetDownloaded = 2, ChangeConverted = 5, ResetConverted = 6 };

    // allowDownload: the server switch leaves the Download page on.
    explicit PreferenceWndCtr(bool allowDownload, QWidget *parent = nullptr);
    ~PreferenceWndCtr() override;

    bool allowDownload() const { return m_model.allowDownload(); }
    static bool allowBurn() { return PreferenceWndModel::allowBurn(); }

    // Reloads every control from the stored settings.
    void setupViewDefault();
    // Shows the window as an ordinary window and brings it to the front.
    void showWindow();

    void clickBtnOk();
    void clickBtnCancel();
    void clickBtnReset();
    void resetWarningChange();
    void clickLocationBtnChange(int tag);
    void clickLocationBtnReset(int tag);
    void toolBarItemChanged(ZQToolBarItem *item);

    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    // The controls, by the settings key they edit (null when the window has none for the key).
    MGCheckButton *checkBox(const QString &key) const { return m_checks.value(key); }
    MGPullDownButton *pullDown(const QString &key) const { return m_pullDowns.value(key); }
    QLineEdit *pathField(const QString &key) const { return m_paths.value(key); }
    MGHoverButton *okButton() const { return m_btnOk; }
    MGHoverButton *cancelButton() const { return m_btnCancel; }
    MGHoverButton *resetButton() const { return m_btnReset; }
    MGHoverButton *resetWarningsButton() const { return m_btnResetWarnings; }
    MGHoverButton *locationButton(int tag) const { return m_locationButtons.value(tag); }
    ZQToolBar *toolBar() const { return m_toolBar; }
    // The tab on show.
    int currentTab() const;
    const PreferenceWndModel &model() const { return m_model; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildToolBar();
    QWidget *buildGeneral();
    QWidget *buildConvert();
    QWidget *buildDownload();
    QWidget *buildLocation();
    void addLocationRow(QGridLayout *grid, const QString &title, const QString &key, int changeTag, int resetTag);
    MGCheckButton *addCheckBox(const QString &key, const QString &title, QWidget *page);
    MGPullDownButton *addPullDown(const QString &key, const QString &label, QWidget *page);
    void fillPullDown(const QString &key, const QList<std::pair<QString, int>> &items);
    void watchPullDown(const QString &key);
    void choose(const QString &key, CMMenuItem *item);
    void rebuildQualityMenu();
    void showValues();
    void chooseFolder(const QString &key);
    void theme();

    PreferenceWndModel m_model;
    FolderChooser m_chooseFolder;
    QHash<QString, MGCheckButton *> m_checks;
    QHash<QString, MGPullDownButton *> m_pullDowns;
    QHash<QString, QLineEdit *> m_paths;
    QHash<int, MGHoverButton *> m_locationButtons;
    ZQToolBar *m_toolBar = nullptr;
    FSTabIndicator *m_tabIndicator = nullptr;
    QWidget *m_lineView = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QHash<int, QWidget *> m_tabPages; // by tab tag
    MGHoverButton *m_btnReset = nullptr;
    MGHoverButton *m_btnCancel = nullptr;
    MGHoverButton *m_btnOk = nullptr;
    MGHoverButton *m_btnResetWarnings = nullptr;
    bool m_choosingFolder = false;
    std::vector<ObserverToken> m_observers;
};
