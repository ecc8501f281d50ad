/*
 * Shows a dialog that lists log paths as selectable text and opens the folder of the first one.
 * Both addProductLogPaths and resetFeedback change m_paths and then call refresh, which rebuilds
 * the label from that list. Adding appends to what is already there, so a caller that reuses the
 * dialog resets it first. The order of m_paths matters, because openLogFolder looks at the first
 * entry alone.
 */
#include "FeedBack.h"

#include "AppPaths.h"
#include "LinkOpener.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FeedBack::FeedBack(QWidget *parent)
    : QDialog(parent)
    , m_text(new QLabel(this))
    , m_openFolder(new MGHoverButton(this))
    , m_close(new MGHoverButton(this))
{
    setWindowTitle(Localizer::string(QStringLiteral("Feedback")));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openFolder->setTitle(Localizer::string(QStringLiteral("Open Log Folder")));
    m_openFolder->setAccessibleName(m_openFolder->title());
    m_openFolder->setButtonDisplayType(3);
    m_openFolder->setMinimumSize(140, 30);
    m_close->setTitle(Localizer::string(QStringLiteral("Close")));
    m_close->setAccessibleName(m_close->title());
    m_close->setButtonDisplayType(2);
    m_close->setMinimumSize(90, 30);
    connect(m_openFolder, &QAbstractButton::clicked, this, &FeedBack::openLogFolder);
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addWidget(m_openFolder);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(520, 220);
    setThemeStyle(1);
    refresh();
}

void FeedBack::addProductLogPaths(const QStringList &paths)
{
    // Empty and repeated paths are skipped: adding "a", "", "a" to an empty list leaves just "a",
    // and the first position of a path is kept.
    for (const QString &path : paths) {
        if (!path.isEmpty() && !m_paths.contains(path))
            m_paths << path;
    }
    refresh();
}

void FeedBack::resetFeedback()
{
    m_paths.clear();
    refresh();
}

void FeedBack::setThemeStyle(int style)
{
    (void)style; // the colours below follow the current theme either way
    WidgetHelpers::fillBackground(*this, ThemeColor::windowBackgroundColor());
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    m_text->setPalette(palette);
}

void FeedBack::setFrameOriginWithParentRect(const QRect &parentRect)
{
    WidgetHelpers::moveWindowToCenter(this, parentRect);
}

void FeedBack::openLogFolder()
{
    // With nothing listed, the default logs folder stands in, so the button still has a target.
    const QString first = m_paths.value(0, AppPaths::logsFolder());
    // A path that is not an existing directory gives its parent: for /logs/run.plist, /logs opens.
    // A listed folder that does not exist yet also falls back to its parent.
    const QString folder = QFileInfo(first).isDir() ? first : QFileInfo(first).absolutePath();
    LinkOpener::open(QUrl::fromLocalFile(folder));
}

QStringList FeedBack::defaultLogPaths()
{
    // The folder comes first because openLogFolder opens the first entry.
    return {AppPaths::logsFolder(),
            QDir(AppPaths::brandSupportFolder()).filePath(QStringLiteral("DownloadFailedLog.plist"))};
}

void FeedBack::refresh()
{
    // An empty list leaves this heading alone. Native separators are for display; m_paths keeps
    // the paths as they were given.
    QString text = Localizer::string(QStringLiteral("To report a problem, attach these files to your message:"));
    for (const QString &path : m_paths)
        text += QStringLiteral("\n") + QDir::toNativeSeparators(path);
    m_text->setText(text);
}
