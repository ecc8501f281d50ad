// The custom-name prompt: its texts, OK refused while the name is empty, and the answers.

#include "CustomNameWndCtl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(CustomNameWndCtl, AnswersOneWithANameAndZeroOtherwise)
{
    CustomNameWndCtl prompt;
    EXPECT_EQ(prompt.lblCustomCaption()->text(), QStringLiteral("Please input a name for your customized format:"));
    EXPECT_EQ(prompt.btnOK()->text(), QStringLiteral("OK"));
    EXPECT_EQ(prompt.btnCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(prompt.btnOK()->isDefault());

    struct Case
    {
        QString typed;
        bool cancel;
        int answer;
    };
    const Case cases[] = {
        {QStringLiteral("Phone clip"), false, 1},
        {QStringLiteral("Dropped"), true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        bool emptyRefused = false;
        QTimer::singleShot(0, &prompt, [&] {
            // Left from the last run: the field starts empty, and OK does nothing then.
            EXPECT_TRUE(prompt.txtEncSaveName()->text().isEmpty());
            QTest::mouseClick(prompt.btnOK(), Qt::LeftButton);
            emptyRefused = prompt.isVisible();
            QTest::keyClicks(prompt.txtEncSaveName(), c.typed);
            QTest::mouseClick(c.cancel ? prompt.btnCancel() : prompt.btnOK(), Qt::LeftButton);
        });
        EXPECT_EQ(prompt.runModal(), c.answer);
        EXPECT_TRUE(emptyRefused);
        EXPECT_EQ(prompt.customName(), c.typed);
    }

    // Closing the window is a cancel.
    QTimer::singleShot(0, &prompt, [&] {
        QTest::keyClicks(prompt.txtEncSaveName(), QStringLiteral("x"));
        prompt.close();
    });
    EXPECT_EQ(prompt.runModal(), 0);
}

} // namespace
