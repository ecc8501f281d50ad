/*
 * Builds a dialog that takes one video, shows its facts and settings, and drives its compression
 * through m_model. A video comes in by button or drop, passes through m_loader and returns in
 * importFileDidEnd, which hands it to the model first and the settings view second, then turns
 * m_content from the drop page to the settings page. Starting, pausing and cancelling are calls on
 * the model; the window changes its looks in answer, when the model's signals reach onWindowState
 * and onProgress. The window's own questions and warnings go through m_prompts.
 */
#include "VCompressToolWndCtrl.h"

#include "CommonFunUI.h"
#include "EncFormatMgr.h"
#include "FormatSupportUtil.h"
#include "HumanReadable.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MediaLoaderCtr.h"
#include "MediaLoaderSheetPresenter.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "TimeString.h"
#include "UIManager.h"
#include "VCompressSettingViewCtrl.h"
#include "WidgetHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The name serves twice: translated it becomes the tool tip, and untranslated it becomes the
// object name of the text label (with "Icon" added for the icon), so a lookup by object name does
// not depend on the language.
struct FactLook
{
    const char *name;
    const char *slice;
};
// The index is the SourceFact value, so the order must match that enum: kFacts[2] is "Size"
// because FactSize is 2. The constructor and applyTheme read all FactCount entries, and a row left
// out would leave null strings in the last one.
constexpr std::array<FactLook, VCompressToolWndCtrl::FactCount> kFacts {{{"Resolution", "Slice-picture-129_"},
                                                                         {"Format", "Slice-picture-127_"},
                                                                         {"Size", "Slice-picture-133_"},
                                                                         {"Length", "Slice-picture-131_"}}};

QString compressText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

// The title is a key for the localizer and doubles as the accessible name. A caller that needs
// another size or a clearer spoken name sets it afterwards, as the folder button does.
MGHoverButton *makeToolButton(QWidget *parent, const char *title, int displayType)
{
    auto *button = new MGHoverButton(parent);
    button->setButtonDisplayType(displayType);
    button->setTitle(compressText(title));
    button->setAccessibleName(compressText(title));
    button->setMinimumSize(100, 28);
    return button;
}

QString noWritePrivilege()
{
    return compressText("No write privilege for the target directory, please specify a new directory.");
}

// Real dialogs for the four prompts. Without a parent the message boxes get an empty rectangle in
// place of the window's frame.
VCompressToolWndCtrl::Prompts defaultCompressPrompts()
{
    VCompressToolWndCtrl::Prompts p;
    p.chooseFolder = [](QWidget *parent, const QString &folder) {
        return QFileDialog::getExistingDirectory(parent, compressText("Output:"), folder, QFileDialog::ShowDirsOnly);
    };
    p.warn = [](QWidget *parent, const QString &message) {
        MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(
            message, QString(), QString(), compressText("OK"), QImage(), parent ? parent->frameGeometry() : QRect());
    };
    // The default button reads "Yes", so true means that the conversion is to be given up.
    p.confirmCancel = [](QWidget *parent, const QString &question) {
        return MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
                   question, QString(), compressText("Yes"), compressText("No"), true,
                   parent ? parent->frameGeometry() : QRect())
            == MGMessageBox::DefaultButton;
    };
    p.reveal = [](const QString &path) { CommonFunUI::showFileInFinder(path); };
    return p;
}

} // namespace

// The order matters towards the end: applyTheme needs the fact icons to exist, and the model's
// signals are connected only once the widgets that their slots touch have been made.
VCompressToolWndCtrl::VCompressToolWndCtrl(QWidget *parent)
    : QDialog(parent)
    , m_prompts(defaultCompressPrompts())
{
    setWindowTitle(compressText("Compress Video"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // Without this Qt sends the dialog no drag or drop events.
    setAcceptDrops(true);
    resize(640, 560);

    auto *layout = new QVBoxLayout(this);
    // Pages are addressed by the order in which they are added: 0 is the drop area, 1 the facts
    // and settings that importFileDidEnd switches to.
    m_content = new QStackedWidget(this);
    // The drop area until a video is loaded.
    auto *drop = new QWidget(m_content);
    auto *dropLayout = new QVBoxLayout(drop);
    auto *add = makeToolButton(drop, "Click or Drag to add file.", 0);
    add->setMinimumHeight(120);
    connect(add, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickAddFileBtn);
    dropLayout->addWidget(add);
    m_content->addWidget(drop);

    auto *page = new QWidget(m_content);
    auto *pageLayout = new QVBoxLayout(page);
    auto *source = new QGridLayout;
    source->addWidget(new QLabel(compressText("Source"), page), 0, 0);
    m_input = new QLabel(page);
    m_input->setTextInteractionFlags(Qt::TextSelectableByMouse);
    source->addWidget(m_input, 0, 1);
    // Each fact with its small icon; the fact's name is the tool tip of both, as there is no caption.
    auto *facts = new QHBoxLayout;
    for (int i = 0; i < FactCount; ++i) {
        const QString name = compressText(kFacts[i].name);
        auto *icon = new QLabel(page);
        icon->setFixedSize(14, 14);
        auto *text = new QLabel(page);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        icon->setToolTip(name);
        icon->setAccessibleName(name);
        // The text keeps the value as its accessible name; the fact's name describes it.
        text->setToolTip(name);
        text->setAccessibleDescription(name);
        icon->setObjectName(QStringLiteral("%1Icon").arg(QString::fromLatin1(kFacts[i].name)));
        text->setObjectName(QString::fromLatin1(kFacts[i].name));
        facts->addWidget(icon);
        facts->addWidget(text);
        facts->addSpacing(12);
        m_factIcons[i] = icon;
        m_factTexts[i] = text;
    }
    facts->addStretch(1);
    source->addLayout(facts, 1, 1);
    pageLayout->addLayout(source);
    m_settings = new VCompressSettingViewCtrl(1, page);
    pageLayout->addWidget(m_settings);
    m_content->addWidget(page);
    layout->addWidget(m_content, 1);

    auto *outputRow = new QHBoxLayout;
    outputRow->addWidget(new QLabel(compressText("Output:"), this));
    m_output = new QLineEdit(VCompressToolModel::compressOutputPath(), this);
    m_output->setAccessibleName(compressText("Output:"));
    outputRow->addWidget(m_output, 1);
    auto *choose = makeToolButton(this, "...", 0);
    choose->setMinimumSize(32, 28);
    // Replaces the accessible name "..." set by makeToolButton, which would tell a listener
    // nothing.
    choose->setAccessibleName(compressText("Output:"));
    connect(choose, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnChooseOutput);
    outputRow->addWidget(choose);
    layout->addLayout(outputRow);

    m_progressLabel = new QLabel(this);
    m_progressLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_progressLabel);
    m_progress = new QProgressBar(this);
    // Thousandths, not percent: onProgress scales its fraction by 1000 and the success state sets
    // 1000 outright, so the three places must change together.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    m_progress->setAccessibleName(compressText("Compressing"));
    layout->addWidget(m_progress);
    m_progress->hide();

    // The adding order below gives the indexes that onWindowState uses: 0 for Compress or Cancel,
    // 1 for success, 2 for failure.
    m_bottom = new QStackedWidget(this);
    auto *normal = new QWidget(m_bottom);
    auto *normalRow = new QHBoxLayout(normal);
    normalRow->addStretch(1);
    m_compress = makeToolButton(normal, "Compress", 5);
    // Stays off until importFileDidEnd has accepted a video.
    m_compress->setEnabled(false);
    connect(m_compress, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnCompress);
    normalRow->addWidget(m_compress);
    auto *success = new QWidget(m_bottom);
    auto *successRow = new QHBoxLayout(success);
    successRow->addStretch(1);
    auto *show = makeToolButton(success, "Show in Finder", 0);
    connect(show, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnShowInFinder);
    auto *ok = makeToolButton(success, "OK", 5);
    connect(ok, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnDone);
    successRow->addWidget(show);
    successRow->addWidget(ok);
    auto *failed = new QWidget(m_bottom);
    auto *failedRow = new QHBoxLayout(failed);
    failedRow->addStretch(1);
    auto *retry = makeToolButton(failed, "Retry", 5);
    // Retry does not start a conversion by itself. It takes the same way as OK, through the
    // model's clickBtnDone.
    connect(retry, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnDone);
    failedRow->addWidget(retry);
    m_bottom->addWidget(normal);
    m_bottom->addWidget(success);
    m_bottom->addWidget(failed);
    layout->addWidget(m_bottom);

    applyTheme();
    // The background and the icons (drawn in the theme's text colour) follow a theme change while the
    // window is open.
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });

    connect(m_settings, &VCompressSettingViewCtrl::formatDidChange, this, &VCompressToolWndCtrl::formatDidChange);
    connect(&m_model, &VCompressToolModel::windowStateChanged, this, &VCompressToolWndCtrl::onWindowState);
    connect(&m_model, &VCompressToolModel::progressChanged, this, &VCompressToolWndCtrl::onProgress);

    m_loader = std::make_unique<MediaLoaderCtr>();
    // The sheet presenter gets this dialog, and results come back through the delegate call
    // importFileDidEnd.
    m_loader->setPresenter(std::make_unique<MediaLoaderSheetPresenter>(this));
    m_loader->setDelegate(this);
}

// Defined here and not in the header, where MediaLoaderCtr is only declared: the unique_ptr needs
// the full type to delete it.
VCompressToolWndCtrl::~VCompressToolWndCtrl() = default;

// Replaces the whole set at once. The handlers call the functions without testing them, so each
// one they reach must be filled in; calling an empty std::function throws.
void VCompressToolWndCtrl::setPrompts(Prompts prompts)
{
    m_prompts = std::move(prompts);
}

// Blocks until the dialog closes and returns its result code. With no main window the dialog is
// left where Qt places it.
int VCompressToolWndCtrl::runModal()
{
    if (QWidget *main = WidgetHelpers::applicationMainWindow())
        WidgetHelpers::moveWindowToCenter(this, main->frameGeometry());
    return exec();
}

QComboBox *VCompressToolWndCtrl::formatList() const
{
    return m_settings->formatList();
}

void VCompressToolWndCtrl::clickAddFileBtn()
{
    m_loader->runSheet(12, {});
}

// Takes the first path and ignores the rest. An empty list returns early, and then videoLoaded is
// not emitted at all.
void VCompressToolWndCtrl::loadFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    m_loader->runSheet(0, {paths.first()});
}

// Called by the loader for both ways of adding a video. If the model turns the items down, the
// page, the facts and the Compress button stay as they were and only videoLoaded(false) goes out.
void VCompressToolWndCtrl::importFileDidEnd(MediaImportFrontEnd *, const IM_MediaItemList &items, const QStringList &)
{
    if (!m_model.importFileDidEnd(items)) {
        Q_EMIT videoLoaded(false);
        return;
    }
    // The settings view preselects the output format that suits the source and announces it.
    m_settings->setMediaItem(m_model.mediaItem());
    m_content->setCurrentIndex(1);
    m_compress->setEnabled(true);
    flush();
    Q_EMIT videoLoaded(true);
}

// The model decides whether the newly selected format calls for a reset; the settings view is
// touched only when it answers true.
void VCompressToolWndCtrl::formatDidChange()
{
    if (m_model.formatDidChange(m_settings->selectedFormatID()))
        m_settings->resetNewFormat();
}

void VCompressToolWndCtrl::applyTheme()
{
    WidgetHelpers::fillBackground(*this, ThemeColor::videoCompressWndBGColor());
    for (int i = 0; i < FactCount; ++i) {
        m_factIcons[i]->setPixmap(QPixmap::fromImage(
            UIManager::sliceNamed(QString::fromLatin1(kFacts[i].slice), QStringLiteral("MainSlice"))));
    }
}

// Copies the facts of the model's current item into the labels, and does nothing while there is
// none.
void VCompressToolWndCtrl::flush()
{
    const IM_MediaItemPtr item = m_model.mediaItem();
    if (!item)
        return;
    m_input->setText(item->mediaPath());
    m_factTexts[FactResolution]->setText(Extended::srcResolution(*item));
    m_factTexts[FactFormat]->setText(m_model.sourceFormat());
    m_factTexts[FactSize]->setText(HumanReadable::stringWithFilesize(Extended::getMediaSize(*item)));
    m_factTexts[FactLength]->setText(GetTimeString(item->length()));
    // Only a blank field is refilled, so a folder typed or chosen earlier survives the loading of
    // another video. White space alone counts as blank.
    if (m_output->text().trimmed().isEmpty())
        m_output->setText(VCompressToolModel::compressOutputPath());
}

// One button does two jobs, told apart by the "cancel" property that onWindowState sets while
// converting.
void VCompressToolWndCtrl::clickBtnCompress()
{
    if (m_compress->property("cancel").toBool()) {
        // The conversion is held while the question is open, so it cannot run on behind it.
        // Answering no must resume it, or it would stay paused.
        m_model.pause();
        if (m_prompts.confirmCancel(this, compressText("Are you sure you want to cancel converting?")))
            m_model.cancel();
        else
            m_model.resume();
        return;
    }
    // Ends any edit in progress before compressParam and fileSize are read in the next statement.
    m_settings->endEditing();
    const auto result = m_model.startCompress(m_output->text().trimmed(), m_settings->compressParam(),
                                              m_settings->model().fileSize());
    // Only this result brings up a warning here. A conversion that does start reports itself
    // through the model's signals.
    if (result == VCompressToolModel::StartResult::NotWritable)
        m_prompts.warn(this, noWritePrivilege());
}

void VCompressToolWndCtrl::clickBtnDone()
{
    m_model.clickBtnDone();
}

// The file may have been moved or deleted since the conversion ended; then the click does nothing.
void VCompressToolWndCtrl::clickBtnShowInFinder()
{
    const QString file = m_model.outputFile();
    if (QFileInfo::exists(file))
        m_prompts.reveal(file);
}

void VCompressToolWndCtrl::clickBtnChooseOutput()
{
    QString start = m_output->text().trimmed();
    if (start.isEmpty())
        start = VCompressToolModel::compressOutputPath();
    const QString folder = m_prompts.chooseFolder(this, start);
    // An empty answer means that the folder panel was cancelled; the field and the stored default
    // both stay.
    if (folder.isEmpty())
        return;
    // Tested before the folder is stored, so that a refused folder does not become the default for
    // later use.
    if (!QFileInfo(folder).isWritable()) {
        m_prompts.warn(this, noWritePrivilege());
        return;
    }
    VCompressToolModel::setDefCompressOutputPath(folder);
    m_output->setText(folder);
}

void VCompressToolWndCtrl::clickPreview()
{
    m_settings->clickPreview();
}

// Sets the whole window for one state. In a usual run Prepare locks the settings and disables the
// button, Convert enables it again as Cancel, and Success or Failed unlocks the settings and turns
// the bottom page.
void VCompressToolWndCtrl::onWindowState(VCompressToolModel::WindowState state)
{
    using S = VCompressToolModel::WindowState;
    const bool working = state == S::Prepare || state == S::Convert;
    m_content->setEnabled(!working);
    // clickBtnCompress reads this property rather than the title, which is translated.
    m_compress->setProperty("cancel", state == S::Convert);
    // Named for a screen reader by what it does now, as it reads.
    const QString action = state == S::Convert ? compressText("Cancel") : compressText("Compress");
    m_compress->setTitle(action);
    m_compress->setAccessibleName(action);
    m_compress->setEnabled(state != S::Prepare);
    switch (state) {
    case S::Normal:
        m_bottom->setCurrentIndex(0);
        m_progress->hide();
        m_progressLabel->clear();
        break;
    case S::Prepare:
        m_bottom->setCurrentIndex(0);
        // Clears what an earlier run left in the bar before it is shown again.
        m_progress->setValue(0);
        m_progress->show();
        m_progressLabel->setText(compressText("Waiting for converting…"));
        break;
    case S::Convert:
        // The bar is not touched here: Prepare has already shown it at zero, and onProgress moves
        // it from now on.
        m_bottom->setCurrentIndex(0);
        m_progressLabel->setText(compressText("Converting"));
        break;
    case S::Success: {
        // Fills the bar even if the last progress report was below 100. It stays visible on the
        // success page until the Normal state hides it.
        m_progress->setValue(1000);
        // A result that is in place but may not have reached the disk says so.
        const IM_ConvertTaskPtr task = m_model.task();
        // The note is a localizer key. A missing task gives an empty note and so the ordinary
        // success text.
        const QString note = task ? task->resultNote() : QString();
        m_progressLabel->setText(note.isEmpty() ? compressText("Convert successfully") + QStringLiteral("!")
                                                : Localizer::string(note));
        m_bottom->setCurrentIndex(1);
        break;
    }
    case S::Failed:
        m_progressLabel->setText(compressText("Convert failed") + QStringLiteral("!"));
        m_bottom->setCurrentIndex(2);
        break;
    }
}

// The bar is clamped while the label shows the number as it came. For 25 the fraction is 0.25, the
// bar goes to 250 and the label ends in "25%"; 0 or less gives an empty bar, 100 or more a full
// one.
void VCompressToolWndCtrl::onProgress(int percent)
{
    const double fraction = percent < 1 ? 0.0 : percent > 99 ? 1.0 : percent / 100.0;
    m_progress->setValue(int(fraction * 1000));
    m_progressLabel->setText(QStringLiteral("%1:%2%").arg(compressText("Compressing")).arg(percent));
}

// Escape and the window's close button both end up here. The test is on the task and not on the
// button's "cancel" property, so the question comes whenever the task counts as active.
void VCompressToolWndCtrl::reject()
{
    const IM_ConvertTaskPtr task = m_model.task();
    if (task && task->isActive()) {
        m_model.pause();
        if (!m_prompts.confirmCancel(this, compressText("Are you sure you want to cancel converting?"))) {
            m_model.resume();
            // Returning without the base call keeps the dialog open.
            return;
        }
        m_model.cancel();
    }
    QDialog::reject();
}

// Judges the first file alone, by its suffix in lower case, so "Clip.MP4" is looked up as "mp4". A
// drag that is not accepted here leads to no dropEvent, which is why that method does not check
// the type again.
void VCompressToolWndCtrl::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    const QStringList types = FormatSupportUtil::convertVideoSupportTypes();
    if (!urls.isEmpty() && urls.first().isLocalFile()
        && types.contains(QFileInfo(urls.first().toLocalFile()).suffix().toLower()))
        event->acceptProposedAction();
}

void VCompressToolWndCtrl::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty())
        loadFiles({urls.first().toLocalFile()});
}
