/*
 * Reads and writes the page's choices straight through UserDefaults, with no copy held in memory,
 * so each call sees the stored state. The output folder depends on two settings together: choosing
 * a folder switches same-as-source off and remembers the path, while the remembered path survives
 * switching it on.
 */
#include "ConvertPageSettings.h"

#include "AppPaths.h"
#include "CommonFunUI.h"
#include "IM_MediaItemExtended.h"
#include "OutputFolder.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace ConvertPageSettings {

namespace {

// These strings identify settings already stored for users; a changed spelling would lose their
// saved choices.
const QString kMergeKey = QStringLiteral("MegerConvertOneMode");
const QString kSpeedUpKey = QStringLiteral("SpeedUpConvert");
const QString kSameAsSourceKey = QStringLiteral("ConvertSameAsSource");
const QString kFolderKey = QStringLiteral("convertedPath");

// Synchronizes at once, so a flipped switch does not wait for a later write.
void store(const QString &key, bool value)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(key, value);
    defaults.synchronize();
}

} // namespace

bool mergeMode()
{
    return UserDefaults::standard().boolForKey(kMergeKey);
}

void setMergeMode(bool on)
{
    store(kMergeKey, on);
}

bool highSpeed()
{
    return UserDefaults::standard().boolForKey(kSpeedUpKey);
}

bool toggleHighSpeed()
{
    const bool on = !highSpeed();
    store(kSpeedUpKey, on);
    return on;
}

bool sameAsSource()
{
    return UserDefaults::standard().boolForKey(kSameAsSourceKey);
}

void setSameAsSource(bool on)
{
    store(kSameAsSourceKey, on);
}

QString outputFolder()
{
    const QString remembered = AppPaths::expandTilde(CommonFunUI::dirForPreferencesKey(kFolderKey));
    return remembered.isEmpty() ? Extended::defaultConvertedFolder() : remembered;
}

OutputMenuState outputMenuState()
{
    OutputMenuState state;
    state.folderTitle = QFileInfo(outputFolder()).fileName();
    const QString converted = Extended::defaultConvertedFolder();
    state.convertedFolderTitle = QFileInfo(converted).fileName();
    // Both paths are cleaned first, so "/a/b/" and "/a/b" count as the same folder.
    state.convertedFolderShown = QDir::cleanPath(outputFolder()) != QDir::cleanPath(converted);
    const bool beside = sameAsSource();
    state.checkedTag = beside ? SameAsSourceItem : DefaultFolderItem;
    state.openButtonHidden = beside;
    return state;
}

bool chooseOutputFolder(const QString &folder)
{
    // All tests come before the first write, so a refused folder leaves the settings as they were.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || OutputFolder::folderStatus(folder) != OutputFolder::Usable)
        return false;
    UserDefaults::standard().setObject(kSameAsSourceKey, false);
    return CommonFunUI::setDir(folder, kFolderKey);
}

bool chooseDefaultOutputFolder()
{
    const QString converted = Extended::defaultConvertedFolder();
    // mkpath also succeeds when the folder already exists, so only a real failure stops here,
    // before any setting changes.
    if (!QDir().mkpath(converted))
        return false;
    UserDefaults::standard().setObject(kSameAsSourceKey, false);
    return CommonFunUI::setDir(converted, kFolderKey);
}

QString folderToReveal()
{
    return sameAsSource() ? QString() : outputFolder();
}

} // namespace ConvertPageSettings
