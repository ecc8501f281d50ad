// The window that asks for a page address when the clipboard holds none.

#include "MGHoverButton.h"
#include "PasteURLWndCtrl.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Text that is no address keeps the window open with its tip, shown whole between the field and the
// button; an address closes it.
TEST(PasteURLWindow, RefusesTextThatIsNoAddressWithTheWholeTipShown)
{
    PasteURLWndCtrl window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.urlField()->setText(QStringLiteral("hello world"));
    window.clickDownload();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isTipShown());
    QTest::qWait(20); // the layout's pass after the tip appeared

    const QLabel *tip = nullptr;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("Invalid URL")))
            tip = label;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_GE(tip->height(), tip->heightForWidth(tip->width())) << "the tip's lines fit its height";
    EXPECT_LE(tip->geometry().bottom(), window.downloadButton()->geometry().top());
    EXPECT_LE(window.downloadButton()->geometry().bottom(), window.height());

    window.urlField()->setText(QStringLiteral("https://example.org/v"));
    window.clickDownload();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.getURL(), QStringLiteral("https://example.org/v"));
}

} // namespace
