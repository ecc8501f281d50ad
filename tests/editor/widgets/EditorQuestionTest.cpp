#include "EditorQuestion.h"
#include "MGMessageBox.h"
#include "SkinButton.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next message box by pressing one of its buttons once it is up.
void pressWhenShown(SkinButton *(MGMessageBox::*button)() const)
{
    QTimer::singleShot(50, [button] {
        auto *box = qobject_cast<MGMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        (box->*button)()->click();
    });
}

} // namespace

// The editor's questions ("Save" or "No" before cancelling or switching items) act on the answer of the
// real box: its other button must come back as the other answer, not as "box closed".
TEST(EditorQuestion, TheRealBoxsButtonsGiveTheEditorsAnswers)
{
    pressWhenShown(&MGMessageBox::threeButtonWidget);
    EXPECT_EQ(EditorQuestion::ask(QStringLiteral("Save?"), QStringLiteral("No"), QStringLiteral("Save"), nullptr), 2);
    pressWhenShown(&MGMessageBox::defaultButtion);
    EXPECT_EQ(EditorQuestion::ask(QStringLiteral("Save?"), QStringLiteral("No"), QStringLiteral("Save"), nullptr), 1);
}
