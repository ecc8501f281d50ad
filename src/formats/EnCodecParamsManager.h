#pragma once

#include "EncFormatMgr.h"
#include "EncSettingSheet.h"
#include "FormatItem.h"
#include "tagEncodeParamEx.h"

#include <QString>

#include <functional>
#include <memory>

class EnCodecParamsManagerDelegate;
class UserDefaults;

// The output format and encoding parameters chosen in the format picker: remembered across launches
// in the user defaults, edited in the settings sheet and turned into named custom formats of the
// catalogue.
//
// User-defaults keys start with the application's bundle name ("Vantiqa"): "<name>/LastUsedFormatID"
// (the format, read back at the next start) and "<name>LastUsedEnc/<field>" (the record's fields,
// written for other tools; the parameters themselves always come back from the format's defaults).
//
// Collaborators are not owned: the catalogue and the user defaults outlive the manager, the delegate
// is an observer whose owner removes it before it goes. Main thread only.
class EnCodecParamsManager
{
public:
    using SheetFactory = std::function<std::unique_ptr<EncSettingSheet>()>;
    // Shows a warning over the settings sheet.
    using WarningPresenter = std::function<void(const QString &message)>;
    // Sends one analytics event (category, action, label, value).
    using AnalyticsSender = std::function<void(const QString &, const QString &, const QString &, int)>;

    // nullptr collaborators mean the shared catalogue and the standard user defaults. Loads the last
    // used format at once.
    explicit EnCodecParamsManager(EncFormatMgr *catalogue = nullptr, UserDefaults *defaults = nullptr);
    ~EnCodecParamsManager();
    EnCodecParamsManager(const EnCodecParamsManager &) = delete;
    EnCodecParamsManager &operator=(const EnCodecParamsManager &) = delete;

    EnCodecParamsManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(EnCodecParamsManagerDelegate *delegate) { m_delegate = delegate; }
    void setSheetFactory(SheetFactory factory) { m_sheetFactory = std::move(factory); }
    void setWarningPresenter(WarningPresenter presenter) { m_warningPresenter = std::move(presenter); }
    void setAnalyticsSender(AnalyticsSender sender) { m_analytics = std::move(sender); }

    // The key prefix: the bundle name of the application's information file.
    static QString keyPrefix();
    static QString lastUsedFormatIDKey();

    // Takes the last used format (or the catalogue's default when it is unknown) and fills the record
    // with its defaults.
    void loadUserDefineEncodeParam();
    // Writes the format ID and every field of the record to the user defaults.
    void saveUserDefineEncodeParam();

    // Makes the format current with its default parameters, saves them and tells the delegate.
    // Nothing for a negative, unknown or already current ID.
    void selectedFormatForID(int formatID);
    // Runs the settings sheet on the format; a confirmed sheet either saves the parameters for the
    // format or, when the user changed them under a new name, makes a custom format of them.
    void editFormatForID(int formatID, bool isAudio, bool creating = false);
    // Stores the current parameters as a custom format named title, made from base.
    FormatItemPtr saveCustomeFormat(const FormatItemPtr &base, const QString &title);
    bool deleteCustomFormatForID(int formatID, EncFormatError *error = nullptr);
    // Whether the settings sheet may close with that name: not empty, and no catalogue format has it
    // unless it is the custom format being edited. A taken name shows the warning.
    bool willDoneIfContinue(const QString &title, const FormatItemPtr &sheetFormat);
    void saveCustomEncodeParamToCustomFormatFile() { }

    tagEncodeParamEx *currntEncodeParam() { return m_param.get(); }
    const tagEncodeParamEx *currntEncodeParam() const { return m_param.get(); }
    int currentFormatID() const { return m_currentFormatID; }
    int currentCategoryID() const;
    int defaultFormatID() const;
    int defaultCategoryID() const;
    bool currentFormatIsHttpMP4() const;
    QString currentFormatName() const;
    QString currentDeviceName() const;

    // The label of the analytics event sent after the settings sheet: the format's category title,
    // then the size, video and audio bit rates ("Smart" for the fields the format's defaults leave
    // automatic) and the two codecs.
    static QString customFormatAnalyticsLabel(const FormatItem &format, const tagEncodeParamEx &param);
    // The message the picker shows when a custom format could not be written (permission or write
    // errors); empty for other errors, which are only logged.
    static QString customFormatFailureMessage(const EncFormatError &error);

    // The frame rate as the user defaults keep it: cut to two decimals after adding 0.001.
    static double storedFrameRate(double rate);

private:
    FormatItemPtr currentFormat() const;
    void fillDefaults(const FormatItemPtr &format);

    EncFormatMgr *m_catalogue = nullptr;
    UserDefaults *m_defaults = nullptr;
    EnCodecParamsManagerDelegate *m_delegate = nullptr;
    SheetFactory m_sheetFactory;
    WarningPresenter m_warningPresenter;
    AnalyticsSender m_analytics;
    int m_currentFormatID = -1;
    std::unique_ptr<tagEncodeParamEx> m_param;
    std::unique_ptr<EncSettingSheet> m_sheet;
};
