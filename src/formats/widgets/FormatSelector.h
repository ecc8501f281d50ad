#pragma once

#include "EnCodecParamsManager.h"
#include "EnCodecParamsManagerDelegate.h"
#include "FolderPermissionRepair.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class FormatSelectorDelegate;
class FormatSelectViewCtrl;
class QPropertyAnimation;
class QWidget;

// The output-format picker: one per process, a pop-over window over the owner's window with the
// catalogue's formats (FormatSelectViewCtrl). The owner makes itself the delegate, sets the format to
// show and pops the picker up; a click on a format hands its ID to the owner and closes the picker,
// as does a click elsewhere (the window losing activation), except while a custom format is edited.
//
// The picker owns the encode-parameter manager, is its delegate, and through it runs the settings
// sheet for custom formats. When a custom format cannot be written the user is offered "Fix": the
// brand's data folder gets its owner's read and write access back, as the user. Only when that fails
// because the folder belongs to another account is the user offered to give it back with
// administrator rights (ownership only, never more); a refused or cancelled request, like any other
// failure, is shown with the folder and the reason.
//
// Main thread only.
class FormatSelector : public QObject, public EnCodecParamsManagerDelegate
{
    Q_OBJECT
public:
    // Asks the "Fix" question over the picker; 1 when the user chose "Fix".
    using FixPrompt = std::function<int(const QString &message, const QRect &parentRect)>;
    // Tells the user something (a repair that failed).
    using Notice = std::function<void(const QString &message, const QRect &parentRect)>;

    // The shared picker, made on first use with the shared catalogue and standard user defaults.
    static FormatSelector &sharedFormatSelector();
    // The shared picker when one exists, else null (never makes one).
    static FormatSelector *existingSharedFormatSelector();
    // Replaces the shared picker (tests; null drops it).
    static void installSharedFormatSelectorForTesting(std::unique_ptr<FormatSelector> selector);
    // Clears the delegate of the shared picker when it is this one (an owner going away).
    static void forgetDelegate(FormatSelectorDelegate *delegate);
    // The settings sheet every picker made from now on uses (by default the real one).
    static void setDefaultSheetFactory(EnCodecParamsManager::SheetFactory factory);

    explicit FormatSelector(EncFormatMgr *catalogue = nullptr, UserDefaults *defaults = nullptr);
    ~FormatSelector() override;

    // Shown: dismisses. Otherwise shows with topLeft (global, y down) as the window's corner, moved as
    // little as needed to keep the picker on the screen.
    void popupAtLocation(const QPoint &topLeft, QWidget *parentWindow);
    void show(const QPoint &topLeft, QWidget *parentWindow);
    void dismiss();
    bool isShown() const { return m_show; }

    void setFormatID(int formatID);
    int formatID() const { return m_formatID; }
    FormatSelectorDelegate *delegate() const { return m_delegate; }
    void setDelegate(FormatSelectorDelegate *delegate) { m_delegate = delegate; }

    EnCodecParamsManager &enCodecParamsManager() { return *m_enCodecParamsManager; }
    QWidget *window() const { return m_window.data(); }
    FormatSelectViewCtrl *viewController() const;
    bool canDismiss() const { return m_canDidmiss; }

    // Where the picker goes over a window (global, y down): the window's right edge less 574 points
    // (874 for one row) and its top edge less 156.
    static QPoint popupLocation(const QRect &windowFrame, bool forRow);

    // --- seams -----------------------------------------------------------------------------------
    void setSheetFactory(EnCodecParamsManager::SheetFactory factory);
    void setFixPrompt(FixPrompt prompt) { m_fixPrompt = std::move(prompt); }
    // Asks whether to repair with administrator rights; 1 when the user agreed.
    void setElevationPrompt(FixPrompt prompt) { m_elevationPrompt = std::move(prompt); }
    void setNotice(Notice notice) { m_notice = std::move(notice); }
    // How the repair changes a mode (FolderPermissionRepair's default unless set).
    void setRepairChangeMode(FolderPermissionRepair::ChangeMode changeMode) { m_changeMode = std::move(changeMode); }
    // The fade-out before the window closes (200 ms).
    void setFadeDuration(int milliseconds) { m_fadeMilliseconds = milliseconds; }
    // The folder "Fix" repairs: the brand's folder in the user's data folder.
    static QString brandFolder();

    // --- calls from the view controller ----------------------------------------------------------
    void selectedSubCategoryID(int formatID);
    // creating: "Create Custom" on the list's first format, rather than that format's modify button.
    void editSubCategoryItemID(int formatID, bool isAudio, bool creating = false);
    void deleteCustomSubItemID(int formatID, int defaultSubItemID);
    // The window lost activation.
    void windowDidResignKey();

    // --- EnCodecParamsManagerDelegate ------------------------------------------------------------
    void beginAddCustomFormat() override;
    void endAddCustomFormat() override;
    std::optional<QString> defaultVideoFourCC() override { return std::nullopt; }
    std::optional<QString> defaultAudeoFourCC() override { return std::nullopt; }
    bool implementsAddCustomFormatSuccessed() const override { return true; }
    void addCustomFormatSuccessed(int newFormatID) override;
    void addCustomFormatFailed(const EncFormatError &error) override;
    // The sheet's parameters were confirmed for the format itself: the owner gets the format with them,
    // as a choice, and the picker closes.
    void changedCurrentParam(const FormatItemPtr &format) override;

Q_SIGNALS:
    // The "Fix" repair ended (ok or not).
    void folderRepairFinished(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWindow(QWidget *parentWindow);
    void closeWindow();
    QRect windowFrame() const;
    void repairBrandFolder();
    void repairBrandFolderAsUser(bool mayElevate);
    void repairEnded(bool ok, const QString &message);

    EncFormatMgr *m_catalogue = nullptr;
    std::unique_ptr<EnCodecParamsManager> m_enCodecParamsManager;
    FormatSelectorDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_window;
    QPointer<FormatSelectViewCtrl> m_view;
    QPointer<QPropertyAnimation> m_fade;
    bool m_canDidmiss = true;
    bool m_show = false;
    int m_formatID = -1;
    int m_fadeMilliseconds = 200;
    FixPrompt m_fixPrompt;
    FixPrompt m_elevationPrompt;
    Notice m_notice;
    FolderPermissionRepair::ChangeMode m_changeMode;
};
