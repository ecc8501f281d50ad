// The subtitle open panel with its encoding pop-up: filled when opened, its choice read back.

#include "EncodeOpenPanel.h"

#include "EncodingPopUpButton.h"
#include "SubtitleDefaultEncoding.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

TEST(EncodeOpenPanel, OpensWithTheEncodingsAndHandsBackTheResult)
{
    QMainWindow window;
    window.show();
    EncodeOpenPanel panel;
    EXPECT_EQ(panel.fileMode(), QFileDialog::ExistingFile);
    ASSERT_TRUE(panel.popBtnEncodeList());
    EXPECT_EQ(panel.popBtnEncodeList()->count(), 0);

    int result = -2;
    panel.beginSheetModalForWindow(&window, [&](int r) { result = r; });
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowModality(), Qt::WindowModal);
    // "Automatic" and the default list.
    EXPECT_EQ(panel.popBtnEncodeList()->count(), SubtitleDefaultEncoding::defaultEncodingList().size() + 1);
    panel.reject();
    EXPECT_EQ(result, int(QDialog::Rejected));
}
