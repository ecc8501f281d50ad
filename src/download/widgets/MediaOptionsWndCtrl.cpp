/*
 * Lets the user choose what to download from a page, in a modal window. Control runs from
 * startAnalysis through the observer callbacks to loadMediaFinish, which moves to the main thread
 * and either fills the tables or closes the window with -1. Two check indexes hold the pick, at
 * most one of them 0 or more, and the getters hand them to the model, which works out the answer.
 * One object serves one run, since m_isWinClose is never set back.
 */
#include "MediaOptionsWndCtrl.h"

#include "ColorRef.h"
#include "HumanReadable.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MainThread.h"
#include "UserDefaults.h"
#include "VideoInfosCache.h"
#include "ZQMediaDownloadTaskDispatcher.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QTableWidget *makeChoiceTable(QWidget *parent, const QStringList &headers)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each column as wide as its widest text; the last one takes what room is left.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The table is never narrower than its columns together, so the window's size cuts no text.
void fitColumns(QTableWidget &table)
{
    // sizeHintForIndex measures a cell without its grid line, so one pixel is added where the grid
    // is drawn.
    const int grid = table.showGrid() ? 1 : 0;
    // The scroll bar's width is counted even while it is hidden, so its appearance covers no
    // column. With a frame of 1, a bar of 15 and columns of 30, 60, 80 and 90 the minimum is 2 +
    // 15 + 260 = 277.
    int width = 2 * table.frameWidth() + table.verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < table.columnCount(); ++column) {
        int columnWidth = table.horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < table.rowCount(); ++row)
            columnWidth
                = std::max(columnWidth, table.sizeHintForIndex(table.model()->index(row, column)).width() + grid);
        width += columnWidth;
    }
    table.setMinimumWidth(width);
}

// A size the page did not tell is shown as unknown, not as nothing.
QString sizeText(qint64 bytes)
{
    return bytes > 0 ? HumanReadable::stringWithFilesize(bytes) : QStringLiteral("--");
}

} // namespace

// Builds and wires the widgets but starts no analysis. Download stays disabled until
// loadMediaFinish runs.
MediaOptionsWndCtrl::MediaOptionsWndCtrl(ZQMediaDownloadTaskDispatcher *dispatcher, QWidget *parent)
    : QDialog(parent)
    , m_dispatcher(dispatcher)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    m_lblMediaTitle = new QLabel(this);
    m_lblMediaDuration = new QLabel(this);
    m_lblMediaDuration->hide();
    m_busy = new QLabel(Localizer::string(QStringLiteral("Analyzing...")), this);
    column->addWidget(m_lblMediaTitle);
    column->addWidget(m_lblMediaDuration);
    column->addWidget(m_busy);
    column->addWidget(new QLabel(Localizer::string(QStringLiteral("Download Video")), this));
    m_tvVideoSelect
        = makeChoiceTable(this,
                          {QString(), Localizer::string(QStringLiteral("Format")),
                           Localizer::string(QStringLiteral("Resolution")), Localizer::string(QStringLiteral("Size"))});
    m_tvVideoSelect->setAccessibleName(Localizer::string(QStringLiteral("Download Video")));
    column->addWidget(m_tvVideoSelect);
    column->addWidget(new QLabel(Localizer::string(QStringLiteral("Download Audio")), this));
    m_tblvAudioSelect
        = makeChoiceTable(this,
                          {QString(), Localizer::string(QStringLiteral("Format")),
                           Localizer::string(QStringLiteral("Bitrate")), Localizer::string(QStringLiteral("Size"))});
    m_tblvAudioSelect->setAccessibleName(Localizer::string(QStringLiteral("Download Audio")));
    m_tblvAudioSelect->setMaximumHeight(60);
    column->addWidget(m_tblvAudioSelect);
    column->addWidget(new QLabel(Localizer::string(QStringLiteral("Download Subtitles")), this));
    auto *subtitles = new QHBoxLayout;
    m_chkBtnSubtitle = new MGCheckButton(Localizer::string(QStringLiteral("Original Subtitles")), this);
    auto *language = new QLabel(Localizer::string(QStringLiteral("Language:")), this);
    m_pullBtnLanguage = new QComboBox(this);
    m_pullBtnLanguage->addItem(Localizer::string(QStringLiteral("English")));
    m_pullBtnLanguage->setAccessibleName(language->text());
    subtitles->addWidget(m_chkBtnSubtitle);
    subtitles->addWidget(language);
    subtitles->addWidget(m_pullBtnLanguage, 1);
    column->addLayout(subtitles);
    m_chkDefault720P = new MGCheckButton(
        Localizer::string(QStringLiteral("Set my choices as default and don't show me again.")), this);
    column->addWidget(m_chkDefault720P);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_btnDownload = new MGHoverButton(this);
    m_btnDownload->setTitle(Localizer::string(QStringLiteral("Download")));
    m_btnDownload->setAccessibleName(m_btnDownload->title());
    m_btnDownload->setMinimumSize(110, 30);
    m_btnDownload->setEnabled(false);
    row->addWidget(m_btnDownload);
    column->addLayout(row);
    for (QLabel *label : findChildren<QLabel *>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ColorRef::theme(QStringLiteral("commonTextColor")).resolve());
        label->setPalette(palette);
    }
    connect(m_btnDownload, &MGHoverButton::clicked, this, &MediaOptionsWndCtrl::clickDownload);
    connect(m_chkDefault720P, &MGCheckButton::clicked, this, &MediaOptionsWndCtrl::clickYouTubeAutoMode);
    connect(m_tvVideoSelect, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = m_tvVideoSelect->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            chooseRow(false, rows.first().row());
    });
    connect(m_tblvAudioSelect, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = m_tblvAudioSelect->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            chooseRow(true, rows.first().row());
    });
}

// Takes the window off the task's observers, also after a dismissal that did not go through
// closeWindowWithCode.
MediaOptionsWndCtrl::~MediaOptionsWndCtrl()
{
    if (m_curTask)
        m_curTask->removeObserver(this);
}

void MediaOptionsWndCtrl::startAnalysis(const QString &url, const QString &browser)
{
    m_url = url;
    m_browser = browser;
    m_lblMediaTitle->setText(url);
    m_snifferResult = VideoInfosCache::read(url);
    // A cached result shows at once, yet the page is still analysed.
    if (m_dispatcher)
        m_curTask = m_dispatcher->addMediaSnifferTask(url, browser, {this});
    // With no dispatcher or no task, the failure is posted to the event loop rather than reported
    // here. By then showModalWithURL has set m_code to 0 and entered exec, so the -1 is not
    // overwritten and there is a running dialog to close.
    if (!m_curTask)
        QTimer::singleShot(0, this, [this] { loadMediaFinish(-1); });
}

// Blocks until the window closes and returns m_code, not the result of exec, because exec gives
// Rejected both for 0 and for -1.
int MediaOptionsWndCtrl::showModalWithURL(const QString &url, const QString &browser)
{
    startAnalysis(url, browser);
    // 0 is the answer for a dismissal that bypasses closeWindowWithCode, such as Escape, which
    // QDialog turns into reject().
    m_code = 0;
    exec();
    return m_code;
}

// Uses the task's own result if it has one, else the cached one kept by startAnalysis. Only a
// result with a title and at least one candidate media goes into the model and the cache; the
// model must be set before loadMediaFinish(0) reads it.
void MediaOptionsWndCtrl::mediaDownloadSniffingDidCompleted(ZQMediaDownloadTask &task)
{
    if (m_isWinClose)
        return;
    if (task.sniffingResult())
        m_snifferResult = task.sniffingResult();
    if (m_snifferResult && !m_snifferResult->mediaTitle.isEmpty() && !m_snifferResult->candidateMedias.isEmpty()) {
        m_model.setResult(*m_snifferResult);
        VideoInfosCache::write(m_url, *m_snifferResult);
        loadMediaFinish(0);
    } else {
        loadMediaFinish(-1);
    }
}

void MediaOptionsWndCtrl::mediaDownloadSniffingDidFailed(ZQMediaDownloadTask &, const FetchError *)
{
    loadMediaFinish(-1);
}

// Brings the outcome to the widgets, which may be touched only on the main thread. The window may
// be closed or destroyed before the block runs, hence the QPointer and the test of m_isWinClose
// inside it.
void MediaOptionsWndCtrl::loadMediaFinish(int code)
{
    QPointer<MediaOptionsWndCtrl> self(this);
    dispatchOnMainThread([self, code] {
        if (!self || self->m_isWinClose)
            return;
        self->m_busy->hide();
        self->m_btnDownload->setEnabled(true);
        if (code != 0) {
            IM_Logger::error(QStringLiteral("asyncLoadMediaURLData error."));
            self->closeWindowWithCode(-1);
            return;
        }
        const ZQMediaSniffingResult &result = self->m_model.result();
        if (!result.mediaTitle.isEmpty())
            self->m_lblMediaTitle->setText(result.mediaTitle);
        if (result.duration > 0) {
            self->m_lblMediaDuration->setText(HumanReadable::stringWithDuration(result.duration));
            self->m_lblMediaDuration->show();
        }
        // The rows must exist before chooseRow, which selects one of them and then rebuilds the
        // tables to draw the tick.
        self->reloadTables();
        if (!self->m_model.resolutionArray().isEmpty())
            self->chooseRow(false, int(self->m_model.select720PResolution()));
        self->selectSubtitleCodes();
    });
}

// Writes both tables anew from the model and the check indexes. A resolution "720" is looked up as
// the number 720 and shown as 720P; a bitrate "320" is shown as 320Kbps. setItem gives the item to
// the table, which deletes the one it replaces.
void MediaOptionsWndCtrl::reloadTables()
{
    const QStringList resolutions = m_model.resolutionArray();
    m_tvVideoSelect->setRowCount(int(resolutions.size()));
    for (int row = 0; row < resolutions.size(); ++row) {
        const int resolution = resolutions[row].toInt();
        const QString format = MediaOptionsModel::formatName(m_model.mediaFormatWithQuality(resolution));
        const QStringList cells {row == m_tableViewCheckIndex ? QStringLiteral("\u2713") : QString(),
                                 MediaOptionsModel::formatColumnText(format), resolutions[row] + QLatin1Char('P'),
                                 sizeText(m_model.mediaSizeWithQuality(resolution))};
        for (int column = 0; column < cells.size(); ++column)
            m_tvVideoSelect->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    const QStringList bitrates = m_model.bitrateArray();
    m_tblvAudioSelect->setRowCount(int(bitrates.size()));
    for (int row = 0; row < bitrates.size(); ++row) {
        const QStringList cells {row == m_tableViewAudioCheckIndex ? QStringLiteral("\u2713") : QString(),
                                 QStringLiteral("MP3"), bitrates[row] + QStringLiteral("Kbps"),
                                 m_model.audioSizeText(bitrates[row].toInt())};
        for (int column = 0; column < cells.size(); ++column)
            m_tblvAudioSelect->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    fitColumns(*m_tvVideoSelect);
    fitColumns(*m_tblvAudioSelect);
}

// Makes one row the pick and drops the pick in the other table. Choosing video row 2 sets the
// video and audio indexes to 2 and -1; choosing audio row 0 then makes them -1 and 0. A negative
// row changes nothing.
void MediaOptionsWndCtrl::chooseRow(bool audio, int row)
{
    if (row < 0)
        return;
    if (audio) {
        m_tableViewAudioCheckIndex = row;
        m_tableViewCheckIndex = -1;
        const QSignalBlocker block(m_tvVideoSelect);
        m_tvVideoSelect->clearSelection();
    } else {
        m_tableViewCheckIndex = row;
        m_tableViewAudioCheckIndex = -1;
        const QSignalBlocker block(m_tblvAudioSelect);
        m_tblvAudioSelect->clearSelection();
        // The row can come from loadMediaFinish and not from a click, so it is selected here.
        // Without the blocker selectRow could emit itemSelectionChanged and call chooseRow again
        // from inside itself.
        const QSignalBlocker own(m_tvVideoSelect);
        m_tvVideoSelect->selectRow(row);
    }
    reloadTables();
}

// Without candidate subtitles both controls are disabled and the rest is skipped. Otherwise each
// run ticks the box and rebuilds the menu, so an earlier choice of the user is lost.
void MediaOptionsWndCtrl::selectSubtitleCodes()
{
    const auto menu = m_model.subtitleMenu();
    if (m_model.result().candidateSubtitles.isEmpty()) {
        m_chkBtnSubtitle->setEnabled(false);
        m_pullBtnLanguage->setEnabled(false);
        return;
    }
    m_chkBtnSubtitle->setEnabled(true);
    m_pullBtnLanguage->setEnabled(true);
    m_chkBtnSubtitle->setState(1);
    m_pullBtnLanguage->clear();
    for (const auto &[title, index] : menu)
        m_pullBtnLanguage->addItem(title, index);
    // The stored code is turned into an English language name, so "fr" gives "French", and looked
    // up as exact menu text. If it is absent the first entry is taken; an empty menu yields no
    // name and nothing is set.
    const QLocale preferred(UserDefaults::standard().stringForKey(QStringLiteral("SubtitleDefaultLanguage")));
    QString name = QLocale::languageToString(preferred.language());
    if (m_pullBtnLanguage->findText(name) < 0)
        name = m_pullBtnLanguage->itemText(0);
    if (!name.isEmpty())
        m_pullBtnLanguage->setCurrentText(name);
}

// Locks the choices while the box is ticked and stores the mode at once, whether or not a download
// follows.
void MediaOptionsWndCtrl::clickYouTubeAutoMode()
{
    const bool on = m_chkDefault720P->state() == 1;
    m_tvVideoSelect->setEnabled(!on);
    m_tblvAudioSelect->setEnabled(!on);
    m_chkBtnSubtitle->setEnabled(!on);
    m_pullBtnLanguage->setEnabled(!on);
    // The lines above enable the subtitle controls whenever the box is cleared; this turns them
    // off again for a page without subtitles.
    if (!on)
        selectSubtitleCodes();
    UserDefaults::standard().setObject(QStringLiteral("YouTubeAutoDownloadMode"), on ? 1 : 0);
    UserDefaults::standard().synchronize();
}

int MediaOptionsWndCtrl::getVideoResolution() const
{
    return m_model.videoResolution(m_chkDefault720P->state() == 1, m_tableViewCheckIndex, m_tableViewAudioCheckIndex);
}

QString MediaOptionsWndCtrl::getVideoFormat() const
{
    return m_model.videoFormat(m_chkDefault720P->state() == 1, m_tableViewCheckIndex);
}

QString MediaOptionsWndCtrl::getSubtitleCode() const
{
    return m_model.subtitleCode(m_chkDefault720P->state() == 1, m_chkBtnSubtitle->state() == 1,
                                m_pullBtnLanguage->currentText());
}

QString MediaOptionsWndCtrl::titleText() const
{
    return m_lblMediaTitle->text();
}

void MediaOptionsWndCtrl::clickDownload()
{
    closeWindowWithCode(1);
}

// Ends the run; only code 1 is reported as Accepted. The flag is set first, so late analysis
// callbacks have no effect and closeEvent does not replace the code with 0.
void MediaOptionsWndCtrl::closeWindowWithCode(int code)
{
    m_isWinClose = true;
    if (m_curTask)
        m_curTask->removeObserver(this);
    m_code = code;
    done(code == 1 ? QDialog::Accepted : QDialog::Rejected);
}

void MediaOptionsWndCtrl::closeEvent(QCloseEvent *event)
{
    if (!m_isWinClose)
        closeWindowWithCode(0);
    event->accept();
}
