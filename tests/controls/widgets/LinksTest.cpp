/*
 * Checks how text widgets that act as links answer the mouse: what they open, in which order, and
 * how they look under the pointer. The fixture swaps the function behind LinkOpener for one that
 * writes down the address and an event, so nothing is really opened and a widget's own action can
 * be ordered against the opening. Both lists grow through a test, so a later expectation includes
 * earlier clicks unless the list was cleared. Where rich text is involved, click positions come
 * from hyperlinkInfos, since the place of a link depends on the font.
 */
#include "BXClickTextField.h"
#include "ControlsTestSupport.h"
#include "DSClickableURLTextField.h"
#include "HyperlinkTextField.h"
#include "LinkOpener.h"
#include "MGHandCurButton.h"
#include "MouseActionTextField.h"
#include "ThemeColor.h"
#include "UrlLabel.h"
#include "ZQUrlLabel.h"

#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>

using namespace ControlsTest;

namespace {

// Fixture that records openings. The widgets' handlers in the tests append to the same events
// list, which is what makes the order of action and opening comparable.
class Links : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The function captures this fixture, so it may stay installed only as long as the fixture
        // lives.
        LinkOpener::setOpenerForTesting([this](const QUrl &url) {
            opened << url.toString();
            events << QStringLiteral("open");
            return true;
        });
    }
    // Takes the recording function out again before the two lists are destroyed; otherwise a later
    // opening would write into a dead fixture.
    void TearDown() override { LinkOpener::setOpenerForTesting({}); }
    QStringList opened;
    QStringList events;
};

void doubleClick(QWidget &w, QPoint pos)
{
    QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, pos);
}

} // namespace

TEST_F(Links, UrlLabelRunsItsActionThenOpensItsAddress)
{
    ZQUrlLabel label;
    label.resize(300, 20);
    label.setStringValue(QStringLiteral("Open the page"));
    label.setUrl(QStringLiteral("https://example.org/page"));
    EXPECT_EQ(label.normalForegroundColor().resolve(), ThemeColor::linkColor().resolvedThemeColor());
    // The font and palette are read after this call, as the underline and the link colour are
    // expected on the label once it has run.
    label.resetAttributedString();
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), ThemeColor::linkColor().resolvedThemeColor());
    QObject::connect(&label, &ZQUrlLabel::clicked, &label, [this] { events << QStringLiteral("action"); });
    click(label, QPoint(10, 10));
    // Comparing the whole list fixes both the order and the number: the action comes first, then
    // one opening.
    EXPECT_EQ(events, (QStringList {QStringLiteral("action"), QStringLiteral("open")}));
    EXPECT_EQ(opened, QStringList {QStringLiteral("https://example.org/page")});
    // outside the text, and on the second press of a double click: nothing
    events.clear();
    // x = 280 is still inside the 300 wide label but past the short text, so the text and not the
    // widget is the clickable area.
    click(label, QPoint(280, 10));
    EXPECT_TRUE(events.isEmpty());
    label.setEnableClick(false);
    // The same point opened the page before, so only the disabled clicking can explain that
    // nothing happens now.
    click(label, QPoint(10, 10));
    EXPECT_TRUE(events.isEmpty());
    // a null text shows as empty
    label.setStringValue(QString());
    EXPECT_TRUE(label.text().isEmpty());
}

TEST_F(Links, UrlLabelDoubleClickAndMouseOverLook)
{
    ZQUrlLabel label;
    label.resize(300, 20);
    label.setText(QStringLiteral("Help"));
    label.resetAttributedString();
    QSignalSpy clicked(&label, &ZQUrlLabel::clicked);
    doubleClick(label, QPoint(5, 10));
    EXPECT_EQ(clicked.count(), 0);
    label.setMoveOverForegroundColor(QColor(1, 2, 3));
    // A move over the word is enough to apply the hover colour to the palette and set the hand
    // cursor.
    hoverMove(label, QPoint(5, 10));
    EXPECT_TRUE(label.isMouseOver());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(1, 2, 3));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    // This point is inside the label but past the word. The hover look ends here without a leave
    // event, because the text decides and not the widget's edge.
    hoverMove(label, QPoint(250, 10));
    EXPECT_FALSE(label.isMouseOver());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), ThemeColor::linkColor().resolvedThemeColor());
}

TEST_F(Links, ClickTextFieldReportsSingleClicksOnly)
{
    BXClickTextField field;
    field.resize(200, 20);
    field.setStringValue(QStringLiteral("Playlist"));
    // The null string follows a real one to show that it clears the old text and does not leave it
    // standing.
    field.setStringValue(QString());
    EXPECT_TRUE(field.text().isEmpty());
    QSignalSpy clicked(&field, &BXClickTextField::clicked);
    // The text is empty at this point and the click is still reported, so this field takes clicks
    // on its area whatever it shows.
    click(field, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    doubleClick(field, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(Links, BlueLabelOpensItsAddressOrItsOwnText)
{
    UrlLabel label;
    label.resize(200, 16);
    label.setText(QStringLiteral("https://example.org/from-text"));
    // No address has been set yet, so the label falls back to its own text as the address.
    click(label, QPoint(5, 5));
    // The release at y = 50 is below the 16 high label. That this opens nothing is verified by the
    // comparison further down, where the list holds just the two full clicks.
    press(label, QPoint(5, 5));
    release(label, QPoint(5, 50)); // released outside: nothing
    label.setUrl(QUrl(QStringLiteral("https://example.org/set")));
    click(label, QPoint(5, 5));
    EXPECT_EQ(
        opened,
        (QStringList {QStringLiteral("https://example.org/from-text"), QStringLiteral("https://example.org/set")}));
    // Drawn in the theme's link colour (the darkest pixels of the text are the full colour).
    const QImage img = renderOn(label, ThemeColor::baseColor().resolvedThemeColor());
    // Antialiased glyph edges blend with the background, so the check asks for a few pixels near
    // the colour and not for an exact match.
    EXPECT_GT(countNear(img, ThemeColor::linkColor().resolvedThemeColor(), 40), 5);
}

TEST_F(Links, EveryLinkShowsTheHoverLookOnlyUnderThePointer)
{
    // The links are children of one real window, which also deletes them when it goes out of
    // scope.
    QWidget window;
    window.resize(300, 100);
    auto *url = new UrlLabel(&window);
    url->setText(QStringLiteral("https://example.org/a/page"));
    url->setGeometry(0, 0, 250, 16);
    auto *named = new ZQUrlLabel(&window);
    named->setText(QStringLiteral("Why did this download fail?"));
    named->setGeometry(0, 20, 250, 18);
    named->resetAttributedString();
    auto *rich = new HyperlinkTextField(&window);
    rich->setHtml(QStringLiteral("Read <a href=\"https://example.org/guide\">the guide</a> first."));
    rich->setGeometry(0, 40, 250, 20);
    auto *hand = new MGHandCurButton(QStringLiteral("Learn more"), &window);
    hand->setFlat(true);
    hand->setGeometry(0, 64, 110, 24);
    window.show();
    // This must be an assertion that stops the test, because the table below reads element 0 of
    // the list.
    ASSERT_EQ(rich->hyperlinkInfos().size(), 1);
    struct Case
    {
        QWidget *link;
        QPoint over;
    };
    // Each row pairs a link with a point that counts as being on it. For the hand cursor button
    // that is x = 90 of 110, as its left part does not react.
    for (const Case &c :
         {Case {url, QPoint(10, 8)}, Case {named, QPoint(10, 9)},
          Case {rich, rich->hyperlinkInfos()[0].rect.center().toPoint()}, Case {hand, QPoint(90, 12)}}) {
        // The resting picture is taken before the pointer arrives. The hovered one must differ
        // from it, and the one after the leave must match it again, so a leftover underline or
        // colour would be caught.
        const QImage rest = renderOn(*c.link, Qt::black);
        enter(*c.link, c.over);
        hoverMove(*c.link, c.over);
        EXPECT_FALSE(sameImage(renderOn(*c.link, Qt::black), rest)) << c.link->metaObject()->className();
        leave(*c.link);
        EXPECT_TRUE(sameImage(renderOn(*c.link, Qt::black), rest)) << c.link->metaObject()->className();
    }
    // in rich text only the link itself reacts, not the words around it
    const QImage rest = renderOn(*rich, Qt::black);
    // x = 4 falls on the word "Read" in front of the link.
    hoverMove(*rich, QPoint(4, 10));
    EXPECT_TRUE(sameImage(renderOn(*rich, Qt::black), rest));
}

TEST_F(Links, MouseActionFieldTellsOnlyItsDelegate)
{
    struct Delegate : MouseActionTextFieldDelegate
    {
        int presses = 0;
        void mouseDownAction(MouseActionTextField *) override { ++presses; }
    } delegate;
    // Declared after the delegate and therefore destroyed before it, so the field's pointer does
    // not outlive its target.
    MouseActionTextField field;
    field.resize(100, 20);
    // This press comes before a delegate is set and must simply pass. The final count of 1 belongs
    // to the second press alone.
    press(field, QPoint(5, 5));
    field.setDelegate(&delegate);
    press(field, QPoint(5, 5));
    EXPECT_EQ(delegate.presses, 1);
}

TEST_F(Links, HyperlinkAreasSitOnTheTextAndFollowAResize)
{
    HyperlinkTextField field;
    field.resize(400, 60);
    field.setText(QStringLiteral("no links here"));
    EXPECT_TRUE(field.hyperlinkInfos().isEmpty());
    click(field, QPoint(10, 8));
    EXPECT_TRUE(opened.isEmpty());

    field.setHtml(QStringLiteral("Read <a href=\"https://example.org/guide\">the guide</a> first."));
    QList<HyperlinkTextField::Info> infos = field.hyperlinkInfos();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].url, QStringLiteral("https://example.org/guide"));
    // the area starts after "Read " measured from the text's origin, 2 points in
    const qreal lead = QFontMetricsF(field.font()).horizontalAdvance(QStringLiteral("Read "));
    // The lead is measured with the field's own font, so the check holds for any font; the
    // tolerance of 1 covers rounding in the text layout.
    EXPECT_NEAR(infos[0].rect.x(), 2 + lead, 1.0);
    click(field, infos[0].rect.center().toPoint());
    EXPECT_EQ(opened, QStringList {QStringLiteral("https://example.org/guide")});
    // Same height as the link but at x = 2, on the plain word before it, so the number of openings
    // stays at 1.
    click(field, QPoint(2, int(infos[0].rect.center().y())));
    EXPECT_EQ(opened.size(), 1);

    // narrower: the link wraps over two lines, two areas, still one opening per click
    field.resize(int(2 + lead + QFontMetricsF(field.font()).horizontalAdvance(QStringLiteral("the")) + 6), 60);
    // The areas belong to one layout of the text, so they must be fetched again after the resize;
    // the earlier list still describes a single line.
    infos = field.hyperlinkInfos();
    // The new width has room for "Read the" and 6 more, which is too little for "guide", so that
    // word moves to the second line.
    ASSERT_EQ(infos.size(), 2);
    // The equal start is what ties the two areas to the same link; they are not two links.
    EXPECT_EQ(infos[0].start, infos[1].start);
    click(field, infos[1].rect.center().toPoint());
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(Links, HyperlinkCursorAreasOnlyWhereVisible)
{
    QWidget clip;
    clip.resize(100, 30);
    HyperlinkTextField field(&clip);
    field.setGeometry(0, 0, 400, 30);
    field.setHtml(QStringLiteral("<a href=\"https://a.example\">first</a> ") + QString(40, QLatin1Char('x'))
                  + QStringLiteral(" <a href=\"https://b.example\">second</a>"));
    clip.show();
    // Both links exist in the text, but the run of 40 letters pushes the second one beyond the 100
    // wide parent. hyperlinkInfos reports it all the same, while cursorRects leaves it out.
    ASSERT_EQ(field.hyperlinkInfos().size(), 2);
    const QList<QRectF> visible = field.cursorRects();
    ASSERT_EQ(visible.size(), 1);
    // The half point above 100 allows for fractional text positions.
    EXPECT_LT(visible[0].right(), 100.5);
    hoverMove(field, field.hyperlinkInfos()[0].rect.center().toPoint());
    EXPECT_EQ(field.cursor().shape(), Qt::PointingHandCursor);
    hoverMove(field, QPoint(60, 10));
    EXPECT_NE(field.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(Links, ClickableUrlFieldNeedsPressAndReleaseOnTheSameLink)
{
    // Records each address it is asked about and answers with a preset value. True means the
    // delegate has dealt with the address and the field must not open it.
    struct Delegate : DSClickableURLTextFieldDelegate
    {
        bool handles = false;
        QList<QUrl> asked;
        bool textFieldOpenURL(DSClickableURLTextField *, const QUrl &url) override
        {
            asked << url;
            return handles;
        }
    } delegate;
    DSClickableURLTextField field;
    field.resize(400, 30);
    field.setHtml(
        QStringLiteral("<a href=\"https://a.example\">first</a> and <a href=\"https://b.example\">second</a>"));
    // One reading serves the whole test because neither the text nor the size changes afterwards.
    const QList<HyperlinkTextField::Info> infos = field.hyperlinkInfos();
    ASSERT_EQ(infos.size(), 2);
    // Press on the first link, release on the second: neither may open, although both ends of the
    // gesture are on a link.
    press(field, infos[0].rect.center().toPoint());
    release(field, infos[1].rect.center().toPoint());
    EXPECT_TRUE(opened.isEmpty());
    click(field, infos[1].rect.center().toPoint());
    EXPECT_EQ(opened, QStringList {QStringLiteral("https://b.example")});
    field.setDelegate(&delegate);
    delegate.handles = true;
    click(field, infos[0].rect.center().toPoint());
    // The total stays at 1 from the earlier click, so this address went to the delegate and was
    // not opened as well.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(delegate.asked.size(), 1);
    field.setDelegate(nullptr);
}

TEST_F(Links, ClickableUrlFieldCopiesALink)
{
    DSClickableURLTextField field;
    field.resize(400, 30);
    field.show();
    field.setHtml(QStringLiteral("See <a href=\"https://a.example/x\">this</a>."));
    const QPoint onLink = field.hyperlinkInfos()[0].rect.center().toPoint();
    // Copying is off by default, so the first request must leave the menu null. The same request
    // is sent again after switching copying on.
    QContextMenuEvent none(QContextMenuEvent::Mouse, onLink, field.mapToGlobal(onLink));
    QApplication::sendEvent(&field, &none);
    EXPECT_EQ(field.copyMenu(), nullptr);
    field.setCanCopyURLs(true);
    QContextMenuEvent event(QContextMenuEvent::Mouse, onLink, field.mapToGlobal(onLink));
    QApplication::sendEvent(&field, &event);
    // The lines below dereference the menu, so the test has to stop here if there is none.
    ASSERT_NE(field.copyMenu(), nullptr);
    ASSERT_EQ(field.copyMenu()->actions().size(), 1);
    EXPECT_EQ(field.copyMenu()->actions()[0]->text(), QStringLiteral("Copy URL"));
    // Triggers the action directly, which spares the test a simulated choice in the open menu.
    field.copyMenu()->actions()[0]->trigger();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    // The address goes onto the clipboard in two forms, as a URL list and as plain text, so that
    // programs taking either one can paste it.
    EXPECT_EQ(mime->urls(), QList<QUrl> {QUrl(QStringLiteral("https://a.example/x"))});
    EXPECT_EQ(mime->text(), QStringLiteral("https://a.example/x"));
}
