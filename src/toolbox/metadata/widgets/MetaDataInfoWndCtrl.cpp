/*
 * Edits the tags of a media file or of a conversion item in a modal dialog, and can fill them from
 * an online search. The controls are read and written as one MetaDataFields record through fields
 * and setFields, with MetaDataFieldMapping converting to and from the tag sources. Loading and
 * saving a file run through a MediaFileItem that reports back by callback, and m_status keeps the
 * two from overlapping. m_filling marks changes made by the code itself, so that they do not count
 * as edits. Style 1 saves into a chosen file; otherwise OK keeps the tags in the item.
 */
#include "MetaDataInfoWndCtrl.h"

#include "AudioMediaMetaData.h"
#include "CustomLevelIndicator.h"
#include "FormatSupportUtil.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MTMetaDataConfig.h"
#include "MediaMetaManager.h"
#include "MetaDataFieldMapping.h"
#include "MetaDataInfoWndCtrlDelegate.h"
#include "OnlineMetaSearcher.h"
#include "OnlyNumberFormatter.h"
#include "OwnImage.h"
#include "SimpleHUDView.h"
#include "TSTTextGrowth.h"
#include "TSTTokenGrowth.h"
#include "VideoMediaMetaData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString metaText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

QLabel *metaLabel(const char *english, QWidget *parent)
{
    auto *label = new QLabel(metaText(english), parent);
    return label;
}

// A tag the box does not hold leaves the selection as it is, so callers that need a fallback check
// findData themselves.
void selectTag(QComboBox *box, int tag)
{
    const int index = box->findData(tag);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// No selection gives 0, which is also the tag of home videos in the type menu and of "NO rated" in
// the rating menu.
int selectedTag(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

// A TV show is listed by its show name, other results by their title. The part of the date before
// the first dash is added, so "2010-07-16" shows as "(2010)".
QString resultRowText(const MediaMetaData &result)
{
    const auto *video = dynamic_cast<const VideoMediaMetaData *>(&result);
    QString text = video && video->mediaType == MediaMetaData::MediaTypeTVShow ? video->tvname : result.title;
    if (!result.releaseDate.isEmpty())
        text += QStringLiteral("(%1)").arg(result.releaseDate.section(QLatin1Char('-'), 0, 0));
    return text;
}

} // namespace

// Sets default prompts that setPrompts can replace, then builds the window and brings it to its
// empty state. m_style must be set before buildWindow, which reads it for the file chooser row and
// the OK button's title.
MetaDataInfoWndCtrl::MetaDataInfoWndCtrl(int style, QWidget *parent)
    : QDialog(parent)
    , m_style(style)
{
    m_prompts.chooseFile = [](QWidget *parent, std::function<void(const QString &path)> done) {
        QStringList patterns;
        for (const QString &type : FormatSupportUtil::mediaInfoSupportTypes())
            patterns << QStringLiteral("*.") + type;
        auto *chooser = new QFileDialog(parent, metaText("Load"));
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->setFileMode(QFileDialog::ExistingFile);
        chooser->setLabelText(QFileDialog::Accept, metaText("Load"));
        chooser->setNameFilter(QStringLiteral("Media (%1)").arg(patterns.join(QLatin1Char(' '))));
        // open() returns at once and the path arrives later through this signal. When the user
        // cancels the chooser, done is not called at all.
        QObject::connect(chooser, &QFileDialog::fileSelected, chooser, [done](const QString &path) { done(path); });
        chooser->open();
    };
    m_prompts.confirm = [](QWidget *parent, const QString &question) {
        return MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(
                   question, QString(), metaText("Yes"), metaText("No"), QImage(), parent->frameGeometry())
            == MGMessageBox::DefaultButton;
    };
    m_prompts.warn = [](QWidget *parent, const QString &message, const QString &note, const QString &button) {
        MGMessageBox::warning(message, QString(), note, button, QImage(), parent->frameGeometry());
    };
    m_prompts.rejectNumber = [](QWidget *parent, const QString &text) {
        // True means "Discard Change": numberFieldEdited then puts the earlier number back.
        return MGMessageBox::messageTitleNoteDefaultButtonOtherButtonParentRect(
                   metaText("The value “%1” is invalid.").arg(text), QString(),
                   metaText("Please provide a valid value."), metaText("OK"), metaText("Discard Change"),
                   parent->frameGeometry())
            == MGMessageBox::OtherButton;
    };
    m_prompts.alert = [](QWidget *parent, const QString &message) {
        MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(message, QString(), QString(), metaText("OK"),
                                                                   QImage(), parent->frameGeometry());
    };
    m_prompts.beep = [] { QApplication::beep(); };

    m_searcher = std::make_unique<OnlineMetaSearcher>();
    buildWindow();
    if (!MediaMetaManager::share().startService())
        IM_Logger::error(QStringLiteral("Failed to start metaData server!!!!"));
    // The rating menu is still empty here. This first call fills it for the type selected at the
    // start, movies, and hides the season and episode fields.
    typeChanged();
    setMediaFileStatu(NoFile);
    setMetaDataChanged(false);
}

// The file item holds this window as its delegate, so it is given back to the manager before the
// window goes.
MetaDataInfoWndCtrl::~MetaDataInfoWndCtrl()
{
    removeMediaFileItem();
}

void MetaDataInfoWndCtrl::setPrompts(Prompts prompts)
{
    m_prompts = std::move(prompts);
}

// Null is accepted: fullSearch then reports that there is no provider, and singleSearch does
// nothing.
void MetaDataInfoWndCtrl::setSearcher(std::unique_ptr<MediaMetaSearcher> searcher)
{
    m_searcher = std::move(searcher);
}

QLineEdit *MetaDataInfoWndCtrl::addLineEdit(QWidget *parent, const QString &accessibleName)
{
    auto *field = new QLineEdit(parent);
    field->setAccessibleName(accessibleName);
    // Any change of the text is the user's (typed, pasted or set by an assistive tool) unless the
    // editor is filling the fields itself; textEdited would miss all but key input.
    connect(field, &QLineEdit::textChanged, this, [this] { markChanged(); });
    return field;
}

TSTTokenGrowth *MetaDataInfoWndCtrl::addTokenField(QWidget *parent, const QString &accessibleName)
{
    auto *field = new TSTTokenGrowth(parent);
    field->setFieldName(accessibleName);
    connect(field, &TSTTokenGrowth::tokensEdited, this, [this] { markChanged(); });
    return field;
}

TSTTextGrowth *MetaDataInfoWndCtrl::addGrowingText(QWidget *parent, const QString &accessibleName, int lines)
{
    auto *field = new TSTTextGrowth(parent, lines);
    field->setAccessibleName(accessibleName);
    // At most 250 characters are kept, as for the tagline.
    field->setMaxLength(250);
    connect(field, &QTextEdit::textChanged, this, [this] { markChanged(); });
    return field;
}

void MetaDataInfoWndCtrl::buildWindow()
{
    setWindowTitle(metaText("Fix Video Metadata"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    setModal(true);
    auto *root = new QVBoxLayout(this);

    // General: file, language, type, name, season, episode, search.
    auto *general = new QGridLayout;
    root->addLayout(general);
    m_lblChooseFile = metaLabel("Choose file:", this);
    m_edtMediaFilePath = new QLineEdit(this);
    m_edtMediaFilePath->setReadOnly(true);
    m_edtMediaFilePath->setAccessibleName(metaText("Choose file:"));
    m_btnChooseFile = new MGHoverButton(this);
    m_btnChooseFile->setTitle(metaText("Load"));
    m_btnChooseFile->setAccessibleName(metaText("Load"));
    connect(m_btnChooseFile, &QAbstractButton::clicked, this, [this] {
        if (!m_prompts.chooseFile)
            return;
        // The answer can come after the editor was closed and deleted, so the callback holds a
        // guarded pointer instead of this.
        const QPointer<MetaDataInfoWndCtrl> self(this);
        m_prompts.chooseFile(this, [self](const QString &path) {
            if (!self)
                return;
            if (path.isEmpty()) {
                IM_Logger::info(QStringLiteral("no media file selected!!!!!"));
                return;
            }
            self->m_edtMediaFilePath->setText(path);
            self->loadMediaMetaDataWithPath(path);
        });
    });
    general->addWidget(m_lblChooseFile, 0, 0);
    general->addWidget(m_edtMediaFilePath, 0, 1, 1, 4);
    general->addWidget(m_btnChooseFile, 0, 5);
    // Outside style 1 the chooser row is still created but hidden, so the rest of the code can use
    // its controls without checking for them.
    const bool showChooser = m_style == 1;
    m_lblChooseFile->setVisible(showChooser);
    m_edtMediaFilePath->setVisible(showChooser);
    m_btnChooseFile->setVisible(showChooser);

    m_pdbLanguage = new QComboBox(this);
    m_pdbLanguage->setAccessibleName(metaText("Language:"));
    for (const MTMetaDataConfig::Language &language : MTMetaDataConfig::languages())
        m_pdbLanguage->addItem(language.title, language.code);
    m_pdbType = new QComboBox(this);
    m_pdbType->setAccessibleName(metaText("Type:"));
    // The menu starts with all four types. toggleMediaFileType later narrows it to music alone or
    // to the three video types, and a count of one entry is how fields and setFields recognise the
    // music set.
    for (int tag : {9, 10, 0, 8})
        m_pdbType->addItem(MTMetaDataConfig::titleForTypeTag(tag), tag);
    // activated is sent for a choice by the user and not when code changes the index. Code that
    // selects a type therefore has to call typeChanged itself.
    connect(m_pdbType, &QComboBox::activated, this, [this] {
        typeChanged();
        markChanged();
    });
    general->addWidget(metaLabel("Language:", this), 1, 0);
    general->addWidget(m_pdbLanguage, 1, 1);
    general->addWidget(metaLabel("Type:", this), 1, 2);
    general->addWidget(m_pdbType, 1, 3);

    m_edtShowName = addLineEdit(this, metaText("Name:"));
    m_lblSeason = metaLabel("Season:", this);
    m_edtSeason = addLineEdit(this, metaText("Season:"));
    m_lblEpisode = metaLabel("Episode:", this);
    m_edtEpisode = addLineEdit(this, metaText("Episode:"));
    m_btnSearch = new MGHoverButton(this);
    m_btnSearch->setTitle(metaText("Search"));
    m_btnSearch->setAccessibleName(metaText("Search"));
    connect(m_btnSearch, &QAbstractButton::clicked, this, [this] { search(); });
    connect(m_edtShowName, &QLineEdit::returnPressed, this, [this] { search(); });
    general->addWidget(metaLabel("Name:", this), 2, 0);
    general->addWidget(m_edtShowName, 2, 1, 1, 3);
    general->addWidget(m_btnSearch, 2, 5);
    auto *seasonRow = new QHBoxLayout;
    seasonRow->addWidget(m_lblSeason);
    seasonRow->addWidget(m_edtSeason);
    seasonRow->addWidget(m_lblEpisode);
    seasonRow->addWidget(m_edtEpisode);
    general->addLayout(seasonRow, 3, 1, 1, 3);
    // What the last search came to when it found nothing (no provider, a failure, or no match), or that
    // a save went through. Its line is always there, empty or not: a text appearing while the user
    // types must not move the fields under the pointer. A text too long for it reads whole in its tip.
    m_lblSearchStatus = new QLabel(this);
    m_lblSearchStatus->setWordWrap(false);
    m_lblSearchStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_lblSearchStatus->setFixedHeight(m_lblSearchStatus->fontMetrics().lineSpacing() + 4);
    m_lblSearchStatus->setAccessibleName(metaText("Status"));
    general->addWidget(m_lblSearchStatus, 4, 1, 1, 5);

    // Results and artwork side by side, then the tags.
    auto *middle = new QHBoxLayout;
    root->addLayout(middle);
    m_tbMediaTable = new QListWidget(this);
    m_tbMediaTable->setAccessibleName(metaText("Search results"));
    m_tbMediaTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tbMediaTable->setMaximumHeight(140);
    // fillResults clears the list and resets its row under m_filling; without the test those steps
    // would be handled as the user picking a result.
    connect(m_tbMediaTable, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            selectResult(row);
    });
    middle->addWidget(m_tbMediaTable, 2);
    m_webImageView = new MTWebImageView(this);
    m_webImageView->setDelegate(this);
    // The fixed size also fixes the size to which the artwork is scaled.
    m_webImageView->setFixedSize(140, 140);
    middle->addWidget(m_webImageView);

    m_scvID3Info = new QStackedWidget(this);
    root->addWidget(m_scvID3Info, 1);
    m_viewVideoID3Info = new QWidget(m_scvID3Info);
    auto *video = new QGridLayout(m_viewVideoID3Info);
    m_edtEpisodeName = addLineEdit(m_viewVideoID3Info, metaText("Episode Name:"));
    m_tokenFieldActors = addTokenField(m_viewVideoID3Info, metaText("Actors:"));
    m_tokenFieldDerectors = addTokenField(m_viewVideoID3Info, metaText("Directors:"));
    m_tokenFieldScreenwriters = addTokenField(m_viewVideoID3Info, metaText("screenwriters:"));
    m_edtTagline = addLineEdit(m_viewVideoID3Info, metaText("Tagline:"));
    m_edtTagline->setMaxLength(250);
    // The description and the comment grow with their text and push the fields below them down.
    m_edtDescription = addGrowingText(m_viewVideoID3Info, metaText("Description:"), 3);
    m_edtComment = addGrowingText(m_viewVideoID3Info, metaText("Comment:"), 1);
    int row = 0;
    // Each pair puts a label and its field on the next row. After the loop, row is the number of
    // the first empty row, which takes the stretch.
    for (const auto &[label, field] :
         std::initializer_list<std::pair<const char *, QWidget *>> {{"Episode Name:", m_edtEpisodeName},
                                                                    {"Actors:", m_tokenFieldActors},
                                                                    {"Directors:", m_tokenFieldDerectors},
                                                                    {"screenwriters:", m_tokenFieldScreenwriters},
                                                                    {"Tagline:", m_edtTagline},
                                                                    {"Description:", m_edtDescription},
                                                                    {"Comment:", m_edtComment}}) {
        // A label stays beside the first line of a field that grows.
        video->addWidget(metaLabel(label, m_viewVideoID3Info), row, 0, Qt::AlignTop);
        video->addWidget(field, row++, 1);
    }
    // The fields stay together at the top; the room a growing field takes comes from below them.
    video->setRowStretch(row, 1);
    m_scvID3Info->addWidget(m_viewVideoID3Info);

    m_viewAudioID3Info = new QWidget(m_scvID3Info);
    auto *audio = new QGridLayout(m_viewAudioID3Info);
    m_edtArtist = addLineEdit(m_viewAudioID3Info, metaText("Artist:"));
    m_edtAlbum = addLineEdit(m_viewAudioID3Info, metaText("Album:"));
    m_edtAlbumArtist = addLineEdit(m_viewAudioID3Info, metaText("Album Artist:"));
    m_edtYear = addLineEdit(m_viewAudioID3Info, metaText("Year:"));
    m_edtTrackNumber = addLineEdit(m_viewAudioID3Info, metaText("Track:"));
    m_edtTrackCount = addLineEdit(m_viewAudioID3Info, metaText("Of"));
    m_edtDiscNumber = addLineEdit(m_viewAudioID3Info, metaText("Disc number:"));
    m_edtDiscCount = addLineEdit(m_viewAudioID3Info, metaText("Of"));
    m_edtAudioComment = addLineEdit(m_viewAudioID3Info, metaText("Comments:"));
    m_edtAudioComment->setMaxLength(250);
    audio->addWidget(metaLabel("Artist:", m_viewAudioID3Info), 0, 0);
    audio->addWidget(m_edtArtist, 0, 1, 1, 3);
    audio->addWidget(metaLabel("Album:", m_viewAudioID3Info), 1, 0);
    audio->addWidget(m_edtAlbum, 1, 1, 1, 3);
    audio->addWidget(metaLabel("Album Artist:", m_viewAudioID3Info), 2, 0);
    audio->addWidget(m_edtAlbumArtist, 2, 1, 1, 3);
    audio->addWidget(metaLabel("Year:", m_viewAudioID3Info), 3, 0);
    audio->addWidget(m_edtYear, 3, 1);
    audio->addWidget(metaLabel("Track:", m_viewAudioID3Info), 4, 0);
    audio->addWidget(m_edtTrackNumber, 4, 1);
    audio->addWidget(metaLabel("Of", m_viewAudioID3Info), 4, 2);
    audio->addWidget(m_edtTrackCount, 4, 3);
    audio->addWidget(metaLabel("Disc number:", m_viewAudioID3Info), 5, 0);
    audio->addWidget(m_edtDiscNumber, 5, 1);
    audio->addWidget(metaLabel("Of", m_viewAudioID3Info), 5, 2);
    audio->addWidget(m_edtDiscCount, 5, 3);
    audio->addWidget(metaLabel("Comments:", m_viewAudioID3Info), 6, 0);
    audio->addWidget(m_edtAudioComment, 6, 1, 1, 3);
    m_scvID3Info->addWidget(m_viewAudioID3Info);

    for (QLineEdit *number :
         {m_edtSeason, m_edtEpisode, m_edtYear, m_edtTrackNumber, m_edtTrackCount, m_edtDiscNumber, m_edtDiscCount}) {
        // The validator only holds back typed input. Text put in by setText passes it by, so the
        // content is checked again when editing ends.
        connect(number, &QLineEdit::editingFinished, this, [this, number] { numberFieldEdited(number); });
        // Only a whole number can be typed; a refused key beeps.
        number->setValidator(new OnlyNumberFormatter(
            [this] {
                if (m_prompts.beep)
                    m_prompts.beep();
            },
            number));
    }

    // Publishing: release date and genre for every kind, then rating and definition (video) or bit
    // rate and rating (music).
    auto *publish = new QGridLayout;
    root->addLayout(publish);
    m_edtReleaseDate = addLineEdit(this, metaText("Release Date:"));
    m_cbxGenre = new QComboBox(this);
    m_cbxGenre->setEditable(true);
    m_cbxGenre->setAccessibleName(metaText("Genre:"));
    m_cbxGenre->addItems(MTMetaDataConfig::genres());
    // The box is filled and emptied before the signal is connected. markChanged reaches m_btnOK,
    // which is created further down, so a change signalled at this point would find no button.
    m_cbxGenre->setCurrentIndex(-1);
    connect(m_cbxGenre, &QComboBox::currentTextChanged, this, [this] { markChanged(); });
    publish->addWidget(metaLabel("Release Date:", this), 0, 0);
    publish->addWidget(m_edtReleaseDate, 0, 1);
    publish->addWidget(metaLabel("Genre:", this), 0, 2);
    publish->addWidget(m_cbxGenre, 0, 3);
    // The order of the two pages matters: typeChanged selects them by index, 0 for video and 1 for
    // music.
    m_boxPublishInfo = new QStackedWidget(this);
    publish->addWidget(m_boxPublishInfo, 1, 0, 1, 4);
    auto *videoPublish = new QWidget(m_boxPublishInfo);
    auto *videoPublishLayout = new QHBoxLayout(videoPublish);
    m_pdbContentRating = new QComboBox(videoPublish);
    m_pdbContentRating->setAccessibleName(metaText("Comment Rating:"));
    m_pdbDefinition = new QComboBox(videoPublish);
    m_pdbDefinition->setAccessibleName(metaText("Definition:"));
    m_pdbDefinition->addItem(metaText("SD"), 0);
    m_pdbDefinition->addItem(metaText("HD"), 1);
    // With activated, rebuilding the rating menu or selecting an entry in code does not count as
    // an edit.
    for (QComboBox *box : {m_pdbContentRating, m_pdbDefinition})
        connect(box, &QComboBox::activated, this, [this] { markChanged(); });
    videoPublishLayout->addWidget(metaLabel("Comment Rating:", videoPublish));
    videoPublishLayout->addWidget(m_pdbContentRating);
    videoPublishLayout->addWidget(metaLabel("Definition:", videoPublish));
    videoPublishLayout->addWidget(m_pdbDefinition);
    m_boxPublishInfo->addWidget(videoPublish);
    auto *audioPublish = new QWidget(m_boxPublishInfo);
    auto *audioPublishLayout = new QHBoxLayout(audioPublish);
    m_edtBitRate = new QLabel(audioPublish);
    m_edtBitRate->setAccessibleName(metaText("BitRate:"));
    m_lvRating = new CustomLevelIndicator(audioPublish);
    m_lvRating->setAccessibleName(metaText("Rating:"));
    // setFields moves the stars under m_filling and sets m_rating itself, so only a change from
    // outside it goes on to setRating.
    connect(m_lvRating, &QSlider::valueChanged, this, [this](int value) {
        if (!m_filling)
            setRating(value);
    });
    audioPublishLayout->addWidget(metaLabel("BitRate:", audioPublish));
    audioPublishLayout->addWidget(m_edtBitRate);
    audioPublishLayout->addWidget(metaLabel("Rating:", audioPublish));
    audioPublishLayout->addWidget(m_lvRating);
    m_boxPublishInfo->addWidget(audioPublish);

    auto *buttons = new QHBoxLayout;
    root->addLayout(buttons);
    buttons->addStretch();
    m_btnCancel = new MGHoverButton(this);
    m_btnCancel->setTitle(metaText("Cancel"));
    m_btnCancel->setAccessibleName(metaText("Cancel"));
    m_btnOK = new MGHoverButton(this);
    const QString okTitle = m_style == 1 ? metaText("Save") : metaText("OK");
    m_btnOK->setTitle(okTitle);
    m_btnOK->setAccessibleName(okTitle);
    for (MGHoverButton *button : {m_btnChooseFile, m_btnSearch, m_btnCancel, m_btnOK})
        button->setMinimumSize(80, 28);
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { cancel(); });
    // In style 1 the tags are written into the file and the window stays open; otherwise they are
    // kept in the conversion item and the window closes.
    connect(m_btnOK, &QAbstractButton::clicked, this, [this] {
        if (m_style == 1)
            save();
        else
            ok();
    });
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOK);
    resize(640, 720);
    m_edtShowName->setFocus();
}

// Takes a snapshot of the form. Rating and bit rate come from members, because the bit rate label
// holds only a text. Callers that fill from another source start from this snapshot, so whatever
// the source does not set keeps its current value.
MetaDataFields MetaDataInfoWndCtrl::fields() const
{
    MetaDataFields f;
    f.typeTag = selectedTag(m_pdbType);
    f.fileType = m_pdbType->count() == 1 ? 1 : 2;
    f.name = m_edtShowName->text();
    f.releaseDate = m_edtReleaseDate->text();
    f.genre = m_cbxGenre->currentText();
    f.episodeName = m_edtEpisodeName->text();
    f.season = m_edtSeason->text();
    f.episode = m_edtEpisode->text();
    f.actors = m_tokenFieldActors->tokens();
    f.directors = m_tokenFieldDerectors->tokens();
    f.screenwriters = m_tokenFieldScreenwriters->tokens();
    f.tagline = m_edtTagline->text();
    f.description = m_edtDescription->stringValue();
    f.comment = m_edtComment->stringValue();
    f.contentRating = selectedTag(m_pdbContentRating);
    f.definition = selectedTag(m_pdbDefinition);
    // This is the path as it was set, and reading it writes no file. ok and save pass the result
    // of saveImage separately.
    f.artworkPath = m_webImageView->imagePath();
    f.artist = m_edtArtist->text();
    f.album = m_edtAlbum->text();
    f.albumArtist = m_edtAlbumArtist->text();
    f.year = m_edtYear->text();
    f.trackNumber = m_edtTrackNumber->text();
    f.trackCount = m_edtTrackCount->text();
    f.discNumber = m_edtDiscNumber->text();
    f.discCount = m_edtDiscCount->text();
    f.audioComment = m_edtAudioComment->text();
    f.rating = m_rating;
    f.audioBitRate = m_audioBitRate;
    f.bitRateText = m_edtBitRate->text();
    return f;
}

// Fills the form without marking it as edited. The type menu comes first, because typeChanged
// rebuilds the rating menu that the content rating is then looked up in: rating 11, "TV-14", is
// found only once the TV entries are there.
void MetaDataInfoWndCtrl::setFields(const MetaDataFields &f)
{
    // The former value is put back instead of false, so a caller that is itself filling stays
    // guarded after this returns.
    const bool wasFilling = m_filling;
    m_filling = true;
    if (f.fileType != (m_pdbType->count() == 1 ? 1 : 2))
        toggleMediaFileType(f.fileType);
    if (f.typeTag != selectedTag(m_pdbType)) {
        selectTag(m_pdbType, f.typeTag);
        typeChanged();
    }
    m_edtShowName->setText(f.name);
    m_edtReleaseDate->setText(f.releaseDate);
    m_cbxGenre->setCurrentText(f.genre);
    m_edtEpisodeName->setText(f.episodeName);
    m_edtSeason->setText(f.season);
    m_edtEpisode->setText(f.episode);
    m_tokenFieldActors->setTokens(f.actors);
    m_tokenFieldDerectors->setTokens(f.directors);
    m_tokenFieldScreenwriters->setTokens(f.screenwriters);
    m_edtTagline->setText(f.tagline);
    m_edtDescription->setStringValue(f.description);
    m_edtComment->setStringValue(f.comment);
    // A rating from the other set falls back to the first entry: 11 on a movie becomes "NO rated".
    // selectTag alone would leave the previous rating selected.
    if (m_pdbContentRating->findData(f.contentRating) >= 0)
        selectTag(m_pdbContentRating, f.contentRating);
    else
        m_pdbContentRating->setCurrentIndex(0);
    selectTag(m_pdbDefinition, f.definition);
    m_edtArtist->setText(f.artist);
    m_edtAlbum->setText(f.album);
    m_edtAlbumArtist->setText(f.albumArtist);
    m_edtYear->setText(f.year);
    m_edtTrackNumber->setText(f.trackNumber);
    m_edtTrackCount->setText(f.trackCount);
    m_edtDiscNumber->setText(f.discNumber);
    m_edtDiscCount->setText(f.discCount);
    m_edtAudioComment->setText(f.audioComment);
    m_rating = f.rating;
    m_lvRating->setValue(f.rating);
    m_audioBitRate = f.audioBitRate;
    m_edtBitRate->setText(f.bitRateText);
    // The filled texts become the values that "Discard Change" returns to; otherwise it could
    // bring back a number from the file shown before.
    for (QLineEdit *number :
         {m_edtSeason, m_edtEpisode, m_edtYear, m_edtTrackNumber, m_edtTrackCount, m_edtDiscNumber, m_edtDiscCount})
        m_lastValidNumbers.insert(number, number->text());
    // The path is set again only when it differs or when its picture is not shown. Setting an
    // unchanged path would read the old file again and replace a picture that was dropped onto the
    // view.
    if (f.artworkPath != m_webImageView->imagePath() || (m_webImageView->image().isNull() && !f.artworkPath.isEmpty()))
        m_webImageView->setImagePath(f.artworkPath);
    m_filling = wasFilling;
}

void MetaDataInfoWndCtrl::setOriginImage(const QString &path)
{
    m_originImagePath = path;
}

// Starts an editing session for a conversion item. The flags of the last session are reset first,
// since cancel returns at once while either is set. The form is then filled from the item's
// record, and its file is read only if that has not been done for the item before. A null item
// resets the session and leaves the fields alone.
void MetaDataInfoWndCtrl::setMediaItem(IM_MediaItemPtr item)
{
    m_mediaItem = std::move(item);
    m_canceled = false;
    m_finished = false;
    m_keptName.clear();
    clearSearchList();
    if (!m_mediaItem)
        return;
    // Kept so that cancel can restore the name after search results have renamed the item.
    m_originName = m_mediaItem->dstTitle();
    MetaDataFields f = fields();
    MetaDataFieldMapping::updateDetailsWithIMMediaItem(f, *m_mediaItem);
    setFields(f);
    // setFields runs this only when the type tag differs, but the visible fields must fit the type
    // in either case.
    typeChanged();
    // Once the file's tags are in the record, the record is the source. Reading the file again
    // would cover edits kept by an earlier OK.
    if (!m_mediaItem->hasLoadID3Info())
        loadMediaMetaDataWithPath(m_mediaItem->mediaPath());
}

QString MetaDataInfoWndCtrl::langurage() const
{
    return MTMetaDataConfig::getMetadataLangurateWithString(m_pdbLanguage->currentText());
}

// Tells whether the overlay is showing, not whether work is still running: the overlay hides
// itself after 30 seconds.
bool MetaDataInfoWndCtrl::isBusy() const
{
    return m_maskView && !m_maskView->isHidden();
}

// In style 1 a change alone does not enable the button; a file must have been loaded too, as there
// is otherwise nothing to save into.
void MetaDataInfoWndCtrl::setMetaDataChanged(bool changed)
{
    m_metaDataChanged = changed;
    m_btnOK->setEnabled(m_style == 1 ? changed && m_fileLoaded : changed);
}

void MetaDataInfoWndCtrl::markChanged()
{
    if (!m_filling)
        setMetaDataChanged(true);
}

// m_rating is the value that fields reads, and the stars follow it. An unchanged rating returns
// early and does not mark the form as edited.
void MetaDataInfoWndCtrl::setRating(int rating)
{
    if (rating == m_rating)
        return;
    m_rating = rating;
    {
        // Without the blocker, setting the slider would send valueChanged and come back into this
        // method.
        const QSignalBlocker blocker(m_lvRating);
        m_lvRating->setValue(rating);
    }
    markChanged();
}

// Records the stage of loading or saving, which loadMediaMetaDataWithPath and save check before
// they start anything. Loading and Saving put the overlay up, and the states that end them take it
// down. LoadStarted leaves the overlay from Loading in place.
void MetaDataInfoWndCtrl::setMediaFileStatu(int status)
{
    m_status = status;
    switch (status) {
    case NoFile:
        m_btnOK->setEnabled(false);
        break;
    case Loading:
        IM_Logger::info(QStringLiteral("Start Loading MetaData......"));
        addMaskEffectWithTitle(QString());
        m_btnOK->setEnabled(false);
        break;
    case LoadStarted:
        IM_Logger::info(QStringLiteral("Media file did start!!!!!!!!!!!!!!!!!!!"));
        break;
    case Loaded:
    case Saved:
    case FailedAfterLoad:
        m_btnOK->setEnabled(true);
        removeMaskEffect();
        break;
    case LoadFailed:
        m_btnOK->setEnabled(false);
        removeMaskEffect();
        break;
    case Saving:
        addMaskEffectWithTitle(QString());
        m_btnOK->setEnabled(false);
        break;
    default:
        break;
    }
}

// Replaces the entries of the type menu: music alone for 1, the three video types for 2, and
// nothing happens for other values. The signals are blocked, so the caller has to run typeChanged
// afterwards.
void MetaDataInfoWndCtrl::toggleMediaFileType(int fileType)
{
    if (fileType != 1 && fileType != 2)
        return;
    const int current = selectedTag(m_pdbType);
    const QSignalBlocker blocker(m_pdbType);
    m_pdbType->clear();
    if (fileType == 1) {
        m_pdbType->addItem(MTMetaDataConfig::titleForTypeTag(8), 8);
    } else {
        for (int tag : {9, 10, 0})
            m_pdbType->addItem(MTMetaDataConfig::titleForTypeTag(tag), tag);
        // A video type survives the rebuild, so 10 stays 10. Music is not in this set and becomes
        // movies.
        selectTag(m_pdbType, current == 8 ? 9 : current);
    }
}

// The entry numbers are what the tags store, so they must not shift. Movies use 1 to 5 and TV
// shows 7 to 12, while 0 and 6 are in both menus. "PG-13" at index 2 is 3, and "TV-14" at index 4
// is 11. Home videos leave the menu as it stands.
void MetaDataInfoWndCtrl::refreshContentRatingMenu(int typeTag)
{
    if (typeTag == 0)
        return;
    const QSignalBlocker blocker(m_pdbContentRating);
    m_pdbContentRating->clear();
    m_pdbContentRating->addItem(metaText("NO rated"), 0);
    static const char *const kMovieRatings[] = {"G", "PG", "PG-13", "R", "NC-17"};
    static const char *const kTVRatings[] = {"TV-Y", "TV-Y7", "TV-G", "TV-PG", "TV-14", "TV-MA"};
    if (typeTag == 9) {
        for (int i = 0; i < 5; ++i)
            m_pdbContentRating->addItem(metaText(kMovieRatings[i]), i + 1);
    } else {
        for (int i = 0; i < 6; ++i)
            m_pdbContentRating->addItem(metaText(kTVRatings[i]), i + 7);
    }
    m_pdbContentRating->addItem(metaText("Unrated"), 6);
    m_pdbContentRating->setCurrentIndex(0);
}

// Brings the window in line with the selected type: season and episode for TV shows only, the
// music or video pages, and the matching rating menu. It must run after each change of type made
// in code.
void MetaDataInfoWndCtrl::typeChanged()
{
    const int tag = selectedTag(m_pdbType);
    const bool tv = tag == 10;
    for (QWidget *widget : {static_cast<QWidget *>(m_lblSeason), static_cast<QWidget *>(m_edtSeason),
                            static_cast<QWidget *>(m_lblEpisode), static_cast<QWidget *>(m_edtEpisode)})
        widget->setVisible(tv);
    // Home videos cannot be searched, so results of another type are dropped as well.
    m_btnSearch->setEnabled(tag != 0);
    if (tag == 0)
        clearSearchList();
    const bool music = tag == 8;
    m_scvID3Info->setCurrentWidget(music ? m_viewAudioID3Info : m_viewVideoID3Info);
    m_boxPublishInfo->setCurrentIndex(music ? 1 : 0);
    if (!music) {
        // Read before the menu is rebuilt, which resets it. "Unrated" (6) is in both menus and
        // survives a switch from movies to TV shows; "PG-13" (3) is not and becomes "NO rated".
        const int rating = selectedTag(m_pdbContentRating);
        refreshContentRatingMenu(tag);
        if (m_pdbContentRating->findData(rating) >= 0)
            selectTag(m_pdbContentRating, rating);
    }
}

// Starts reading a file; the answer comes through the mediaFile callbacks. An empty path, or a
// call while another load or a save is running, is ignored. The previous file item is given back
// first, so the window holds one at a time.
void MetaDataInfoWndCtrl::loadMediaMetaDataWithPath(const QString &path)
{
    if (path.isEmpty() || m_status == Loading || m_status == LoadStarted || m_status == Saving)
        return;
    removeMediaFileItem();
    // What was said of the file before (saved, say) is not said of this one.
    setStatusLine(QString(), false);
    MediaFileItemPtr item = MediaMetaManager::share().loadMediaItem(path);
    if (!item) {
        IM_Logger::error(QStringLiteral("Failed to load media item"));
        setMediaFileStatu(LoadFailed);
        forgetRefusedFile(path);
        return;
    }
    m_mediaFileItem = item;
    // Delegate and status are set before the read starts, so a callback finds both in place
    // however soon it comes.
    item->setDelegate(this);
    setMediaFileStatu(Loading);
    item->readMetaInfo();
}

// Does nothing when no item is held, so ok, cancel and the destructor can each call it without
// checking what ran before.
void MetaDataInfoWndCtrl::removeMediaFileItem()
{
    if (!m_mediaFileItem)
        return;
    MediaMetaManager::share().removeMediaItem(m_mediaFileItem);
    m_mediaFileItem.reset();
}

void MetaDataInfoWndCtrl::mediaFileDidStart(MediaFileItem &)
{
    setMediaFileStatu(LoadStarted);
}

// Takes over the tags of a loaded file. The type menu is set before the form is filled, because
// the mapping leaves the type tag as it is. For a conversion item read for the first time, the
// form is also copied into its record.
void MetaDataInfoWndCtrl::mediaFileLoadFinish(MediaFileItem &item)
{
    setMediaFileStatu(Loaded);
    const MediaMetaDataPtr meta = item.metaData();
    if (meta) {
        toggleMediaFileType(meta->fileType);
        selectTag(m_pdbType, MetaDataFieldMapping::typeTagForMetaData(meta->mediaType, meta->fileType));
        typeChanged();
        fillFromMetadata(meta.get());
        clearSearchList();
        const auto *video = dynamic_cast<const VideoMediaMetaData *>(meta.get());
        m_fileArtworkPath = video ? video->banner : QString();
    }
    // Must come last: the Loaded state and the removal of the overlay both enable OK, and it
    // should stay off until something is edited.
    setMetaDataChanged(false);
    // Forgetting the keyword makes the next search a full one, even if the new file has the same
    // name as the last search.
    m_lastSearchKeyWord.clear();
    m_fileLoaded = true;
    if (m_mediaItem && !m_mediaItem->hasLoadID3Info()) {
        // Done at load, not at OK, so the record holds the file's tags even if the user cancels.
        // The flag set next keeps the file from being read again for this item.
        MetaDataFieldMapping::collectDetailsWithIMMediaItem(fields(), *m_mediaItem, m_webImageView->imagePath());
        m_mediaItem->setHasLoadID3Info(true);
    }
}

void MetaDataInfoWndCtrl::mediaFileSaveFinish(MediaFileItem &)
{
    setMediaFileStatu(Saved);
    // The overlay only showed that something ran: this says it is done.
    setStatusLine(metaText("The changes were saved."), false);
}

// The audio flag matters only for code 4, a failed save, where the text names the kind of file.
QString MetaDataInfoWndCtrl::errMsg(int code, bool audio)
{
    switch (code) {
    case 0:
        return metaText("Media file service was interrupted by unknown exceptions.");
    case 1:
        return metaText("File does not exist.");
    case 2:
        return metaText("Unsupported file format.");
    case 3:
        return metaText("Please add file before searching for the metadata.");
    case 4:
        return audio ? metaText("Audio metadata save failed.") : metaText("Video metadata save failed.");
    default:
        return metaText("Unknown error.");
    }
}

// Sorts failures by what is left to work with. Codes 1 and 2 mean the file could not be loaded, 3
// and 4 leave the loaded tags in the form for another try, and 0 closes the window because the
// service itself has stopped.
void MetaDataInfoWndCtrl::mediaFileDidFailed(MediaFileItem &item, int code)
{
    const auto errorBox = [this, code] {
        if (m_prompts.warn)
            m_prompts.warn(this, metaText("Error occured"), errMsg(code, m_bAudio), metaText("Ok"));
    };
    switch (code) {
    case 1:
    case 2:
        setMediaFileStatu(LoadFailed);
        // A conversion item can be edited without its file's tags, so its title is shown and no
        // message appears. A file the user chose is cleared from the form and reported.
        if (m_mediaItem) {
            const bool wasFilling = m_filling;
            m_filling = true;
            m_edtShowName->setText(m_mediaItem->dstTitle());
            m_filling = wasFilling;
        } else {
            forgetRefusedFile(item.path());
            errorBox();
        }
        break;
    case 3:
    case 4:
        // Set before errorBox runs, since the box reads it to word the message for audio or video.
        m_bAudio = dynamic_cast<const AudioMediaMetaData *>(item.metaData().get()) != nullptr;
        setMediaFileStatu(FailedAfterLoad);
        errorBox();
        break;
    case 0:
        if (m_prompts.warn)
            m_prompts.warn(this, errMsg(0, false), QString(), metaText("Close"));
        close();
        break;
    default:
        errorBox();
        break;
    }
}

void MetaDataInfoWndCtrl::forgetRefusedFile(const QString &path)
{
    // The form held the earlier file's tags: shown under the refused file's name they would read as
    // its own, and Save would have nowhere to write them.
    m_fileLoaded = false;
    m_fileArtworkPath.clear();
    MetaDataFields empty;
    // A new record defaults to the video set and the movie type. The current set and type are
    // copied over, so clearing the fields does not change the type menu.
    empty.fileType = m_pdbType->count() == 1 ? 1 : 2;
    empty.typeTag = selectedTag(m_pdbType);
    setFields(empty);
    setMetaDataChanged(false);
    setStatusLine(metaText("%1 could not be opened: choose another file.").arg(QFileInfo(path).fileName()), true);
}

// Also called with a null picture, when the artwork is removed or while a new address is being
// fetched. Pictures set by setFields do not mark the form, as m_filling is on.
void MetaDataInfoWndCtrl::imageDidLoaded(const QImage &picture)
{
    excuteID3PictureDidChange(picture);
    markChanged();
}

void MetaDataInfoWndCtrl::imagePathDidChange()
{
    markChanged();
}

void MetaDataInfoWndCtrl::pictureFileRefused(const QString &path, const QString &reason)
{
    IM_Logger::info(QStringLiteral("The artwork file %1 was refused: %2").arg(path, reason));
    if (m_prompts.alert)
        m_prompts.alert(this, metaText("The picture “%1” cannot be used: %2.").arg(QFileInfo(path).fileName(), reason));
}

void MetaDataInfoWndCtrl::clearSearchList()
{
    if (m_tableDataSource.isEmpty() && m_tbMediaTable->count() == 0)
        return;
    m_tableDataSource.clear();
    fillResults();
}

// Row numbers are indexes into m_tableDataSource, so the two must be filled in the same order. The
// list ends with no row selected, and a later setCurrentRow(0) therefore counts as a change.
void MetaDataInfoWndCtrl::fillResults()
{
    const bool wasFilling = m_filling;
    m_filling = true;
    m_tbMediaTable->clear();
    for (const MediaMetaDataPtr &result : std::as_const(m_tableDataSource))
        m_tbMediaTable->addItem(resultRowText(*result));
    m_tbMediaTable->setCurrentRow(-1);
    m_filling = wasFilling;
}

// With the keyword and type unchanged and a result selected, only the details of that result are
// requested again. Changing the season from 1 to 2 and pressing Search thus fetches the other
// episode without a new list. Anything else starts a full search.
void MetaDataInfoWndCtrl::search()
{
    IM_Logger::info(QStringLiteral("User click search button"));
    const QString keyword = m_edtShowName->text();
    if (keyword.trimmed().isEmpty()) {
        if (m_prompts.beep)
            m_prompts.beep();
        m_edtShowName->setFocus();
        return;
    }
    if (m_pdbType->currentText() == m_lastSearchKind && keyword == m_lastSearchKeyWord
        && m_tbMediaTable->currentRow() >= 0) {
        IM_Logger::info(QStringLiteral("MediaType and keyword are not change,excute single search"));
        singleSearch(false);
    } else {
        IM_Logger::info(QStringLiteral("MediaType change or keyword change,excute full search"));
        fullSearch();
    }
}

// Replaces the result list with a new search of the selected type. The answer comes through the
// handler, which fills the list, shows the status and selects the first row.
void MetaDataInfoWndCtrl::fullSearch()
{
    if (!m_searcher) {
        IM_Logger::info(QStringLiteral("Media searcher is null......"));
        showSearchStatus({}, QString::fromLatin1(MediaMetaSearcher::kNoProvider));
        return;
    }
    const QString keyword = m_edtShowName->text();
    const QString code = langurage();
    if (code.isEmpty() || keyword.trimmed().isEmpty())
        return;
    // Remembered when the search starts, for search to compare with the next press of the button.
    m_lastSearchKeyWord = keyword;
    m_lastSearchKind = m_pdbType->currentText();
    const int tag = selectedTag(m_pdbType);
    if (tag != 8 && tag != 9 && tag != 10) {
        IM_Logger::error(QStringLiteral("Invalid search type......"));
        return;
    }
    addMaskEffectWithTitle(tag == 8 ? metaText("Searching audio metadata…") : metaText("Searching video metadata…"));
    // The last answer goes while the new search runs; the line itself stays, so no field moves.
    setStatusLine(QString(), false);
    // Only the latest search may fill the list: an older one that answers late is dropped, and so are
    // the detail requests of the list it replaces.
    const quint64 generation = ++m_searchGeneration;
    ++m_detailsGeneration;
    const QPointer<MetaDataInfoWndCtrl> self(this);
    auto handler = [self, generation](const QList<MediaMetaDataPtr> &results, const QString &failure) {
        if (!self || generation != self->m_searchGeneration)
            return;
        self->m_tableDataSource = results;
        self->removeMaskEffect();
        self->fillResults();
        self->showSearchStatus(results, failure);
        if (!results.isEmpty()) {
            // This is more than a highlight: the row change runs selectResult, which requests the
            // details of the first result. The data source and the list must both be filled by
            // then.
            self->m_tbMediaTable->setCurrentRow(0);
        } else {
            // Null changes no field, so what the user has typed stays when nothing is found.
            self->fillFromMetadata(nullptr);
            if (self->m_mediaItem && self->m_mediaItem->isDVDTitle() && self->m_prompts.alert)
                self->m_prompts.alert(self, metaText("Please make sure the Show Name is completely correct. "));
        }
    };
    m_searcher->setLanguage(code);
    if (tag == 8)
        m_searcher->searchMusicWithKeyword(keyword, handler);
    else if (tag == 10)
        m_searcher->searchTVSeriesWithKeyword(keyword, handler);
    else
        m_searcher->searchMoviesWithKeyword(keyword, handler);
}

// kNoProvider serves both as the marker for a missing provider and as the text to translate. When
// there are results the text is empty, which also clears the button's earlier tip.
void MetaDataInfoWndCtrl::showSearchStatus(const QList<MediaMetaDataPtr> &results, const QString &failure)
{
    QString text;
    bool failed = !failure.isEmpty();
    if (failure == QLatin1String(MediaMetaSearcher::kNoProvider))
        text = metaText(MediaMetaSearcher::kNoProvider);
    else if (failed)
        text = metaText("The search failed: %1").arg(failure);
    else if (results.isEmpty())
        text = metaText("No matching title was found.");
    setStatusLine(text, failed);
    // The button says it too, for whoever only looks there.
    m_btnSearch->setToolTip(text);
    m_btnSearch->setAccessibleDescription(text);
}

void MetaDataInfoWndCtrl::setStatusLine(const QString &text, bool warning)
{
    m_lblSearchStatus->setText(text);
    m_lblSearchStatus->setToolTip(text);
    m_lblSearchStatus->setStyleSheet(warning ? QStringLiteral("color: #f08c3c;") : QString());
}

// A lost selection leaves the fields as they are; a valid row requests its details.
void MetaDataInfoWndCtrl::selectResult(int row)
{
    if (m_tableDataSource.isEmpty())
        return;
    if (row < 0) {
        fillFromMetadata(nullptr);
        return;
    }
    if (row < m_tableDataSource.size())
        singleSearch(true);
}

// Requests the details of the selected result. After a selection the result's own kind decides
// which request is sent; after a press of Search the type menu does. Season and episode are taken
// from the form and sent only for TV shows.
void MetaDataInfoWndCtrl::singleSearch(bool selectionChange)
{
    const int row = m_tbMediaTable->currentRow();
    if (!m_searcher || row < 0 || row >= m_tableDataSource.size())
        return;
    const MediaMetaDataPtr result = m_tableDataSource.at(row);
    const QString season = m_edtSeason->text(), episode = m_edtEpisode->text();
    m_searcher->setLanguage(langurage());
    // Only the latest request may fill the form. If two rows are picked quickly as requests 5 and
    // 6, the answer to 5 finds 6 here and is dropped.
    const quint64 generation = ++m_detailsGeneration;
    const QPointer<MetaDataInfoWndCtrl> self(this);
    auto handler = [self, generation, result](const MediaMetaDataPtr &filled) {
        if (!self || generation != self->m_detailsGeneration)
            return;
        // When no details come back, the form is filled with what the search itself returned.
        self->showDetails(filled ? filled : result);
    };
    const bool music = dynamic_cast<const AudioMediaMetaData *>(result.get()) != nullptr;
    if (selectionChange) {
        if (music) {
            // A result without a media type is handled as a movie.
            m_searcher->requestMusicDetailsMetaDataWithAndFill(result, handler);
        } else if (result->mediaType == 0 || result->mediaType == MediaMetaData::MediaTypeMovie) {
            m_searcher->requestMovieDetailsMetaDataWithAndFill(result, handler);
        } else if (result->mediaType == MediaMetaData::MediaTypeTVShow) {
            m_searcher->requestTVShowDetailsMetaDataWithAndFill(result, season, episode, handler);
        } else {
            IM_Logger::info(QStringLiteral("unsupported media type......"));
            showDetails(result);
        }
        return;
    }
    switch (selectedTag(m_pdbType)) {
    case 8:
        m_searcher->requestMusicDetailsMetaDataWithAndFill(result, handler);
        break;
    case 10:
        m_searcher->requestTVShowDetailsMetaDataWithAndFill(result, season, episode, handler);
        break;
    case 9:
        m_searcher->requestMovieDetailsMetaDataWithAndFill(result, handler);
        break;
    default:
        showDetails(result);
        break;
    }
}

void MetaDataInfoWndCtrl::showDetails(const MediaMetaDataPtr &result)
{
    fillFromMetadata(result.get());
    // setFields suppresses edit marks, so taking over an online result has to be marked as a
    // change here.
    setMetaDataChanged(true);
}

// Lays the tags over the current form and passes the resulting name on. The conversion row is
// renamed at this point, before OK, which is why cancel sends the original name again.
void MetaDataInfoWndCtrl::fillFromMetadata(const MediaMetaData *meta)
{
    removeMaskEffect();
    if (!meta)
        return;
    MetaDataFields f = fields();
    MetaDataFieldMapping::updataDetailsWithMetadata(f, *meta);
    setFields(f);
    excuteShowNameDidChanged(MetaDataFieldMapping::generateFileName(f));
}

// Item and row are renamed together, and only for a delegate that takes names; otherwise the
// item's display name is left alone.
void MetaDataInfoWndCtrl::excuteShowNameDidChanged(const QString &name)
{
    if (!m_delegate || !m_delegate->wantsShowName())
        return;
    if (m_mediaItem)
        m_mediaItem->setDisplayName(name);
    m_delegate->metaDataInfoCtrlShowNameDidChanged(name);
}

// While the window is not visible, a picture that arrives is stored in the item's record at once,
// without waiting for OK. In a visible window ok collects it. After a cancel, neither the record
// nor the delegate is changed any more.
void MetaDataInfoWndCtrl::excuteID3PictureDidChange(const QImage &picture)
{
    if (!isVisible()) {
        const QString path = m_webImageView->saveImage();
        if (!path.isEmpty() && m_mediaItem && !m_canceled)
            m_mediaItem->id3Info().picturePath = path;
    }
    if (!m_canceled && m_delegate && m_delegate->wantsPicture())
        m_delegate->metaDataInfoCtrlId3PictureDidChanged(picture);
}

// Accepts an empty field or digits with blanks around them, so " 12 " passes and "12a" is refused.
// Each accepted text becomes the value to return to.
void MetaDataInfoWndCtrl::numberFieldEdited(QLineEdit *field)
{
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s*$"));
    const QString text = field->text();
    if (text.isEmpty() || number.match(text).hasMatch()) {
        m_lastValidNumbers.insert(field, text);
        return;
    }
    IM_Logger::info(QStringLiteral("didFailToFormatString"));
    // "Discard Change" puts back the last valid value; "OK" keeps the text for the user to correct.
    if (m_prompts.rejectNumber && m_prompts.rejectNumber(this, text)) {
        // Putting the old number back is not an edit, so it is done under m_filling.
        const bool wasFilling = m_filling;
        m_filling = true;
        field->setText(m_lastValidNumbers.value(field));
        m_filling = wasFilling;
    }
}

// Keeps the form in the conversion item and closes. No file is written to here except for artwork
// that saveImage may have to store. Without an item it only closes the window.
void MetaDataInfoWndCtrl::ok()
{
    m_canceled = false;
    if (m_mediaItem) {
        const MetaDataFields f = fields();
        MetaDataFieldMapping::collectDetailsWithIMMediaItem(f, *m_mediaItem, m_webImageView->saveImage());
        // Runs after the tags are collected, because for a TV episode without a name it also
        // writes the show into the same record.
        m_keptName = MetaDataFieldMapping::generateFileName(f, &m_mediaItem->id3Info());
        excuteShowNameDidChanged(m_keptName);
        if (m_delegate)
            m_delegate->metaDataInfoCtrlDidKeep(m_keptName);
    }
    // Kept: the close that follows must not run the cancel path and undo the tags or the name.
    m_finished = true;
    removeMediaFileItem();
    closeSheetWindow();
}

// Writes the form into the loaded file. This only starts the save: the result comes through
// mediaFileSaveFinish or mediaFileDidFailed, and the window stays open in both cases.
void MetaDataInfoWndCtrl::save()
{
    if (!m_mediaFileItem || m_status == NoFile || m_status == LoadFailed) {
        setStatusLine(metaText("Choose a file first: there is no file to save the tags into."), true);
        return;
    }
    if (m_status == Loading || m_status == LoadStarted) {
        IM_Logger::info(QStringLiteral("Loading file......"));
        return;
    }
    if (m_status == Saving) {
        IM_Logger::info(QStringLiteral("Is saving......"));
        return;
    }
    if (!m_prompts.confirm || !m_prompts.confirm(this, metaText("Do you want to save the change?")))
        return;
    // Checked before the state changes to Saving; returning after that would leave the overlay up
    // and further saves refused.
    const MediaMetaDataPtr meta = m_mediaFileItem->metaData();
    if (!meta)
        return;
    setMediaFileStatu(Saving);
    // The file item's own metadata is changed in place, and saveMetaInfo then writes what it
    // holds.
    MetaDataFieldMapping::collectDetailsWithMetadata(fields(), *meta, m_webImageView->saveImage());
    m_mediaFileItem->saveMetaInfo();
}

// Undoes what the delegate was told during editing, then closes. The Cancel button, Escape and the
// window's close button all lead here, and the two flags make a second call, or one after OK, do
// nothing.
void MetaDataInfoWndCtrl::cancel()
{
    if (m_canceled || m_finished)
        return;
    excuteShowNameDidChanged(m_originName);
    excuteID3PictureDidChange(OwnImage::readChosen(m_originImagePath));
    // Set after the name and the picture are restored, because excuteID3PictureDidChange no longer
    // tells the delegate once this is on.
    m_canceled = true;
    removeMediaFileItem();
    removeMaskEffect();
    closeSheetWindow();
}

// The result is Accepted only after ok has set m_finished, so a caller can tell kept tags from
// cancelled ones.
void MetaDataInfoWndCtrl::closeSheetWindow()
{
    done(m_finished ? QDialog::Accepted : QDialog::Rejected);
}

void MetaDataInfoWndCtrl::closeEvent(QCloseEvent *event)
{
    cancel();
    event->accept();
}

// Escape arrives here. cancel normally closes the window itself; when it returned early because of
// its flags and the window is still visible, the base class closes it.
void MetaDataInfoWndCtrl::reject()
{
    cancel();
    if (isVisible())
        QDialog::reject();
}

// Puts the overlay up and turns OK off. The title is applied when the overlay is created, so a
// call while one is already showing keeps the earlier title.
void MetaDataInfoWndCtrl::addMaskEffectWithTitle(const QString &title)
{
    if (!m_maskView) {
        m_maskView = new SimpleHUDView(this);
        m_maskView->setDrawRoundRect(true);
        m_maskView->setTitle(title);
        m_maskView->hide();
    }
    if (m_maskView->isHidden()) {
        m_maskView->setGeometry(rect());
        m_maskView->show();
        m_maskView->raise();
        m_maskView->startAnimation();
        // The overlay never stays longer than half a minute.
        QTimer::singleShot(30000, m_maskView, [mask = m_maskView] {
            if (mask && !mask->isHidden())
                mask->hide();
        });
        m_btnOK->setEnabled(false);
    }
}

void MetaDataInfoWndCtrl::removeMaskEffect()
{
    if (!m_maskView)
        return;
    m_maskView->stopAnimation();
    m_maskView->hide();
    // Deletion waits for the event loop, while the pointer is cleared at once, so the next
    // addMaskEffectWithTitle creates a new overlay with its own title.
    m_maskView->deleteLater();
    m_maskView = nullptr;
    m_btnOK->setEnabled(true);
}
