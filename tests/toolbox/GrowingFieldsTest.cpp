// The metadata editor's growing text fields and token fields: their heights, the edge that stays,
// typing names into tokens, what assistive tools see, and the editor's fields moving as they grow.
#include "GrowthFrame.h"
#include "MetaDataInfoWndCtrl.h"
#include "TSTTextGrowth.h"
#include "TSTTokenGrowth.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Used where a text field has to wrap at a width of 200 and grow beyond its first height.
const QString kLongText = u"A description long enough to wrap onto several lines of a field that is only two "
                          "hundred pixels wide, and then a few more words."_s;

// Lists the tokens by their accessible names, in the order tokenButtons gives them, so a
// comparison checks the order and what assistive tools are told as well.
QStringList buttonNames(const TSTTokenGrowth &field)
{
    QStringList names;
    for (const QPushButton *button : field.tokenButtons())
        names << button->accessibleName();
    return names;
}

} // namespace

TEST(TSTTextGrowth, GrowsWithItsTextAndKeepsTheEdgeOfItsDirection)
{
    // The two flags are compared with whether an edge kept its place, so an edge that should move
    // but does not is a failure too.
    struct Case
    {
        const char *what;
        quint64 direction;
        bool topStays, bottomStays, resized;
    };
    // The value 7 stands for a direction that is neither of the named ones; the field must then
    // ignore its text and keep its frame.
    const Case cases[] = {
        {"direction 0: the top edge stays", GrowthFrame::KeepTopEdge, true, false, true},
        {"direction 1: the bottom edge stays", GrowthFrame::KeepBottomEdge, false, true, true},
        {"any other direction: the frame stays", 7, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window; // places the field by hand: no layout
        // Declared after the window, so it is destroyed first. In the other order the window would
        // try to delete a child that lives on the stack.
        TSTTextGrowth field(&window, 1);
        field.growth().setDirection(c.direction);
        // Read before the text is set, while it is still the height that the field must come back
        // to.
        const int original = field.growth().originalHeight();
        const QRect start(10, 300, 200, original);
        field.setGeometry(start);
        window.resize(400, 600);
        window.show();

        field.setStringValue(kLongText);
        // Read straight after the text is set, without a turn of the event loop: growing has to
        // happen within the call.
        const QRect grown = field.geometry();
        if (c.resized) {
            EXPECT_GT(grown.height(), 2 * original) << "the text wraps onto several lines";
            // The new height is the one the field itself asks for at its width, so no line is cut
            // off and no empty space is added.
            EXPECT_EQ(grown.height(), field.heightForWidth(200));
        } else {
            EXPECT_EQ(grown, start);
        }
        // With the bottom edge kept, a field at y 300 that grows by 60 pixels moves to y 240; with
        // the top edge kept it stays at 300 and its bottom moves down.
        EXPECT_EQ(grown.top() == start.top(), c.topStays);
        EXPECT_EQ(grown.bottom() == start.bottom(), c.bottomStays);
        EXPECT_EQ(grown.width(), 200);

        // Shorter again: back to the first height, never below it.
        field.setStringValue(u"x"_s);
        EXPECT_EQ(field.height(), original);
        field.setStringValue(QString());
        EXPECT_EQ(field.height(), original);
        // Shrinking must keep the same edge as growing did, or the field would wander a little
        // with each change of its text.
        EXPECT_EQ(field.geometry(), start);
    }
}

TEST(TSTTextGrowth, KeepsAtMostItsLongestTextWhateverWayItComes)
{
    TSTTextGrowth field(nullptr, 3);
    field.setMaxLength(250);
    field.resize(300, field.growth().originalHeight());
    // Text set by the program is cut as well: 300 characters go in and the first 250 stay.
    field.setStringValue(QString(300, u'a'));
    EXPECT_EQ(field.stringValue().size(), 250);
    // Emptied first, since a field that is already full would leave no room for the paste.
    field.clear();
    field.insertPlainText(QString(260, u'b')); // a paste
    // A paste that is too long is shortened to what fits, not refused as a whole.
    EXPECT_EQ(field.stringValue(), QString(250, u'b'));
    field.clear();
    // Real key events take yet another way into the field, and the limit must not get in the way
    // of a short text.
    QTest::keyClicks(&field, u"typed"_s);
    EXPECT_EQ(field.stringValue(), u"typed"_s);
    // Tab leaves the field instead of going into the text.
    EXPECT_TRUE(field.tabChangesFocus());
}

TEST(TSTTokenGrowth, TypedNamesBecomeTokensThatCanBeEditedAndRemoved)
{
    TSTTokenGrowth field;
    field.setFieldName(u"Actors:"_s);
    field.resize(400, field.sizeHint().height());
    field.show();
    // Key and mouse events are sent to the field from here on, so its window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    QSignalSpy edited(&field, &TSTTokenGrowth::tokensEdited);
    // The same line edit serves throughout the test; names move out of it into buttons and back
    // again.
    QLineEdit &typing = *field.typingField();

    // The steps build on each other: each starts from the tokens and the typed text that the one
    // before it left, so they cannot be reordered or run alone.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        QStringList buttons; // the tokens shown
        QString typed; // left in the typing place
        // What tokens() gives, which can hold more than the buttons: a name still in the typing
        // place counts as well, at the position where it will land.
        QStringList tokens;
        bool reported = true; // as an edit of the user's
    };
    // After "Amy Example, Bo" one button is shown and " Bo" is still being typed, yet tokens()
    // already gives both names, trimmed. Return then turns Bo into a button without changing that
    // list, which is why the step reports no edit. Taking a token back leaves the list alone in
    // the same way.
    const Step steps[] = {
        {"a comma ends a name",
         [&] { QTest::keyClicks(&typing, u"Amy Example, Bo"_s); },
         {u"Amy Example"_s},
         u" Bo"_s,
         {u"Amy Example"_s, u"Bo"_s}},
        {"so does Return",
         [&] { QTest::keyClick(&typing, Qt::Key_Return); },
         {u"Amy Example"_s, u"Bo"_s},
         {},
         {u"Amy Example"_s, u"Bo"_s},
         false},
        {"and \"|\"; spaces around names go",
         [&] { QTest::keyClicks(&typing, u" Cy Doe |"_s); },
         {u"Amy Example"_s, u"Bo"_s, u"Cy Doe"_s},
         {},
         {u"Amy Example"_s, u"Bo"_s, u"Cy Doe"_s}},
        {"Backspace in the empty place removes the last",
         [&] { QTest::keyClick(&typing, Qt::Key_Backspace); },
         {u"Amy Example"_s, u"Bo"_s},
         {},
         {u"Amy Example"_s, u"Bo"_s}},
        {"pressing a token takes it back to be edited",
         [&] { QTest::mouseClick(field.tokenButtons().first(), Qt::LeftButton); },
         {u"Bo"_s},
         u"Amy Example"_s,
         {u"Amy Example"_s, u"Bo"_s},
         false},
        {"typing over it and Return puts it back in its place",
         [&] {
             // The name taken back is replaced by the first key typed, without clearing it by
             // hand, and Return puts the new name first again, where the old one stood.
             QTest::keyClicks(&typing, u"Amy Other"_s);
             QTest::keyClick(&typing, Qt::Key_Return);
         },
         {u"Amy Other"_s, u"Bo"_s},
         {},
         {u"Amy Other"_s, u"Bo"_s}},
        {"the next name typed goes last again",
         [&] {
             // The place remembered for the edited token must be forgotten by now, or Cy would
             // land beside Amy Other instead of at the end.
             QTest::keyClicks(&typing, u"Cy"_s);
             QTest::keyClick(&typing, Qt::Key_Return);
         },
         {u"Amy Other"_s, u"Bo"_s, u"Cy"_s},
         {},
         {u"Amy Other"_s, u"Bo"_s, u"Cy"_s}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const qsizetype before = edited.size();
        step.act();
        QApplication::processEvents(); // a taken-back token is deleted later
        EXPECT_EQ(buttonNames(field), step.buttons);
        EXPECT_EQ(typing.text(), step.typed);
        EXPECT_EQ(field.tokens(), step.tokens);
        // Only whether the signal came is compared, not how often, as typing several characters
        // may send it several times.
        EXPECT_EQ(edited.size() > before, step.reported);
    }

    // Filling the field is no edit of the user's.
    const qsizetype before = edited.size();
    // The blank name is dropped, so two tokens remain out of three entries.
    field.setTokens({u"Eve"_s, u" "_s, u"Fay"_s});
    EXPECT_EQ(buttonNames(field), (QStringList {u"Eve"_s, u"Fay"_s}));
    EXPECT_EQ(edited.size(), before);
}

TEST(TSTTokenGrowth, ANameTakenBackStaysWholeUntilASeparatorIsPutIn)
{
    TSTTokenGrowth field;
    // Set by the program, a name may hold a comma, although typing that comma would have ended the
    // name.
    field.setTokens({u"Davis, Jr."_s});
    field.resize(400, field.sizeHint().height());
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    QLineEdit &typing = *field.typingField();
    // Takes the first token back and moves the cursor to its end. Without the End key, the next
    // text typed would replace the name instead of being added to it.
    const auto takeBack = [&] {
        QTest::mouseClick(field.tokenButtons().first(), Qt::LeftButton);
        QApplication::processEvents(); // the token is deleted later
        QTest::keyClick(&typing, Qt::Key_End);
    };

    struct Step
    {
        const char *what;
        std::function<void()> act;
        QStringList buttons;
        QString typed;
    };
    // These steps also follow on from one another. The comma already in "Davis, Jr." is left alone
    // while text is added after it, and a typed "|" ends the name as a whole, leaving " Bo" behind
    // it.
    const Step steps[] = {
        {"taken back and put back as it was",
         [&] {
             takeBack();
             QTest::keyClick(&typing, Qt::Key_Return);
         },
         {u"Davis, Jr."_s},
         {}},
        {"typing into it keeps its comma",
         [&] {
             takeBack();
             QTest::keyClicks(&typing, u" III"_s);
             QTest::keyClick(&typing, Qt::Key_Return);
         },
         {u"Davis, Jr. III"_s},
         {}},
        {"a separator typed after it ends it there",
         [&] {
             takeBack();
             QTest::keyClicks(&typing, u"| Bo"_s);
         },
         {u"Davis, Jr. III"_s},
         u" Bo"_s},
        {"pasted names split at each comma",
         [&] {
             // Selecting first makes the insertion replace the leftover " Bo". The last comma ends
             // Di as well, so nothing is left in the typing place.
             typing.selectAll();
             typing.insert(u"Cy, Di,"_s);
         },
         {u"Davis, Jr. III"_s, u"Cy"_s, u"Di"_s},
         {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(buttonNames(field), step.buttons);
        EXPECT_EQ(typing.text(), step.typed);
    }
}

TEST(TSTTokenGrowth, GrowsOntoNewLinesAsTokensAreAddedAndNeverShrinksBelowOneLine)
{
    QWidget window; // places the field by hand: the top edge stays
    // Declared after its parent window, so that it is destroyed before the window is.
    TSTTokenGrowth field(&window);
    const int original = field.growth().originalHeight();
    field.setGeometry(20, 50, 180, original);
    window.resize(300, 400);
    window.show();

    field.setTokens({u"Amy Example"_s});
    EXPECT_EQ(field.height(), original);
    field.setTokens({u"Amy Example"_s, u"Bo Person"_s, u"Cy Doe"_s, u"Dee Long Name"_s, u"Eve"_s});
    // Ten pixels of slack, as a second line need not add the full height of a one-line field.
    EXPECT_GT(field.height(), 2 * original - 10) << "five names need more than one line at 180 pixels";
    EXPECT_EQ(field.y(), 50);
    // Every token lies inside the field, on the lines it grew.
    for (const QPushButton *button : field.tokenButtons())
        EXPECT_TRUE(field.rect().contains(button->geometry())) << button->text().toStdString();
    // The typing place follows the tokens and has to fit too, or the user could not see what is
    // being typed.
    EXPECT_TRUE(field.rect().contains(field.typingField()->geometry()));
    field.setTokens({});
    EXPECT_EQ(field.height(), original);
}

TEST(TSTTokenGrowth, TokensAndTheTypingPlaceAreReachableByAssistiveTools)
{
    TSTTokenGrowth field;
    field.setFieldName(u"Directors:"_s);
    field.setTokens({u"Amy Example"_s});
    field.resize(300, field.sizeHint().height());
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));

    // The interface belongs to Qt, which keeps it for as long as the widget lives; the test must
    // not delete it.
    QAccessibleInterface *typing = QAccessible::queryAccessibleInterface(field.typingField());
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->role(), QAccessible::EditableText);
    // The typing place shows no label of its own, so it has to carry the field's name for a screen
    // reader to tell it from other fields.
    EXPECT_EQ(typing->text(QAccessible::Name), u"Directors:"_s);

    QPushButton *token = field.tokenButtons().first();
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(token);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), u"Amy Example"_s);
    QAccessibleActionInterface *actions = button->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The action is asked for by name below, so the button has to offer it first.
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressed from an assistive tool, as by a click: the name goes back to the typing place.
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The press may take effect only after the event loop has run, hence the wait. Once it has,
    // the token is on its way to being deleted, so the button and its interface may not be used
    // any more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.typingField()->text() == u"Amy Example"_s; }, 5000));
    EXPECT_TRUE(field.tokenButtons().isEmpty());
}

TEST(MetaDataInfoWndCtrl, GrowingFieldsPushTheFieldsBelowThemDown)
{
    MetaDataInfoWndCtrl editor(1);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // Starts from what the editor gives, so that the fields not named below go back in unchanged.
    MetaDataFields fields = editor.fields();
    // Waits for the layout. The second turn takes care of requests that were posted while the
    // first was being handled.
    const auto settle = [&] {
        // Layouts apply their changes on the next turn of the event loop.
        QApplication::processEvents();
        QApplication::processEvents();
    };
    // The starting heights and positions must come from a finished layout, or the differences
    // taken later would include the first arrangement of the window.
    settle();
    const int descriptionHeight = editor.descriptionField()->height();
    const int commentY = editor.commentField()->y();
    const int commentHeight = editor.commentField()->height();
    const int actorsHeight = editor.actorsField()->height();
    const int directorsY = editor.directorsField()->y();

    // Six short lines make this field grow by its line breaks, while the comment grows by
    // wrapping.
    fields.description = u"One\ntwo\nthree\nfour\nfive\nsix"_s;
    fields.comment = kLongText;
    fields.actors = {u"Amy Example"_s, u"Bo Person"_s, u"Cy Doe"_s,     u"Dee Long Name"_s, u"Eve Someone"_s,
                     u"Fay Another"_s, u"Gil Third"_s, u"Hal Fourth"_s, u"Ida Fifth"_s,     u"Jo Sixth"_s};
    editor.setFields(fields);
    settle();
    const int descriptionGrowth = editor.descriptionField()->height() - descriptionHeight;
    const int actorsGrowth = editor.actorsField()->height() - actorsHeight;
    EXPECT_GT(descriptionGrowth, 0);
    EXPECT_GT(editor.commentField()->height(), commentHeight);
    EXPECT_GT(actorsGrowth, 0);
    // What lies below a field that grew moved down by as much.
    EXPECT_EQ(editor.directorsField()->y(), directorsY + actorsGrowth);
    // The comment lies below both the actors and the description, so it moves by the sum: growths
    // of 40 and 60 pixels would move it by 100. Its own growth does not shift its top edge.
    EXPECT_EQ(editor.commentField()->y(), commentY + actorsGrowth + descriptionGrowth);
    // The fields give back what they show, and filling them was no change.
    EXPECT_EQ(editor.fields().actors, fields.actors);
    EXPECT_EQ(editor.fields().description, fields.description);
    EXPECT_EQ(editor.fields().comment, fields.comment);
    EXPECT_FALSE(editor.metaDataChanged());

    // Typing a name is an edit.
    QTest::keyClicks(editor.screenwritersField()->typingField(), u"Kim Writer,"_s);
    EXPECT_EQ(editor.fields().screenwriters, QStringList {u"Kim Writer"_s});
    EXPECT_TRUE(editor.metaDataChanged());
}

TEST(MetaDataInfoWndCtrl, TakingANameBackUneditedIsNoChange)
{
    MetaDataInfoWndCtrl editor(1);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    MetaDataFields fields = editor.fields();
    // The name with a comma stands in the middle, so a split at the comma or a return to the wrong
    // place would both show in the comparisons.
    fields.actors = {u"Amy Example"_s, u"Davis, Jr."_s, u"Bo"_s};
    editor.setFields(fields);
    TSTTokenGrowth &actors = *editor.actorsField();

    QTest::mouseClick(actors.tokenButtons().at(1), Qt::LeftButton);
    QApplication::processEvents(); // the token is deleted later
    // While the name is in the typing place, the editor must still report it whole and between the
    // other two, or saving at that moment would lose or move it.
    EXPECT_EQ(editor.fields().actors, fields.actors);
    QTest::keyClick(actors.typingField(), Qt::Key_Return);
    EXPECT_EQ(buttonNames(actors), fields.actors);
    EXPECT_EQ(editor.fields().actors, fields.actors);
    // Checked after the whole round trip, so neither taking the name back nor putting it in again
    // may count as a change.
    EXPECT_FALSE(editor.metaDataChanged());
}
