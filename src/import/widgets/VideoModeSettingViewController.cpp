/*
 * Builds the chooser's widgets once and then keeps them in step with two numbers, the mode and the
 * projection. Mode clicks, the reset and setMode all meet in showVideoModeViewByMode, which turns
 * to the right page, lights one button and then tells the delegate. Projection changes take a
 * parallel path through setProjection without a notification. The page radios change just the page
 * on view, and "Apply to all" hands the stored values to the delegate. The style decides colours,
 * whether the projection box is visible and the fixed height.
 */
#include "VideoModeSettingViewController.h"

#include "KPXBox.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "VideoModeButton.h"
#include "VideoModeSettingViewControllerDelegate.h"

#include <QToolTip>

namespace {

constexpr int kViewWidth = 460;
constexpr int kMargin = 20;
constexpr int kBoxWidth = kViewWidth - 2 * kMargin;
constexpr int kModeBoxHeight = 180;
constexpr int kPageTop = 66;
constexpr int kButtonRowHeight = 50;
constexpr int kProjectionBoxHeight = 80;

const char kModeTip[]
    = "Before you convert/preview/edit video, please check you original video mode and select proper one  of  the 2D "
      "180 degree, 2D 360 degree, 3D 180 degree Top/Bottom, 3D 180 degree Left/Right, 3D 360 degree Top/Bottom and 3D "
      "360 degree Left/Right.";
const char kProjectionTip[]
    = "Before you preview video, please check you original video projection and set  it properly.";

// The text of a string-table key that has no English text of its own.
QString keyedText(const char *key, const char *english)
{
    const QString keyText = QString::fromLatin1(key);
    const QString text = Localizer::string(keyText);
    // A lookup that gives the key back means there is no entry, so the English text is looked up
    // instead: VRNormal falls back to 2D.
    return text == keyText ? Localizer::string(QString::fromLatin1(english)) : text;
}

// A small round "i" button whose tooltip explains; pressing it shows the tooltip at once.
MGHoverButton *infoButton(const char *tip, QWidget *parent)
{
    auto *button = new MGHoverButton(parent);
    const QString text = Localizer::string(QString::fromLatin1(tip));
    button->setTitle(QStringLiteral("i"));
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setButtonDisplayType(2);
    button->resize(20, 20);
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), button->toolTip(), button);
    });
    return button;
}

MGCheckButton *radio(const QString &title, QWidget *parent)
{
    auto *button = new MGCheckButton(title, parent);
    button->setCheckBoxStyle(1);
    return button;
}

} // namespace

VideoModeSettingViewController::VideoModeSettingViewController(int style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    m_viewModeBox = new KPXBox(this);
    m_viewModeBox->setTitle(Localizer::string(QStringLiteral("Video Mode")));
    m_viewModeBox->setDrawOption(KPXBox::TitleUnderLine | (style == Editor ? KPXBox::Fill : 0));
    m_viewModeBox->setGeometry(kMargin, 10, kBoxWidth, kModeBoxHeight);
    if (style == Editor)
        m_viewModeBox->setTitleOffset(10);
    m_infoBtn = infoButton(kModeTip, m_viewModeBox);
    m_infoBtn->move(kBoxWidth - 26, 2);

    m_normalModeBtn = radio(keyedText("VRNormal", "2D"), m_viewModeBox);
    m_stereoModeBtn = radio(keyedText("VRStereo", "3D"), m_viewModeBox);
    m_normalModeBtn->setGeometry(10, 34, 120, 22);
    m_stereoModeBtn->setGeometry(140, 34, 120, 22);
    connect(m_normalModeBtn, &QAbstractButton::clicked, this, [this] { clickNormalMode(); });
    connect(m_stereoModeBtn, &QAbstractButton::clicked, this, [this] { clickStereoMode(); });

    m_normalModeView = new QWidget(m_viewModeBox);
    m_stereoModeView = new QWidget(m_viewModeBox);
    static const char *const captions[] = {"2D 180 degree",
                                           "2D 360 degree",
                                           "3D 180 degree Left/Right",
                                           "3D 360 degree Left/Right",
                                           "3D 180 degree Top/Bottom",
                                           "3D 360 degree Top/Bottom"};
    // Modes 0 and 1 go to the normal page and 2 to 5 to the stereo page, each page counting
    // columns from 0: mode 4 is column 2, at x = 4 + 2 * 102 = 208. The last column ends at 406,
    // inside the 408 wide page.
    for (int mode = 0; mode < 6; ++mode) {
        QWidget *page = mode < 2 ? m_normalModeView : m_stereoModeView;
        auto *button = new VideoModeButton(mode, Localizer::string(QString::fromLatin1(captions[mode])), page);
        const int column = mode < 2 ? mode : mode - 2;
        button->setGeometry(4 + column * 102, 0, 96, 104);
        button->setEditorStyle(style == Editor);
        // setChecked does not emit clicked, so lighting the buttons in code does not come back
        // here.
        connect(button, &QAbstractButton::clicked, this, [this, mode] { chooseMode(mode); });
        // Appended in mode order, since modeButton uses the mode as the index.
        m_modeButtons << button;
    }

    const int buttonsY = 10 + kModeBoxHeight + 10;
    m_resetBtn = new MGHoverButton(this);
    m_apply2AllBtn = new MGHoverButton(this);
    m_resetBtn->setTitle(Localizer::string(QStringLiteral("Reset")));
    m_apply2AllBtn->setTitle(Localizer::string(QStringLiteral("Apply to all")));
    m_resetBtn->setButtonDisplayType(3);
    m_apply2AllBtn->setButtonDisplayType(3);
    m_resetBtn->setGeometry(kMargin, buttonsY, 100, 30);
    m_apply2AllBtn->setGeometry(kMargin + 110, buttonsY, 120, 30);
    connect(m_resetBtn, &QAbstractButton::clicked, this, &VideoModeSettingViewController::clickReset);
    connect(m_apply2AllBtn, &QAbstractButton::clicked, this, &VideoModeSettingViewController::clickApplyToAll);

    const int projectionY = buttonsY + kButtonRowHeight;
    m_projectionBox = new KPXBox(this);
    m_projectionBox->setTitle(Localizer::string(QStringLiteral("Projection")));
    m_projectionBox->setDrawOption(KPXBox::TitleUnderLine);
    m_projectionBox->setGeometry(kMargin, projectionY, kBoxWidth, kProjectionBoxHeight);
    m_sourceProjectionBtn = radio(Localizer::string(QStringLiteral("Source")), m_projectionBox);
    m_rectProjectionBtn = radio(Localizer::string(QStringLiteral("Rectilinear")), m_projectionBox);
    m_sourceProjectionBtn->setGeometry(10, 36, 120, 22);
    m_rectProjectionBtn->setGeometry(140, 36, 140, 22);
    m_projectInfoBtn = infoButton(kProjectionTip, m_projectionBox);
    m_projectInfoBtn->move(kBoxWidth - 26, 2);
    connect(m_sourceProjectionBtn, &QAbstractButton::clicked, this,
            &VideoModeSettingViewController::clickProjectionSource);
    connect(m_rectProjectionBtn, &QAbstractButton::clicked, this, &VideoModeSettingViewController::clickProjectionRect);

    // Only the player asks how the picture is projected.
    const bool projection = style == Player;
    // The box and its radios exist in every style and are merely hidden, so applyTheme and
    // showProjectionBy can use them without null checks.
    m_projectionBox->setVisible(projection);
    // The height is 250 without the projection box and 250 + 80 + 10 = 340 with it.
    setFixedSize(kViewWidth, projection ? projectionY + kProjectionBoxHeight + 10 : projectionY);

    // Has to come after the widgets are made, because it goes through them without null checks.
    applyTheme();
    // The callback captures this, so its token is kept as a member and does not outlive the
    // chooser.
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
    // No delegate can be set yet, so this first display notifies nobody.
    showVideoModeViewByMode(m_mode);
    showProjectionBy(m_projection);
}

VideoModeSettingViewController::~VideoModeSettingViewController() = default;

void VideoModeSettingViewController::applyTheme()
{
    const bool editor = m_style == Editor;
    const QColor title = editor ? QColor(Qt::white) : QColor(ThemeColor::color_B1B1B1());
    for (KPXBox *box : {m_viewModeBox, m_projectionBox}) {
        box->setTitleColor(title);
        box->setBaselineColor(ThemeColor::splitterLineColor());
        box->update();
    }
    if (editor)
        m_viewModeBox->setFillColor(ThemeColor::color_2F2B2C());
    for (MGCheckButton *b : {m_normalModeBtn, m_stereoModeBtn, m_sourceProjectionBtn, m_rectProjectionBtn})
        b->setTextColor(title);
    for (MGHoverButton *b : {m_resetBtn, m_apply2AllBtn}) {
        if (editor)
            b->setNormalTextColor(Qt::white);
    }
}

void VideoModeSettingViewController::setMode(int mode)
{
    m_mode = (mode >= 0 && mode <= 5) ? mode : 0;
    // m_mode is stored first, so a delegate reading mode() during the notification gets the new
    // value. The notification is sent even when the mode is unchanged, so a delegate must not
    // answer it by calling setMode every time.
    showVideoModeViewByMode(m_mode);
}

// Unlike setMode this tells the delegate nothing; the projection reaches it through
// clickApplyToAll.
void VideoModeSettingViewController::setProjection(int projection)
{
    m_projection = projection == 1 ? 1 : 0;
    showProjectionBy(m_projection);
}

void VideoModeSettingViewController::chooseMode(int mode)
{
    setMode(mode);
}

void VideoModeSettingViewController::clickProjectionSource()
{
    setProjection(0);
}

void VideoModeSettingViewController::clickProjectionRect()
{
    setProjection(1);
}

void VideoModeSettingViewController::clickReset()
{
    // Goes through chooseMode, so the delegate hears of mode 0 and the normal page comes up.
    click2DMode();
    clickProjectionSource();
}

void VideoModeSettingViewController::clickApplyToAll()
{
    if (!m_delegate)
        return;
    // Sends the chosen mode, not the page on view: after a mere switch to the stereo page it is
    // still the old mode.
    m_delegate->applyVideoModeToAllItem(m_mode);
    if (m_style == Player)
        m_delegate->applyProjectionToAllItem(m_projection);
}

bool VideoModeSettingViewController::isNormalPageShown() const
{
    // isVisibleTo does not depend on the chooser itself being on screen, so the answer holds
    // before the window opens.
    return m_normalModeView->isVisibleTo(this);
}

VideoModeButton *VideoModeSettingViewController::modeButton(int mode) const
{
    return (mode >= 0 && mode < m_modeButtons.size()) ? m_modeButtons[mode] : nullptr;
}

// Despite its name this turns to a page rather than asking which one is shown, and the delegate is
// not told.
void VideoModeSettingViewController::isNormalModeView(bool normal)
{
    // The page takes the box below the page switch; in the editor's box three quarters of its height.
    const int pageHeight = m_style == Editor ? kModeBoxHeight * 3 / 4 : kModeBoxHeight - kPageTop;
    QWidget *shown = normal ? m_normalModeView : m_stereoModeView;
    QWidget *hidden = normal ? m_stereoModeView : m_normalModeView;
    hidden->hide();
    // Both styles come to 114: the editor's 180 * 3 / 4 = 135 is cut to the 180 - 66 left in the
    // box.
    shown->setGeometry(6, kPageTop, kBoxWidth - 12, std::min(pageHeight, kModeBoxHeight - kPageTop));
    shown->show();
    m_normalModeBtn->setState(normal ? 1 : 0);
    m_stereoModeBtn->setState(normal ? 0 : 1);
}

void VideoModeSettingViewController::showVideoModeViewByMode(int mode)
{
    isNormalModeView(mode == 0 || mode == 1);
    const int lit = (mode >= 1 && mode <= 5) ? mode : 0;
    // Every button is set, because a click has already toggled its own: pressing the lit one turns
    // it off, and this turns it on again. Mode 3 leaves only button 3 checked.
    for (VideoModeButton *button : std::as_const(m_modeButtons))
        button->setChecked(button->mode() == lit);
    // Told last, when page and buttons already show the mode.
    if (m_delegate)
        m_delegate->notifyChangeVideoMode(mode);
}

void VideoModeSettingViewController::showProjectionBy(int projection)
{
    m_sourceProjectionBtn->setState(projection == 1 ? 0 : 1);
    m_rectProjectionBtn->setState(projection == 1 ? 1 : 0);
}
