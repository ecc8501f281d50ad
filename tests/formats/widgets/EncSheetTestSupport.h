#pragma once

#include "EncFormatMgr.h"
#include "EncSettingWindowCtl.h"
#include "MGPullDownButton.h"
#include "TempHome.h"
#include "UserDefaults.h"
#include "tagEncodeParamEx.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

// The application's own format catalogue (custom formats in the test's home) and fresh user
// defaults for every test; the first-use help stays closed unless a test asks for it.
class EncSheetFixture : public ::testing::Test
{
protected:
    using List = EncSettingSheetModel::List;

    void SetUp() override
    {
        UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
        UserDefaults::standard().setObject(QLatin1String(EncSettingWindowCtl::kSettingTipPopedKey), true);
        customFile = QString::fromStdString(TempHome::path()) + QStringLiteral("/CustomFormat2.pro");
        EncFormatMgr::installSharedManagerForTesting(
            std::make_unique<EncFormatMgr>(EncFormatMgr::defaultFormatFile(), customFile));
        catalogue = EncFormatMgr::sharedManager();
        ASSERT_TRUE(catalogue->isLoaded());
    }

    void TearDown() override
    {
        EncFormatMgr::installSharedManagerForTesting(nullptr);
        UserDefaults::installStandardForTesting(nullptr);
    }

    tagEncodeParamEx defaultsOf(int formatID) const
    {
        tagEncodeParamEx p;
        std::memset(&p, 0, sizeof p);
        if (const FormatItemPtr format = catalogue->formatItemForID(formatID))
            format->getDefaultSettings(&p);
        return p;
    }

    std::unique_ptr<EncSettingWindowCtl> sheetFor(int formatID)
    {
        auto sheet = std::make_unique<EncSettingWindowCtl>();
        const FormatItemPtr format = catalogue->formatItemForID(formatID);
        EXPECT_TRUE(format) << formatID;
        sheet->setFormatItem(format, defaultsOf(formatID));
        return sheet;
    }

    // Chooses an item of a pop-up's menu as the user does.
    static void pick(EncSettingWindowCtl &sheet, List list, const QString &title)
    {
        CMMenuItem *item = sheet.popUp(list)->cmmenu()->itemWithTitle(title);
        ASSERT_TRUE(item) << "no item " << title.toStdString() << " in "
                          << sheet.popUp(list)->itemTitles().join(QLatin1Char('|')).toStdString();
        item->performAction();
    }

    static QString shown(const EncSettingWindowCtl &sheet, List list) { return sheet.popUp(list)->title(); }

    // Runs action on the next modal sheet once its modal run has started; a sheet still open 20 s
    // later is cancelled so that a failing test cannot hang.
    static void whenSheetRuns(std::function<void(EncSettingWindowCtl &)> action)
    {
        QTimer::singleShot(0, qApp, [action] {
            auto *sheet = qobject_cast<EncSettingWindowCtl *>(QApplication::activeModalWidget());
            ASSERT_TRUE(sheet) << "no modal settings sheet";
            QPointer<EncSettingWindowCtl> guard(sheet);
            QTimer::singleShot(20000, qApp, [guard] {
                if (guard && guard->isVisible()) {
                    ADD_FAILURE() << "the sheet was left open";
                    guard->clickBtnCancel();
                }
            });
            action(*sheet);
        });
    }

    QString customFile;
    EncFormatMgr *catalogue = nullptr;
};
