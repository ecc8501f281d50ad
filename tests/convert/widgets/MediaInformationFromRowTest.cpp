// The convert page opens the media-information window for a row: modally, on the row's item, centred
// on the main window, and with the same window each time.

#include "ConvertViewCtrl.h"

#include "ConvertListMenu.h"
#include "ConvertTestSupport.h"
#include "DialogTestSupport.h"
#include "MediaInfomationWinCtrl.h"
#include "VideoStreamInfoViewCtrl.h"
#include "WidgetHelpers.h"

#include <QFileInfo>

using namespace ConvertTestSupport;
using DialogTestSupport::whenModal;

TEST_F(ConvertFixture, MediaInformationOpensForTheSelectedRowCentredOnTheMainWindow)
{
    // Declared before the page, which is given a pointer to it, so that it outlives the page.
    ScriptedDialogs dialogs;
    ConvertViewCtrl page;
    page.setDialogs(&dialogs);
    page.setGeometry(120, 80, 1000, 600);
    page.show();
    WidgetHelpers::setApplicationMainWindow(&page);
    const QString first = clip(1.0, QStringLiteral("first clip.mp4"));
    const QString second = clip(1.0, QStringLiteral("second clip.mp4"));
    page.addFilesFromOtherModel({first, second});
    page.startShowView();
    ConvertingViewCtrl &list = page.convertingList();
    // The rows do not have to be there when startShowView returns, so the test waits up to 30
    // seconds for both before indexing the list.
    ASSERT_TRUE(waitFor([&] { return list.getMediaNodeArray().size() == 2; }, 30000));

    QList<MediaInfomationWinCtrl *> windows;
    // The second row goes first, so the reused window has to switch to another item on the second
    // opening.
    for (int row : {1, 0}) {
        list.setSelectedRows({row});
        const IM_MediaItemPtr item = list.getMediaNodeArray()[row]->mediaItem();
        const QString name = QFileInfo(item->mediaPath()).completeBaseName();
        bool shown = false;
        // Set up before the menu action, because the window is modal: the checks run while it is
        // open, and closeClick lets the action return.
        whenModal<MediaInfomationWinCtrl>([&](MediaInfomationWinCtrl &w) {
            windows << &w;
            EXPECT_EQ(w.mediaItem(), item);
            // The line break after the name makes this a match of the whole name, such as "first
            // clip" for "first clip.mp4".
            EXPECT_TRUE(w.getBaseInfo().startsWith(QStringLiteral("Name: ") + name + QLatin1Char('\n')));
            ASSERT_EQ(w.videoPanels().size(), 1);
            EXPECT_EQ(w.videoPanels()[0]->title(), QStringLiteral("Video Stream#1"));
            const QPoint offset = w.frameGeometry().center() - page.frameGeometry().center();
            // The sum of both distances may reach 2, which leaves room for rounding of the
            // centres: an offset of (1, -1) still passes.
            EXPECT_LE(offset.manhattanLength(), 2);
            shown = true;
            w.closeClick();
        });
        list.performMenuAction(ConvertListMenu::Action::MediaInformation);
        EXPECT_TRUE(shown) << row;
    }
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0], windows[1]);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    // The page is a local, so it is withdrawn as main window before it is destroyed.
    WidgetHelpers::setApplicationMainWindow(nullptr);
}
