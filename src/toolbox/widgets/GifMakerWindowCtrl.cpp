/*
 * Runs the GIF window: two tabs supply the frames, and a worker turns them into a GIF while an
 * overlay shows the progress. Widgets are read and changed on the main thread; jobs given to
 * GlobalQueue work on copies and post their results back with dispatchOnMainThread. Those posted
 * calls first check m_alive, since the window may be gone by then. m_seleteTabType decides which
 * tab Add and Create use, while m_isCreateFinish and m_loading hold back Create, and the former
 * also closing, during work.
 */
#include "GifMakerWindowCtrl.h"

#include "AppPathConfiger.h"
#include "CommonFunUI.h"
#include "GlobalQueue.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MainThread.h"
#include "PhotoMakerViewCtrl.h"
#include "PhotoOrientationHelper.h"
#include "ThemeColor.h"
#include "VideoMakerViewCtrl.h"
#include "WidgetHelpers.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The English text is the key of the lookup, so changing a literal here also changes which
// translation is found.
QString gifText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

// What a close while the GIF is made is answered with.
QString busyText()
{
    return gifText("The GIF is being made. Please wait until it is finished.");
}

MGHoverButton *gifButton(QWidget *parent, const char *title, int displayType)
{
    auto *button = new MGHoverButton(parent);
    button->setButtonDisplayType(displayType);
    button->setTitle(gifText(title));
    button->setAccessibleName(gifText(title));
    button->setMinimumSize(110, 28);
    return button;
}

GifMakerWindowCtrl::Prompts defaultGifPrompts()
{
    GifMakerWindowCtrl::Prompts p;
    // Both branches return a list, with one entry for a video, so addAction handles them alike; a
    // cancelled panel gives an empty list.
    p.chooseFiles = [](QWidget *parent, bool video, const QString &folder) {
        if (video) {
            const QString file = QFileDialog::getOpenFileName(
                parent, gifText("Add"), folder,
                gifText("Videos") + QStringLiteral(" (*.mov *.mp4 *.m4v *.3gp *.3gp2 *.mpeg *.avi)"));
            return file.isEmpty() ? QStringList() : QStringList {file};
        }
        return QFileDialog::getOpenFileNames(
            parent, gifText("Add"), folder,
            gifText("Images") + QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.gif *.psd)"));
    };
    p.chooseDestination = [](QWidget *parent, const QString &proposed) {
        // The panel adds ".gif" to a name typed without an extension before it asks about a file of
        // that name, so the question is about the file that will be written.
        QFileDialog panel(parent, gifText("Create GIF"), proposed, QStringLiteral("GIF (*.gif *.GIF)"));
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setFileMode(QFileDialog::AnyFile);
        panel.setDefaultSuffix(QStringLiteral("gif"));
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return QString();
        return panel.selectedFiles().constFirst();
    };
    p.warn = [](QWidget *parent, const QString &message) {
        MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(
            message, QString(), QString(), gifText("OK"), QImage(), parent ? parent->frameGeometry() : QRect());
    };
    p.reveal = [](const QString &path) { CommonFunUI::showFileInFinder(path); };
    return p;
}

} // namespace

// The model is held by a shared pointer because worker jobs keep their own reference to it and may
// outlast the window.
GifMakerWindowCtrl::GifMakerWindowCtrl(QWidget *parent)
    : QDialog(parent)
    , m_prompts(defaultGifPrompts())
    , m_model(std::make_shared<GifMakerModel>())
{
    setWindowTitle(gifText("GIF Maker"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    WidgetHelpers::fillBackground(*this, ThemeColor::backgroundColor());
    resize(860, 560);
    // The size is reached through static calls and not held by this window, so one left from
    // earlier use is dropped before photos are added.
    PhotoOrientationHelper::clearSpecifySize();

    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    m_videoTabButton = gifButton(this, "Video to GIF", 0);
    m_photoTabButton = gifButton(this, "Photos to GIF", 0);
    m_add = gifButton(this, "Add", 0);
    head->addWidget(m_videoTabButton);
    head->addWidget(m_photoTabButton);
    head->addStretch(1);
    head->addWidget(m_add);
    layout->addLayout(head);

    m_tabs = new QStackedWidget(this);
    m_video = new VideoMakerViewCtrl(m_tabs);
    m_photo = new PhotoMakerViewCtrl(m_tabs);
    m_tabs->addWidget(m_video);
    m_tabs->addWidget(m_photo);
    layout->addWidget(m_tabs, 1);

    m_busy = new QLabel(gifText("Loading..."), this);
    m_busy->hide();
    layout->addWidget(m_busy);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_create = gifButton(this, "Create GIF", 5);
    m_create->setEnabled(false);
    bottom->addWidget(m_create);
    layout->addLayout(bottom);

    // The progress panel laid over the tool while a GIF is made.
    m_overlay = new QWidget(this);
    m_overlay->setAutoFillBackground(true);
    QPalette look = m_overlay->palette();
    QColor shade = ThemeColor::backgroundColor().resolvedThemeColor();
    shade.setAlphaF(0.9);
    look.setColor(QPalette::Window, shade);
    m_overlay->setPalette(look);
    auto *overlayLayout = new QVBoxLayout(m_overlay);
    overlayLayout->addStretch(1);
    m_progressText = new QLabel(m_overlay);
    m_progressText->setAlignment(Qt::AlignCenter);
    overlayLayout->addWidget(m_progressText);
    m_progress = new QProgressBar(m_overlay);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    m_progress->setAccessibleName(gifText("Create GIF"));
    overlayLayout->addWidget(m_progress);
    overlayLayout->addStretch(1);
    m_overlay->hide();

    connect(m_videoTabButton, &QAbstractButton::clicked, this, &GifMakerWindowCtrl::videoToGifAction);
    connect(m_photoTabButton, &QAbstractButton::clicked, this, &GifMakerWindowCtrl::photoToGifAction);
    connect(m_add, &QAbstractButton::clicked, this, &GifMakerWindowCtrl::addAction);
    connect(m_create, &QAbstractButton::clicked, this, &GifMakerWindowCtrl::createGifAction);
    connect(m_video, &VideoMakerViewCtrl::movieLoaded, this, &GifMakerWindowCtrl::updateCreateButton);
    // With the last photo gone there is nothing to create from, and the next photos must not
    // inherit the size of the removed ones.
    connect(m_photo, &PhotoMakerViewCtrl::listEmptied, this, [this] {
        m_create->setEnabled(false);
        PhotoOrientationHelper::clearSpecifySize();
    });
    // Comes last because selecting a tab uses both tabs, their buttons and m_create.
    setShowType(0);
}

// Jobs hold only weak pointers to m_alive. Once the member is released with the window, their
// lock() fails and the posted calls return without touching it.
GifMakerWindowCtrl::~GifMakerWindowCtrl()
{
    *m_alive = false;
}

void GifMakerWindowCtrl::setPrompts(Prompts prompts)
{
    m_prompts = std::move(prompts);
}

// Centres on rect by half the difference in size: for a rect at x 100 that is 1000 wide and a
// window 860 wide, x becomes 100 + 140 / 2 = 170.
int GifMakerWindowCtrl::runModalWithRect(const QRect &rect)
{
    if (rect.isEmpty())
        WidgetHelpers::centerWindow(this, nullptr);
    else
        move(rect.x() + (rect.width() - width()) / 2, rect.y() + (rect.height() - height()) / 2);
    // Selects the current tab again to restart its preview, which reject() stopped when the window
    // was last closed.
    setShowType(m_seleteTabType);
    return exec();
}

// 2 selects the video tab as 0 does; other values leave the current tab as it is.
void GifMakerWindowCtrl::setShowType(int type)
{
    if (type == 1)
        photoToGifAction();
    else if (type == 0 || type == 2)
        videoToGifAction();
}

// The tab type is set before updateCreateButton, which reads it to choose whose content counts.
// The hidden tab's preview is stopped so that only the visible one plays.
void GifMakerWindowCtrl::photoToGifAction()
{
    m_seleteTabType = 1;
    m_tabs->setCurrentWidget(m_photo);
    m_photo->startPreview();
    m_video->stopPreview();
    m_photoTabButton->setTextColor(ThemeColor::color_7B4DBC());
    m_videoTabButton->setTextColor(ThemeColor::commonTextColor());
    updateCreateButton();
}

void GifMakerWindowCtrl::videoToGifAction()
{
    m_seleteTabType = 0;
    m_tabs->setCurrentWidget(m_video);
    m_photo->stopPreview();
    m_video->startPreview();
    m_videoTabButton->setTextColor(ThemeColor::color_7B4DBC());
    m_photoTabButton->setTextColor(ThemeColor::commonTextColor());
    updateCreateButton();
}

// The one place that decides whether Create may be enabled: the current tab has content, no GIF is
// being made and no photos are loading. Call it after changing any of these, as the button does
// not follow them by itself.
void GifMakerWindowCtrl::updateCreateButton()
{
    const bool ready
        = m_seleteTabType == 1 ? m_photo->count() > 0 : m_video->hasAddMovie() && !m_video->isLoadingMovie();
    m_create->setEnabled(ready && m_isCreateFinish && !m_loading);
}

void GifMakerWindowCtrl::addAction()
{
    QString folder = AppPathConfiger::gifPhotoImportPath();
    if (folder.isEmpty())
        folder = AppPathConfiger::defaultPhotoSavePath();
    const QStringList chosen = m_prompts.chooseFiles(this, m_seleteTabType != 1, folder);
    if (chosen.isEmpty())
        return;
    // Remembered for the next time the panel opens; a cancelled panel has returned above and
    // leaves the old folder.
    AppPathConfiger::setGifPhotoImportPath(QFileInfo(chosen.last()).absolutePath());
    addFiles(chosen);
}

void GifMakerWindowCtrl::addFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (m_seleteTabType != 1) {
        // Of several paths only the last is loaded. The movieLoaded signal calls
        // updateCreateButton again later.
        m_video->loadMovieWithPath(paths.last());
        updateCreateButton(); // disabled until the video has loaded
        return;
    }
    // Counted here because the worker must not ask a widget; it gets the number as a copy.
    const int present = m_photo->count();
    if (present >= GifMakerModel::kMaxPhotos)
        return;
    startLoading();
    std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<GifMakerModel> model = m_model;
    // The job uses its own reference to the model, and this only inside the posted call, after the
    // check of alive.
    GlobalQueue::async([this, alive, model, paths, present] {
        // The pictures the tab shows are decoded here too, so the tab never reads a file.
        QList<PhotoMakerViewCtrl::PreparedPhoto> prepared;
        for (const QString &path : model->preparePhotos(paths, present))
            prepared << PhotoMakerViewCtrl::preparedPhoto(path);
        dispatchOnMainThread([this, alive, prepared] {
            // Both this check and the window's destruction happen on the main thread, so the
            // window cannot vanish between the check and the lines below.
            if (!alive.lock())
                return;
            m_photo->setPreviewSize(PhotoOrientationHelper::specifySize());
            m_photo->addPhotoByArray(prepared);
            // Must follow addPhotoByArray: it updates the Create button from the photo count.
            stopLoading();
        });
    });
}

void GifMakerWindowCtrl::startLoading()
{
    // The flag is needed besides the disabled button: a movieLoaded signal arriving meanwhile runs
    // updateCreateButton, which would otherwise enable Create again.
    m_loading = true;
    m_busy->show();
    m_add->setEnabled(false);
    m_photoTabButton->setEnabled(false);
    m_videoTabButton->setEnabled(false);
    m_create->setEnabled(false);
}

void GifMakerWindowCtrl::stopLoading()
{
    m_loading = false;
    m_busy->hide();
    m_add->setEnabled(true);
    m_photoTabButton->setEnabled(true);
    m_videoTabButton->setEnabled(true);
    updateCreateButton();
}

// Asks for the destination, takes what the worker needs from the tabs, then collects frames and
// makes the GIF off the main thread. Cancelling the panel returns before any state has changed.
void GifMakerWindowCtrl::createGifAction()
{
    if (!m_isCreateFinish)
        return;
    const QString saveFolder = AppPathConfiger::gifPhotoExportPath();
    const QString proposed = GifMakerModel::renamePath(saveFolder, GifMakerModel::defaultGifName());
    const QString chosen = m_prompts.chooseDestination(this, proposed);
    if (chosen.isEmpty())
        return;
    m_photoSavePath = QFileInfo(chosen).absolutePath();
    AppPathConfiger::setGifPhotoExportPath(m_photoSavePath);
    m_gifNamePath = chosen;
    // Set before the job is queued, so that a second call returns at the top and closing is
    // refused until popUpUserTip sets it back.
    m_isCreateFinish = false;
    m_create->setEnabled(false);
    m_progressValue = 0;
    // Starts the display at 5 percent, since a step counts ten times its value.
    updateProgress(0.5);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_overlay->show();

    // From here to the job, everything it needs is copied out of the widgets, which may be used
    // only on the main thread. The video values are read for photos too, but the job then leaves
    // them unused.
    const bool photo = m_seleteTabType == 1;
    const QStringList photos = photo ? m_photo->getGifArray() : QStringList();
    const QString video = m_video->model().path();
    const double start = m_video->startTime();
    const double duration = m_video->durationTime();
    const double delay = photo ? GifMakerModel::photoDelayTime() : GifMakerModel::kVideoDelay;
    // Each GIF from a video gets a folder of its own, so frames of an earlier one never mix in.
    const QString frames = QDir(m_model->workFolder()).filePath(QStringLiteral("frames%1").arg(++m_frameBatch));
    const QString chosenPath = m_gifNamePath;
    std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<GifMakerModel> model = m_model;
    GlobalQueue::async([this, alive, model, photo, photos, video, start, duration, delay, frames, chosenPath] {
        QStringList content = photos;
        if (!photo) {
            QDir().mkpath(frames);
            content = VideoMakerModel::getGifArray(video, start, duration, frames);
        }
        const QString destination = GifMakerModel::destinationFor(chosenPath);
        // Called from within generateGIF on the worker, so each step is passed on to the main
        // thread before the label and bar are changed.
        const auto progress = [this, alive](double step) {
            dispatchOnMainThread([this, alive, step] {
                if (alive.lock())
                    updateProgress(step);
            });
        };
        const int result = model->generateGIF(content, delay, destination, progress);
        dispatchOnMainThread([this, alive, result, destination] {
            if (!alive.lock())
                return;
            // The destination may differ from the chosen path. It is stored before popUpUserTip,
            // which reveals the file at m_gifNamePath.
            m_gifNamePath = destination;
            m_lastResult = result;
            if (result == GifMakerModel::Made)
                updateProgress(0.1);
            popUpUserTip(result == GifMakerModel::Made);
        });
    });
}

// Adds a step to the running total, ten percent for a step of 1, so 0.5 takes 20 to 25. The total
// stops at 99, because 100 is shown only by popUpUserTip.
void GifMakerWindowCtrl::updateProgress(double step)
{
    m_progressValue = std::min(99.0, m_progressValue + step * 10);
    // The placeholder is exchanged after the translation, as the lookup needs the text with %d%%.
    // It becomes %1%, of which arg() fills the %1 and leaves the last sign: "Creating GIF 25%
    // ...".
    m_progressText->setText(gifText("Creating GIF %d%% ...")
                                .replace(QStringLiteral("%d%%"), QStringLiteral("%1%"))
                                .arg(int(m_progressValue)));
    m_progress->setValue(int(m_progressValue));
}

void GifMakerWindowCtrl::popUpUserTip(bool success)
{
    m_progressText->setText(success ? gifText("Operation completed!") : gifText("Create Failed."));
    // Must precede updateCreateButton, which keeps Create disabled while this is false.
    m_isCreateFinish = true;
    m_progress->setValue(100);
    updateCreateButton();
    if (success && m_prompts.reveal)
        m_prompts.reveal(m_gifNamePath);
    std::weak_ptr<bool> alive = m_alive;
    // The message stays for one second after a success and three after a failure. If another GIF
    // has been started by then, m_isCreateFinish is false and the overlay stays for it.
    QTimer::singleShot(success ? 1000 : 3000, this, [this, alive] {
        if (alive.lock() && m_isCreateFinish)
            m_overlay->hide();
    });
}

// Escape arrives here without a close event, so the busy check is needed in this method as well as
// in closeEvent.
void GifMakerWindowCtrl::reject()
{
    if (!m_isCreateFinish) {
        m_prompts.warn(this, busyText());
        return;
    }
    m_photo->stopPreview();
    m_video->stopPreview();
    QDialog::reject();
}

void GifMakerWindowCtrl::closeEvent(QCloseEvent *event)
{
    // Checked before QDialog::closeEvent, which calls reject() for a visible dialog: the warning
    // then appears once. When idle, that same call stops the previews.
    if (!m_isCreateFinish) {
        event->ignore();
        m_prompts.warn(this, busyText());
        return;
    }
    QDialog::closeEvent(event);
}
