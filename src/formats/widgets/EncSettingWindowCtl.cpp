/*
 * Shows and edits the encoding settings of one format in a modal sheet. The widgets hold little
 * state of their own: a user action changes m_model, and refresh() then copies the model back into
 * the pop-ups, fields, visibility and window size. Typing and the profile and level menus write to
 * the model without that refresh. setFormatItem() loads a format before runModal() shows the
 * sheet, and the ways out pass through finish(), which closes the child windows and sets the code
 * that exec() returns.
 */
#include "EncSettingWindowCtl.h"

#include "CMMenu.h"
#include "CTGradient.h"
#include "CheckBoxLook.h"
#include "KPXBox.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "ProfileLevelWndCtl.h"
#include "QuestionMaskWndCtl.h"
#include "SheetLook.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "UserDefaults.h"
#include "WidgetHelpers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

namespace {

using List = EncSettingSheetModel::List;
using Box = EncSettingSheetModel::Box;

constexpr int kLabelWidth = 110;
constexpr int kPopUpWidth = 260;
constexpr int kRowHeight = 24;

// Which box and field each custom input field belongs to.
constexpr std::pair<Box, int> kFieldBoxes[5] = {{EncSettingSheetModel::ResolutionBox, 0},
                                                {EncSettingSheetModel::ResolutionBox, 1},
                                                {EncSettingSheetModel::FrameRateBox, 0},
                                                {EncSettingSheetModel::VideoBitrateBox, 0},
                                                {EncSettingSheetModel::AudioBitrateBox, 0}};

// Refuses key strokes the field's input rule refuses.
class PartialTextValidator : public QValidator
{
public:
    // The rule is passed in as a callable, so a single class serves fields with different boxes
    // and parts.
    PartialTextValidator(std::function<bool(const QString &)> accepts, QObject *parent)
        : QValidator(parent)
        , m_accepts(std::move(accepts))
    {
    }
    // The answer is Acceptable or Invalid, with no Intermediate state. Invalid makes QLineEdit
    // drop the key stroke, while Intermediate would hold back editingFinished, and fieldFinished()
    // depends on that signal.
    State validate(QString &text, int &) const override { return m_accepts(text) ? Acceptable : Invalid; }

private:
    std::function<bool(const QString &)> m_accepts;
};

// The English text itself is the lookup key, so changing a literal at a call site also changes
// which translation is found.
QString tr_(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

// The width is fixed so that captions line up across the groups; the tool tip keeps a long
// translation readable when the label cuts it off.
QLabel *rowLabel(QWidget *parent, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setToolTip(caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(kLabelWidth);
    return label;
}

KPXBox *groupBox(QWidget *parent, const QString &title)
{
    auto *box = new KPXBox(parent);
    box->setTitle(title);
    box->setTitleOffset(42);
    return box;
}

} // namespace

EncSettingWindowCtl::EncSettingWindowCtl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr_("Create Custom"));
    setObjectName(QStringLiteral("EncSettingWnd"));
    // The controls must exist before the next calls: applyTheme() and refresh() dereference the
    // group boxes, segments, pop-ups and fields without null checks.
    buildControls();
    applyTheme();
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
    setFixedSize(EncSettingSheetModel::kNarrowWidth, EncSettingSheetModel::kVideoLayoutHeight);
    refresh();

    // The first time the sheet is used, the help explains its two special choices.
    if (!UserDefaults::standard().boolForKey(QLatin1String(kSettingTipPopedKey)))
        QTimer::singleShot(1000, this, &EncSettingWindowCtl::popFirstUseHelp);
}

EncSettingWindowCtl::~EncSettingWindowCtl() = default;

// Creates each control once and stacks the groups from top to bottom in one column. The lambdas
// also register what they make in the member arrays, indexed by List, Box or field number, and
// refresh() later reaches the controls through those arrays. The order matters within a row:
// makePopUp() must have run for a list before addRow() places it.
void EncSettingWindowCtl::buildControls()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Name.
    m_boxTitle = groupBox(this, QString());
    m_lblTitle = rowLabel(m_boxTitle, tr_("Title"));
    m_edtTitle = new QLineEdit(m_boxTitle);
    m_edtTitle->setFixedSize(kPopUpWidth, kRowHeight);
    m_edtTitle->setAccessibleName(m_lblTitle->text());
    auto *titleRow = new QHBoxLayout(m_boxTitle);
    titleRow->setContentsMargins(20, 12, 20, 12);
    titleRow->setSpacing(10);
    titleRow->addWidget(m_lblTitle);
    titleRow->addWidget(m_edtTitle);
    titleRow->addStretch(1);
    m_boxTitle->setFixedHeight(50);
    column->addWidget(m_boxTitle);

    // Quality segments.
    m_boxQuality = groupBox(this, tr_("Quality"));
    auto *qualityRow = new QHBoxLayout(m_boxQuality);
    // The left margin is 20 + 110 + 10 = 140, the group margin plus label width plus spacing, so
    // the segments start where the pop-ups of the other groups start.
    qualityRow->setContentsMargins(20 + kLabelWidth + 10, 26, 20, 10);
    qualityRow->setSpacing(0);
    const char *qualityTitles[3] = {"High Quality", "Custom", "Small Size"};
    for (int tag = 0; tag < 3; ++tag) {
        auto *button = new MGHoverButton(m_boxQuality);
        button->setTitle(tr_(qualityTitles[tag]));
        button->setAccessibleName(button->title());
        // Integer division gives 260 / 3 = 86, so the three segments take 258 pixels, two less
        // than a pop-up.
        button->setFixedSize(kPopUpWidth / 3, 28);
        // setSegmentButton(), applyTheme() and refresh() read this property back to tell which
        // segment a button is; the value also indexes the slice table, so it must stay within 0 to
        // 2.
        button->setProperty("tag", tag);
        connect(button, &QAbstractButton::clicked, this, [this, tag] { clickBtnQuality(tag); });
        m_quality[std::size_t(tag)] = button;
        qualityRow->addWidget(button);
    }
    qualityRow->addStretch(1);
    m_boxQuality->setFixedHeight(70);
    column->addWidget(m_boxQuality);

    // The menu starts empty and belongs to its button. Its entries come from the model through
    // fillPopUp().
    const auto makePopUp = [this](QWidget *parent, List list, const QString &accessibleName) {
        auto *button = new MGPullDownButton(parent);
        button->setCmmenu(new CMMenu(button));
        button->setFixedSize(kPopUpWidth, kRowHeight);
        button->setAccessibleName(accessibleName);
        SheetLook::skinPullDown(*button);
        m_popUps[std::size_t(list)] = button;
        return button;
    };
    const auto makeField = [this](QWidget *parent, int index, const QString &accessibleName, int width) {
        auto *field = new QLineEdit(parent);
        field->setFixedSize(width, kRowHeight);
        field->setAccessibleName(accessibleName);
        // The two names are copied again in the validator's capture list because structured
        // bindings cannot be captured directly before C++20.
        const auto [box, part] = kFieldBoxes[index];
        field->setValidator(new PartialTextValidator(
            [this, box = box, part = part](const QString &text) {
                return m_model.isPartialBoxTextValid(box, part, text);
            },
            field));
        // textEdited is emitted for the user's typing but not for setText() or clear(), so text
        // written by refresh() does not come back to the model as an edit.
        connect(field, &QLineEdit::textEdited, this, [this, index](const QString &text) { fieldEdited(index, text); });
        connect(field, &QLineEdit::editingFinished, this, [this, index] { fieldFinished(index); });
        m_fields[std::size_t(index)] = field;
        return field;
    };
    // A custom input box: its field(s) and a unit label, shown beside the pop-up.
    const auto makeBox = [this](QWidget *parent, Box box, QList<QWidget *> parts, const QString &unit) {
        auto *holder = new QWidget(parent);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *label = new QLabel(unit, holder);
        for (int i = 0; i < parts.size(); ++i) {
            // The field moves from the group box to the holder, so that hiding or disabling the
            // holder in refresh() takes its fields and unit label along.
            parts.at(i)->setParent(holder);
            row->addWidget(parts.at(i));
            // With two fields the label goes between them, giving width * height; a single field
            // has its unit after it, as in "30 fps".
            if (i == 0 && parts.size() > 1)
                row->addWidget(label);
        }
        if (parts.size() == 1)
            row->addWidget(label);
        row->addStretch(1);
        m_fieldLabels[std::size_t(box)] = label;
        m_boxes[std::size_t(box)] = holder;
        return holder;
    };
    // Column 0 holds the caption, column 1 the pop-up and column 2 the optional custom input box
    // or button. The caption is stored by list so that refresh() can disable it with its pop-up.
    const auto addRow
        = [this](QGridLayout *grid, int row, List list, const QString &caption, QWidget *parent, QWidget *extra) {
              QLabel *label = rowLabel(parent, caption);
              m_rowLabels[std::size_t(list)] = label;
              grid->addWidget(label, row, 0);
              grid->addWidget(m_popUps[std::size_t(list)], row, 1);
              if (extra)
                  grid->addWidget(extra, row, 2);
          };
    const auto gridFor = [](QWidget *box) {
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(20, 26, 20, 8);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(6);
        // No control is placed in column 3; it takes up the spare width and keeps the other
        // columns packed to the left.
        grid->setColumnStretch(3, 1);
        return grid;
    };

    // Video.
    const QString video = tr_("Video");
    const QString audio = tr_("Audio");
    m_boxVideo = groupBox(this, video);
    auto *videoGrid = gridFor(m_boxVideo);
    makePopUp(m_boxVideo, List::VideoEncoders, video + QLatin1Char(' ') + tr_("Encoder:"));
    makePopUp(m_boxVideo, List::Resolution, tr_("Resolution:"));
    makePopUp(m_boxVideo, List::FrameRate, tr_("Frame Rate:"));
    makePopUp(m_boxVideo, List::VideoBitrate, video + QLatin1Char(' ') + tr_("Bit Rate:"));
    m_btnVEncAdvanced = new MGHoverButton(m_boxVideo);
    m_btnVEncAdvanced->setTitle(QStringLiteral("…"));
    m_btnVEncAdvanced->setToolTip(tr_("Advanced"));
    m_btnVEncAdvanced->setAccessibleName(m_btnVEncAdvanced->toolTip());
    m_btnVEncAdvanced->setFixedSize(28, kRowHeight);
    m_btnVEncAdvanced->hide(); // the profile and level have their own row in this version
    connect(m_btnVEncAdvanced, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickBtnAdvanced);
    addRow(videoGrid, 0, List::VideoEncoders, tr_("Encoder:"), m_boxVideo, m_btnVEncAdvanced);
    addRow(videoGrid, 1, List::Resolution, tr_("Resolution:"), m_boxVideo,
           makeBox(m_boxVideo, EncSettingSheetModel::ResolutionBox,
                   {makeField(m_boxVideo, 0, tr_("Width"), 56), makeField(m_boxVideo, 1, tr_("Height"), 56)},
                   QStringLiteral("*")));
    addRow(videoGrid, 2, List::FrameRate, tr_("Frame Rate:"), m_boxVideo,
           makeBox(m_boxVideo, EncSettingSheetModel::FrameRateBox, {makeField(m_boxVideo, 2, tr_("Frame Rate:"), 56)},
                   tr_("fps")));
    addRow(videoGrid, 3, List::VideoBitrate, tr_("Bit Rate:"), m_boxVideo,
           makeBox(m_boxVideo, EncSettingSheetModel::VideoBitrateBox,
                   {makeField(m_boxVideo, 3, video + QLatin1Char(' ') + tr_("Bit Rate:"), 64)}, tr_("kbps")));

    // Profile and level share a row.
    m_lblProfile = rowLabel(m_boxVideo, tr_("Profile:"));
    m_profileRow = new QWidget(m_boxVideo);
    auto *profileRow = new QHBoxLayout(m_profileRow);
    profileRow->setContentsMargins(0, 0, 0, 0);
    profileRow->setSpacing(8);
    // These entries carry a numeric tag, and the selection is set by tag instead of by title. The
    // handler writes the tag to the model without a refresh(). The flag chooses between profile
    // and level, as both menus share this code.
    const auto tagPopUp = [this](const QList<QPair<QString, int>> &items, const QString &name, bool profile) {
        auto *button = new MGPullDownButton(m_profileRow);
        auto *menu = new CMMenu(button);
        for (const auto &[itemTitle, tag] : items) {
            CMMenuItem *item = menu->addItemWithTitle(Localizer::string(itemTitle), [this, profile](CMMenuItem *it) {
                if (profile)
                    m_model.setProfileTag(it->tag());
                else
                    m_model.setLevelTag(it->tag());
            });
            item->setTag(tag);
        }
        button->setCmmenu(menu);
        button->setFixedSize(96, kRowHeight);
        button->setAccessibleName(name);
        SheetLook::skinPullDown(*button);
        return button;
    };
    m_pdbProfile = tagPopUp(EncSettingSheetModel::profileItems(), m_lblProfile->text(), true);
    m_lblLevel = new QLabel(tr_("Level:"), m_profileRow);
    m_lblLevel->setToolTip(m_lblLevel->text());
    m_pdbLevel = tagPopUp(EncSettingSheetModel::levelItems(), m_lblLevel->text(), false);
    profileRow->addWidget(m_pdbProfile);
    profileRow->addSpacing(8);
    profileRow->addWidget(m_lblLevel);
    profileRow->addWidget(m_pdbLevel);
    profileRow->addStretch(1);
    videoGrid->addWidget(m_lblProfile, 4, 0);
    // The row spans columns 1 and 2, since two pop-ups and a label need more room than one pop-up
    // column.
    videoGrid->addWidget(m_profileRow, 4, 1, 1, 2);
    column->addWidget(m_boxVideo);

    // Audio.
    m_boxAudio = groupBox(this, QString());
    auto *audioGrid = gridFor(m_boxAudio);
    m_enableAudio = new MGCheckButton(audio, m_boxAudio);
    m_enableAudio->setCheckBoxStyle(0);
    m_enableAudio->setAccessibleName(audio);
    // The check button is not part of the grid, so it is placed by hand on the group's title line.
    m_enableAudio->move(38, 2);
    connect(m_enableAudio, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickEnableAudioBtn);
    makePopUp(m_boxAudio, List::AudioEncoders, audio + QLatin1Char(' ') + tr_("Encoder:"));
    makePopUp(m_boxAudio, List::Channel, tr_("Channel:"));
    makePopUp(m_boxAudio, List::SampleRate, tr_("Sample Rate:"));
    makePopUp(m_boxAudio, List::AudioBitrate, audio + QLatin1Char(' ') + tr_("Bit Rate:"));
    addRow(audioGrid, 0, List::AudioEncoders, tr_("Encoder:"), m_boxAudio, nullptr);
    addRow(audioGrid, 1, List::Channel, tr_("Channel:"), m_boxAudio, nullptr);
    addRow(audioGrid, 2, List::SampleRate, tr_("Sample Rate:"), m_boxAudio, nullptr);
    addRow(audioGrid, 3, List::AudioBitrate, tr_("Bit Rate:"), m_boxAudio,
           makeBox(m_boxAudio, EncSettingSheetModel::AudioBitrateBox,
                   {makeField(m_boxAudio, 4, audio + QLatin1Char(' ') + tr_("Bit Rate:"), 64)}, tr_("kbps")));
    column->addWidget(m_boxAudio);
    column->addStretch(1);

    // Every slot of the array is visited, so each list needs its makePopUp() call above;
    // fillPopUp() dereferences the button without a check.
    for (std::size_t i = 0; i < m_popUps.size(); ++i) {
        const auto list = List(i);
        fillPopUp(list);
    }

    // Buttons.
    m_bottomBox = new QWidget(this);
    auto *bar = new QHBoxLayout(m_bottomBox);
    bar->setContentsMargins(20, 8, 20, 12);
    bar->setSpacing(10);
    m_btnQuestion = new MGHoverButton(m_bottomBox);
    m_btnQuestion->setImageName(QStringLiteral("MainSlice"));
    m_btnQuestion->setNormalSliceName(QStringLiteral("Slice-Question"));
    m_btnQuestion->setHoverSliceName(QStringLiteral("Slice-Question"));
    m_btnQuestion->setDownSliceName(QStringLiteral("Slice-QuestionAlt"));
    m_btnQuestion->setDisableSliceName(QStringLiteral("Slice-Question"));
    m_btnQuestion->setDrawMode(0);
    m_btnQuestion->setFixedSize(20, 20);
    m_btnQuestion->setToolTip(tr_("Help"));
    m_btnQuestion->setAccessibleName(m_btnQuestion->toolTip());
    m_btnDefault = new MGHoverButton(m_bottomBox);
    m_btnDefault->setTitle(tr_("Default"));
    m_btnDefault->setButtonDisplayType(4);
    m_btnCancel = new MGHoverButton(m_bottomBox);
    m_btnCancel->setTitle(tr_("Cancel"));
    m_btnCancel->setButtonDisplayType(4);
    m_btnCreateCustom = new MGHoverButton(m_bottomBox);
    m_btnCreateCustom->setTitle(tr_("Create"));
    m_btnCreateCustom->setButtonDisplayType(5);
    m_btnOK = new MGHoverButton(m_bottomBox);
    m_btnOK->setTitle(tr_("OK"));
    m_btnOK->setButtonDisplayType(3);
    for (MGHoverButton *b : {m_btnDefault, m_btnCancel, m_btnCreateCustom, m_btnOK}) {
        // Short titles share a width of 80, while a longer translation widens its button: a size
        // hint of 90 gives 98.
        b->setMinimumSize(std::max(80, b->sizeHint().width() + 8), 30);
        b->setAccessibleName(b->title());
    }
    bar->addWidget(m_btnQuestion, 0, Qt::AlignVCenter);
    bar->addWidget(m_btnDefault);
    bar->addStretch(1);
    bar->addWidget(m_btnCancel);
    bar->addWidget(m_btnCreateCustom);
    bar->addWidget(m_btnOK);
    column->addWidget(m_bottomBox);

    connect(m_btnQuestion, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickQuestion);
    connect(m_btnDefault, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickBtnDefault);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickBtnCancel);
    connect(m_btnCreateCustom, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickCustom);
    connect(m_btnOK, &QAbstractButton::clicked, this, &EncSettingWindowCtl::clickBtnOK);
}

// Runs once during construction and again on each theme change. Colours are set on the widgets as
// plain values, so everything coloured here has to be coloured again when the theme changes.
void EncSettingWindowCtl::applyTheme()
{
    WidgetHelpers::fillBackground(*this, ThemeColor::windowBackgroundColor());
    const QColor text = ThemeColor::color_B1B1B1();
    for (KPXBox *box : {m_boxTitle, m_boxQuality, m_boxVideo}) {
        box->setDrawOption(KPXBox::BaseLine);
        box->setTitleColor(text);
    }
    m_boxAudio->setDrawOption(KPXBox::Gradient);
    m_boxAudio->setTitleColor(text);
    m_boxAudio->setGradient(
        CTGradient::gradientWithBeginningColor(ThemeColor::windowBackgroundColor(), ThemeColor::color_565253()));
    // The search is recursive, so it also finds labels inside the custom input holders and the
    // profile row; a label added to the sheet later needs no entry here. The same holds for the
    // fields below.
    for (QLabel *label : findChildren<QLabel *>())
        SheetLook::colourLabel(*label, text);
    for (QLineEdit *field : findChildren<QLineEdit *>())
        TextFieldColours::apply(*field, ThemeColor::commonTextColor());
    m_enableAudio->setTextColor(ColorRef(ThemeColor::color_7F7F7F()));
    // The segments are redone as well because their title colour comes from the theme and depends
    // on which one is selected.
    for (MGHoverButton *segment : m_quality)
        setSegmentButton(*segment, segment->property("tag").toInt() == m_model.selectedQuality());
    update();
}

void EncSettingWindowCtl::setSegmentButton(MGHoverButton &button, bool selected)
{
    // Rows follow the button's tag; the first column is the selected face and the second the plain
    // one. Tag 1 when selected takes "window-278_".
    static const char *const slices[3][2]
        = {{"window-120_", "window-118_"}, {"window-278_", "window-183_"}, {"window-128_", "window-129_"}};
    const int tag = button.property("tag").toInt();
    const QString slice = QLatin1String(slices[tag][selected ? 0 : 1]);
    button.setDrawMode(2);
    button.setImageName(QStringLiteral("window"));
    // The four states share one slice, so hovering, pressing or disabling does not change the
    // picture; only the selection does.
    button.setNormalSliceName(slice);
    button.setHoverSliceName(slice);
    button.setDownSliceName(slice);
    button.setDisableSliceName(slice);
    // The selected face is filled with the accent colour: its title takes the text colour made for it.
    button.setTextColor(selected ? ColorRef(ThemeColor::accentTextColor()) : ColorRef(ThemeColor::color_B1B1B1()));
    button.update();
}

// Brings one menu in line with the model's list. The present titles are read back first, with a
// separator as an empty string just as the model writes it, so the two lists can be compared
// directly.
void EncSettingWindowCtl::fillPopUp(List list)
{
    MGPullDownButton *button = m_popUps[std::size_t(list)];
    CMMenu *menu = button->cmmenu();
    const EncSettingSheetModel::PopUp &state = m_model.popUp(list);
    QStringList shown;
    for (CMMenuItem *item : menu->itemArray())
        shown << (item->isSeparatorItem() ? QString() : item->title());
    // An unchanged list keeps its items; only a differing one is torn down and built again. The
    // handler passes on the item's title, not its position, so separators do not shift anything.
    if (shown != state.titles) {
        menu->removeAllItems();
        for (const QString &itemTitle : state.titles) {
            if (itemTitle.isEmpty())
                menu->addSeparator();
            else
                menu->addItemWithTitle(itemTitle, [this, list](CMMenuItem *item) { choose(list, item->title()); });
        }
    }
    // When the model has no selection, or one that the menu does not contain, the button is
    // cleared so that it does not go on showing the previous choice.
    if (state.selected.isEmpty() || !button->selectItemWithTitle(state.selected))
        button->setSelectedItem(nullptr);
}

void EncSettingWindowCtl::choose(List list, const QString &itemTitle)
{
    // A choice reported while refresh() is still writing the controls is not taken as the user's,
    // which also stops refresh() from being entered again through here.
    if (m_refreshing)
        return;
    // The open state is noted before the model changes. The order must follow the Box values,
    // because the loop below compares slot by slot with Box(box).
    const std::array<bool, 4> wasOpen {m_model.isBoxOpen(EncSettingSheetModel::ResolutionBox),
                                       m_model.isBoxOpen(EncSettingSheetModel::FrameRateBox),
                                       m_model.isBoxOpen(EncSettingSheetModel::VideoBitrateBox),
                                       m_model.isBoxOpen(EncSettingSheetModel::AudioBitrateBox)};
    m_model.choose(list, itemTitle);
    refresh();
    // A box the choice opened takes the keyboard.
    const int firstField[4] = {0, 2, 3, 4};
    for (int box = 0; box < 4; ++box) {
        // The comparison with the earlier state leaves the focus alone when the box was open
        // already. It comes after refresh(), as a hidden field could not take the focus.
        if (!wasOpen[std::size_t(box)] && m_model.isBoxOpen(Box(box)))
            m_fields[std::size_t(firstField[box])]->setFocus();
    }
}

// Copies the model into the widgets, and can be called after any change because it recomputes each
// control it handles. m_refreshing is set for the whole run, so an early return added here would
// have to reset it, or choose() would ignore the user from then on.
void EncSettingWindowCtl::refresh()
{
    m_refreshing = true;
    const bool audioOnly = m_model.isAudioOnly();
    for (std::size_t i = 0; i < m_popUps.size(); ++i)
        fillPopUp(List(i));

    m_boxVideo->setVisible(!audioOnly);
    m_boxQuality->setVisible(m_model.showsQualityRow());
    // For an audio-only format there is nothing to switch off, so the check button goes and a
    // plain title takes its place.
    m_boxAudio->setTitle(audioOnly ? tr_("Audio") : QString());
    m_enableAudio->setVisible(!audioOnly);
    m_enableAudio->setState(m_model.audioEnabled() ? CheckBoxLook::kOn : CheckBoxLook::kOff);
    m_btnCreateCustom->setTitle(m_model.isCustomFormat() ? tr_("Save") : tr_("Create"));
    m_btnCreateCustom->setAccessibleName(m_btnCreateCustom->title());

    const bool profile = m_model.showsProfileLevel();
    m_lblProfile->setVisible(profile);
    m_profileRow->setVisible(profile);
    m_pdbProfile->selectItemWithTag(m_model.profileTag());
    m_pdbLevel->selectItemWithTag(m_model.levelTag());

    for (int index = 0; index < 5; ++index) {
        const auto [box, part] = kFieldBoxes[index];
        QLineEdit *field = m_fields[std::size_t(index)];
        // setText() moves the cursor to the end and clears the undo history, so a field that
        // already shows the right text is left untouched.
        if (field->text() != m_model.boxText(box, part))
            field->setText(m_model.boxText(box, part));
    }
    for (int box = 0; box < 4; ++box)
        m_boxes[std::size_t(box)]->setVisible(m_model.isBoxOpen(Box(box)));

    // The audio group's controls follow the audio switch.
    const bool audio = m_model.audioEnabled();
    // Switching audio off greys these controls but leaves them in place with their selections.
    for (List list : {List::AudioEncoders, List::Channel, List::SampleRate, List::AudioBitrate}) {
        m_popUps[std::size_t(list)]->setEnabled(audio);
        m_rowLabels[std::size_t(list)]->setEnabled(audio);
    }
    m_boxes[EncSettingSheetModel::AudioBitrateBox]->setEnabled(audio);

    for (MGHoverButton *segment : m_quality)
        setSegmentButton(*segment, segment->property("tag").toInt() == m_model.selectedQuality());

    // The fixed size comes last and from the model, since the visible groups and open boxes decide
    // how much room is needed.
    setFixedSize(m_model.windowWidth(), m_model.layoutHeight());
    m_refreshing = false;
}

// Passes each edit on at once, so the model is current even if the field does not lose the focus.
// There is no refresh(), which could rewrite the text under the user's cursor.
void EncSettingWindowCtl::fieldEdited(int index, const QString &text)
{
    const auto [box, part] = kFieldBoxes[index];
    m_model.setBoxText(box, part, text);
}

// Runs when editing ends, by Return or by loss of focus. The model turns the typed text into its
// final form, which is stored and then shown; setText() emits no textEdited, so this does not
// loop.
void EncSettingWindowCtl::fieldFinished(int index)
{
    const auto [box, part] = kFieldBoxes[index];
    QLineEdit *field = m_fields[std::size_t(index)];
    const QString finished = m_model.finishedBoxText(box, part, field->text());
    m_model.setBoxText(box, part, finished);
    if (field->text() != finished)
        field->setText(finished);
}

// Loads a format into the sheet; a null one leaves the previous contents as they are. The model
// comes first because the proposed title and refresh() are read from it.
void EncSettingWindowCtl::setFormatItem(const FormatItemPtr &format, const tagEncodeParamEx &param)
{
    if (!format)
        return;
    // Cleared for each new format, so that a "Create" from an earlier run is not taken for one in
    // this run.
    m_hasCustomInput = false;
    m_model.setFormatItem(format, param);
    m_edtTitle->setText(m_model.proposedTitle());
    // Named for what it does: a new format, or the settings of the one whose modify button opened it.
    setWindowTitle(m_creating ? tr_("Create Custom") : tr_("Edit %1").arg(format->title()));
    refresh();
}

QString EncSettingWindowCtl::title() const
{
    return m_edtTitle->text();
}

int EncSettingWindowCtl::runModal()
{
    QWidget *main = WidgetHelpers::applicationMainWindow();
    // The sheet is not centred on itself if it happens to be the application's main window; an
    // empty rectangle is passed in that case, as when there is none.
    WidgetHelpers::moveWindowToCenter(this, main && main != this ? main->frameGeometry() : QRect());
    return exec();
}

void EncSettingWindowCtl::clickBtnQuality(int tag)
{
    m_model.chooseQuality(tag);
    refresh();
}

// The fields are emptied after the model is reset and before refresh(), which then fills in
// whatever text the model holds. clear() emits no textEdited, so the model is not altered by it.
void EncSettingWindowCtl::clickBtnDefault()
{
    m_model.resetToDefaults();
    for (QLineEdit *field : m_fields)
        field->clear();
    refresh();
}

void EncSettingWindowCtl::clickEnableAudioBtn()
{
    m_model.setAudioEnabled(m_enableAudio->state() == CheckBoxLook::kOn);
    refresh();
}

// The dialog is made on first use and then kept. The connection sits in the same branch so that it
// is made once; otherwise each opening would add another handler. The current tags are selected
// before every run, so the dialog starts from the model's values.
void EncSettingWindowCtl::clickBtnAdvanced()
{
    if (!m_profileLevel) {
        m_profileLevel = new ProfileLevelWndCtl(this);
        connect(m_profileLevel, &QDialog::finished, this, [this] {
            m_model.setProfileTag(m_profileLevel->cbxProfile()->selectedTag());
            m_model.setLevelTag(m_profileLevel->cbxLevel()->selectedTag());
            refresh();
        });
    }
    m_profileLevel->cbxProfile()->selectItemWithTag(m_model.profileTag());
    m_profileLevel->cbxLevel()->selectItemWithTag(m_model.levelTag());
    m_profileLevel->runModal(this);
}

// The help window is created on first demand and reused, with this sheet as its parent.
void EncSettingWindowCtl::clickQuestion()
{
    if (!m_help)
        m_help = new QuestionMaskWndCtl(this);
    m_help->runModal(this);
}

// Called by the timer one second after construction. If the sheet is not on screen then, the flag
// stays unset and a later sheet tries again.
void EncSettingWindowCtl::popFirstUseHelp()
{
    if (!isVisible())
        return;
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(QLatin1String(kSettingTipPopedKey), true);
    // The flag is stored before the help opens, so the help does not come up by itself again even
    // if the program ends while it is shown.
    defaults.synchronize();
    clickQuestion();
}

void EncSettingWindowCtl::clickBtnOK()
{
    m_model.confirm();
    refresh();
    finish(kConfirmCode);
}

// The name check decides whether the sheet may close: without a check set, or when it returns
// false, nothing is confirmed and the sheet stays open.
void EncSettingWindowCtl::clickCustom()
{
    if (!m_nameCheck || !m_nameCheck(title(), m_model.formatItem()))
        return;
    m_model.confirm();
    refresh();
    // "OK" ends with the same code, so this flag is what tells the two apart. It is set before
    // finish(), which lets exec() return to the caller.
    m_hasCustomInput = true;
    finish(kConfirmCode);
}

void EncSettingWindowCtl::clickBtnCancel()
{
    finish(kCancelCode);
}

// Child windows are closed before the sheet itself. Hiding comes before done(), so a close event
// that arrives meanwhile finds the window invisible and closeEvent() does not confirm a second
// time.
void EncSettingWindowCtl::finish(int code)
{
    if (m_help)
        m_help->close();
    if (m_profileLevel)
        m_profileLevel->close();
    hide();
    done(code);
}

// QDialog calls this for Escape. The override makes that end through finish() with kCancelCode, in
// place of the base class's own result.
void EncSettingWindowCtl::reject()
{
    clickBtnCancel();
}

// The base handler is deliberately not called, because QDialog::closeEvent() would call reject()
// and so cancel. An invisible window has already been through finish(), and its event is simply
// accepted.
void EncSettingWindowCtl::closeEvent(QCloseEvent *event)
{
    // The close box keeps what the user set, as "OK" does.
    if (isVisible()) {
        m_model.confirm();
        refresh();
        finish(kConfirmCode);
    }
    event->accept();
}

void EncSettingWindowCtl::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter act as "OK" directly, in place of QDialog's search for a default push
    // button. Other keys go to the base class, which turns Escape into reject().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        clickBtnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}
