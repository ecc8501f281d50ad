// The camera manager as the widget toolkit's camera directory: the panel background's camera pop-up
// lists the camcorders the manager loaded and asks the manager to show one.
#include "CameraDeviceDirectoryBridge.h"

#include "CMMenuItem.h"
#include "CameraShowInfoDelegate.h"
#include "CameraTestSupport.h"
#include "ImagePopupButton.h"
#include "PopupBackgroundView.h"
#include "TempHome.h"
#include "ZQMediaFileInfo.h"

#include <gtest/gtest.h>

using namespace CameraTestSupport;

namespace {

// Records the ids in the order the delegate is called, so the test can tell which camera was asked
// for and how often.
class ShownIDs : public CameraShowInfoDelegate
{
public:
    QStringList ids;
    void notifyShowCameraInfoForID(const QString &id) override { ids << id; }
};

// Follows one camcorder from plugging in to unplugging. The pop-up shows only after the loader has
// delivered an item for it, and the shared directory exists only between installFor() and the end
// of the manager.
TEST(CameraDirectory, ThePopUpFollowsTheManagerItIsInstalledBy)
{
    // Held by pointer so the manager can be destroyed in mid-test, while the view is still alive.
    auto world = std::make_unique<FakeCameraWorld>();
    ShownIDs shown;
    world->manager->setShowInfoDelegate(&shown);
    EXPECT_EQ(CameraDeviceDirectory::shared(), nullptr);
    CameraDeviceDirectoryBridge::installFor(*world->manager);
    ASSERT_NE(CameraDeviceDirectory::shared(), nullptr);

    PopupBackgroundView view;
    view.addImagePopupButton(QStringLiteral("Big_PopUpMiddle"));
    EXPECT_TRUE(view.popupButton()->isHidden());

    const QString root = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("cam"));
    makeTree(root, {QStringLiteral("AVCHD/BDMV/STREAM/00000.MTS")});
    world->volumes->set({volume(QStringLiteral("sdd1"), root)});
    // The request does not have to be there when set() returns, so the test waits for it before
    // reading requests.at(0). That first request is answered under the number 1.
    ASSERT_TRUE(waitUntil([&] { return world->loader->requests.size() == 1; }));
    world->loader->start(1);
    auto info = std::make_shared<ZQMediaFileInfo>();
    // The path comes from the request itself, so the item describes the file the manager asked
    // for.
    info->mediaFileName = world->loader->requests.at(0).paths.at(0);
    ZQProgramInfo program;
    program.mediaLength = 1;
    info->programInfos << program;
    world->loader->end(1, {IM_MediaItem::create(program, info)});
    ASSERT_TRUE(waitUntil([&] { return !view.popupButton()->isHidden(); }));
    ASSERT_EQ(view.popupButton()->numberOfItems(), 1);
    EXPECT_EQ(view.popupButton()->itemAtIndex(0)->title(), QStringLiteral("Camco HD-1"));
    view.popupButton()->itemAtIndex(0)->performAction();
    // The id passed on is the folder the camera is mounted at, not the volume's "sdd1".
    EXPECT_EQ(shown.ids, QStringList {root});

    // Unplugged: the pop-up hides again.
    world->volumes->set({});
    ASSERT_TRUE(waitUntil([&] { return view.popupButton()->isHidden(); }));

    // The directory goes with its manager.
    world.reset();
    EXPECT_EQ(CameraDeviceDirectory::shared(), nullptr);
}

} // namespace
