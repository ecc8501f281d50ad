#include "MediaLoaderCtr.h"

#include "AppPaths.h"
#include "CameraDeviceManager.h"
#include "ChildProcessLifetime.h"
#include "GetCorrespondingIfoFile.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "InfoPlistAddress.h"
#include "IsDVDFolder.h"
#include "KPXGaCollectManager.h"
#include "Localizer.h"
#include "MainThread.h"
#include "MediaLoadResults.h"
#include "MediaProbe.h"
#include "MediaTypeLists.h"
#include "PlatformFunctions.h"
#include "UserDefaults.h"
#include "VOBRepairRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const QString kVideoPathKey = QStringLiteral("DefaultOpenVideoPathKey");
const QString kDVDPathKey = QStringLiteral("DefaultOpenDVDPathKey");
const QString kExportContentKey = QStringLiteral("ConvertExportContent");
const QString kShowDVDChoiceKey = QStringLiteral("ShowLoadDVDPreferencesWindow");
const QString kUrlStringKey = QStringLiteral("urlString");
const QString kDisplayNameKey = QStringLiteral("displayName");

bool hasSuffix(const QString &path, const char *suffix)
{
    return MediaTypeLists::lowerSuffix(path) == QLatin1String(suffix);
}

bool isDiscPieceOfTitle(const QString &path)
{
    return hasSuffix(path, "vob") || hasSuffix(path, "bup");
}

// The direct entries of a folder that match the list, as full paths, in name order (no deeper).
QStringList matchingEntries(const QString &folder, const QStringList &filter)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (MediaTypeLists::isMediaFile(name, filter))
            found << dir.filePath(name);
    }
    return found;
}

// A look at given paths that takes longer than this shows the progress sheet.
constexpr int kLookSheetDelayMs = 400;

// What given paths hold, as a drop or Add Files loads them. Folders are listed here (one level
// deep) and discs told apart on the disk, so it runs on a worker.
struct GivenSources
{
    QString refusal; // why the import is refused; empty when it goes on
    QStringList cameraFolders; // camcorder folders: when any is given, nothing else is taken
    QString loneDisc; // the one path given, a disc that loads on its own
    QStringList discs; // discs among other paths, opened after the files in the order given
    // The files to load in the order given (a folder's in name order), each once; a DVD title's
    // pieces as their IFO file.
    QStringList files;
    QStringList infoFolders; // the folders of those IFO files, each once
};

GivenSources sortGivenPaths(int type, const QStringList &paths, const std::function<bool(const QString &)> &isAVCHD,
                            const std::atomic<bool> &stop)
{
    GivenSources found;
    const bool burnList = type == 10 || type == 11;
    const QStringList &filter = burnList ? MediaTypeLists::videoList() : MediaTypeLists::mediaList();
    const bool cameraMode = isAVCHD && std::any_of(paths.cbegin(), paths.cend(), [&](const QString &path) {
                                return QFileInfo(path).isDir() && isAVCHD(path);
                            });
    // A disc given alone loads on its own; among other paths it waits for them.
    const bool alone = paths.size() == 1;
    const auto addDisc = [&](const QString &path) {
        if (alone)
            found.loneDisc = path;
        else
            found.discs << path;
    };
    QStringList listed;
    for (const QString &path : paths) {
        if (stop)
            return found;
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (cameraMode) {
            if (info.isDir() && isAVCHD(path))
                found.cameraFolders << path;
            continue;
        }
        // A ".dvdmedia" bundle is a folder here, so the disc kinds are told by name first.
        if (hasSuffix(path, "dvdmedia")) {
            if (burnList)
                continue;
            addDisc(path);
            continue;
        }
        if (info.isFile()) {
            if (hasSuffix(path, "iso")) {
                if (burnList) {
                    found.refusal = QStringLiteral("a disc image that this import cannot take");
                    return found;
                }
                addDisc(path);
                continue;
            }
            if (MediaTypeLists::isMediaFile(path, filter))
                listed << path;
            continue;
        }
        if (!info.isDir())
            continue;
        if (IsDVDFolder(path)) {
            if (burnList) {
                found.refusal = QStringLiteral("a DVD folder that this import cannot take");
                return found;
            }
            addDisc(path);
            continue;
        }
        listed += matchingEntries(path, filter);
    }
    if (!found.loneDisc.isEmpty())
        return found;

    // The pieces of a DVD title load through their IFO file, each IFO file once. A set keeps this
    // linear: a folder of thousands of files, given again or beside its files, is common.
    QSet<QString> seen;
    seen.reserve(listed.size());
    QSet<QString> seenFolders;
    for (const QString &path : std::as_const(listed)) {
        QString entry = path;
        if (isDiscPieceOfTitle(path)) {
            const QString ifo = GetCorrespondingIfoFile(path);
            if (!ifo.isEmpty())
                entry = ifo;
        }
        if (seen.contains(entry))
            continue;
        seen.insert(entry);
        if (hasSuffix(entry, "ifo")) {
            const QString folder = QFileInfo(entry).path();
            if (!seenFolders.contains(folder)) {
                seenFolders.insert(folder);
                found.infoFolders << folder;
            }
        }
        found.files << entry;
    }
    return found;
}

qint64 exportContent()
{
    const QVariant value = UserDefaults::standard().objectForKey(kExportContentKey);
    return value.isValid() ? UserDefaults::standard().integerForKey(kExportContentKey) : 1;
}

bool showDVDChoice()
{
    const QVariant value = UserDefaults::standard().objectForKey(kShowDVDChoiceKey);
    return !value.isValid() || UserDefaults::standard().boolForKey(kShowDVDChoiceKey);
}

QStringList pathsOf(const QVariantList &files)
{
    QStringList paths;
    for (const QVariant &file : files)
        paths << ZQMediaLoader::pathOfFile(file);
    return paths;
}

bool isBrowserItem(const QVariant &file)
{
    return file.typeId() == QMetaType::QVariantMap && file.toMap().contains(kUrlStringKey);
}

QStringList urlStrings(const QVariantList &files)
{
    QStringList paths;
    for (const QVariant &file : files)
        paths << (isBrowserItem(file) ? file.toMap().value(kUrlStringKey).toString() : file.toString());
    return paths;
}

void defaultDiscInfo(QObject *context, const QString &path, std::function<void(const QString &)> done)
{
    // The disc-information program sits beside the executable when it is installed at all.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VAZIrod"));
    if (!QFileInfo(program).isExecutable()) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(QString()); });
        return;
    }
    auto *process = new QProcess(context);
    endWithThisProcess(*process);
    QObject::connect(process, &QProcess::finished, context, [process, done](int, QProcess::ExitStatus) {
        const QString output = QString::fromLatin1(process->readAllStandardOutput());
        process->deleteLater();
        done(output);
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        done(QString());
    });
    process->start(program, {path});
}

} // namespace

MediaLoaderCtr::MediaLoaderCtr()
    : m_presenter(std::make_unique<MediaLoaderPresenter>())
    , m_repair(std::make_unique<VOBRepairRun>())
    // The support page of the application's information (the user guide's troubleshooting section).
    , m_supportUrl(InfoPlistAddressURL(ValueForKeyInInfoPlist(QStringLiteral("SupportURL")).toString()).toString())
{
    m_presenter->setCancelAction([this] { cancelButtonClick(); });
}

MediaLoaderCtr::~MediaLoaderCtr()
{
    if (m_lookStop)
        *m_lookStop = true;
    // The load request dies with its delegate (the loader forgets it); the repair is stopped and
    // waited for by its own destructor.
    if (m_request && m_requestLoader)
        m_requestLoader->cancelLoad(*m_request);
}

void MediaLoaderCtr::setPresenter(std::unique_ptr<MediaLoaderPresenter> presenter)
{
    m_presenter = presenter ? std::move(presenter) : std::make_unique<MediaLoaderPresenter>();
    m_presenter->setCancelAction([this] { cancelButtonClick(); });
}

ZQMediaLoader &MediaLoaderCtr::mediaLoader()
{
    if (!m_loader)
        m_loader = &ZQMediaLoader::defaultMediaLoader();
    return *m_loader;
}

ZQMediaLoader &MediaLoaderCtr::imageLoader()
{
    return m_imageLoader ? *m_imageLoader : mediaLoader();
}

// --- Start -------------------------------------------------------------------------------------

void MediaLoaderCtr::runSheet(int importType, const QVariantList &files)
{
    IM_Logger::info(QStringLiteral("MediaLoaderCtr::runSheet, type %1, filepatharray:%2")
                        .arg(importType)
                        .arg(urlStrings(files).join(QStringLiteral(", "))));
    if (m_running) {
        // This import's answer would be indistinguishable from the running one's: refuse it, answered.
        QTimer::singleShot(0, &m_context, [this] {
            if (delegate())
                delegate()->importFileDidEnd(this, {}, {});
        });
        return;
    }
    m_running = true;
    m_request.reset();
    m_discsAfterFiles.clear();
    m_heldItems.clear();
    m_heldCancelled.clear();
    m_browserItems.clear();
    if (!files.isEmpty() && isBrowserItem(files.first()))
        m_browserItems = files;
    m_sourcePaths = urlStrings(files);
    m_importType = importType;
    if (importType < 0 || (importType > 14 && importType != 16)) {
        refuse(QStringLiteral("unknown import type"));
        return;
    }
    const std::optional<MediaLoaderPresenter::OpenPanel> panel = openPanelFor(importType);
    if (!panel) {
        loadGivenPaths(importType, m_sourcePaths);
        return;
    }
    runImportPanel(importType, *m_presenter, [this](const QStringList &chosen, int type) {
        // The panel may answer at once: the refusal still reaches the owner from the event loop.
        if (chosen.isEmpty()) {
            refuse(QStringLiteral("the open panel was cancelled"));
            return;
        }
        m_importType = type;
        m_sourcePaths = chosen;
        loadGivenPaths(type, chosen);
    });
}

void MediaLoaderCtr::runImportPanel(int importType, MediaLoaderPresenter &presenter,
                                    std::function<void(const QStringList &chosen, int type)> done)
{
    const std::optional<MediaLoaderPresenter::OpenPanel> panel = openPanelFor(importType);
    if (!panel) {
        done({}, importType);
        return;
    }
    presenter.runOpenPanel(*panel, [importType, done = std::move(done)](const QStringList &chosen) {
        if (chosen.isEmpty()) {
            done({}, importType);
            return;
        }
        const bool discKey = importType == 2 || importType == 5 || importType == 8;
        UserDefaults::standard().setObject(discKey ? kDVDPathKey : kVideoPathKey, QFileInfo(chosen.first()).path());
        int type = importType;
        if (type == 3)
            type = 2;
        else if (type == 4)
            type = 1;
        else if (type == 16)
            type = 0;
        done(chosen, type);
    });
}

QStringList MediaLoaderCtr::imageFilesOf(const QStringList &paths)
{
    const QStringList &filter = MediaTypeLists::imageList();
    QStringList images;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // Anything given by name that is no folder is handed to the reader, which says when it
        // cannot read it; only a folder's entries are sifted to plain files.
        if (info.isDir())
            images += matchingEntries(path, filter);
        else if (info.exists() && MediaTypeLists::isMediaFile(path, filter))
            images << path;
    }
    return images;
}

std::optional<MediaLoaderPresenter::OpenPanel> MediaLoaderCtr::openPanelFor(int importType)
{
    constexpr unsigned kPanelTypes = 13758 | (1u << 16); // 1, 2, 3, 4, 5, 7, 8, 10, 12, 13, 16
    if (importType < 0 || importType > 16 || !(kPanelTypes & (1u << importType)))
        return std::nullopt;
    MediaLoaderPresenter::OpenPanel panel;
    const bool discPanel = importType >= 2 && importType <= 5 ? true : importType == 8;
    const QString key = discPanel ? kDVDPathKey : kVideoPathKey;
    const QString stored = UserDefaults::standard().stringForKey(key);
    panel.startFolder = !stored.isEmpty() && QFileInfo::exists(stored) ? stored : AppPaths::moviesFolder();
    panel.canChooseFolders = importType != 7 && importType != 12;
    panel.allowsMultipleSelection = importType == 1 || importType == 10 || importType == 13;
    panel.foldersOnly = importType == 16;
    switch (importType) {
    case 1:
        // A disc image among the files loads as its disc.
        panel.fileTypes = QStringList(MediaTypeLists::mediaList()) << QStringLiteral("iso");
        break;
    case 7:
        panel.fileTypes = MediaTypeLists::mediaList();
        break;
    case 2:
    case 8:
        panel.fileTypes = {QStringLiteral("iso"), QStringLiteral("dvdmedia")};
        break;
    case 3:
        panel.fileTypes = {QStringLiteral("iso")};
        break;
    case 4:
        panel.fileTypes = {QStringLiteral("IFO"), QStringLiteral("ifo")};
        break;
    case 5:
        panel.fileTypes = {QStringLiteral("dvdmedia")};
        break;
    case 10:
    case 12:
        panel.fileTypes = MediaTypeLists::videoList();
        break;
    case 13:
        panel.fileTypes = MediaTypeLists::imageList();
        break;
    default:
        break;
    }
    return panel;
}

int MediaLoaderCtr::loadSourceOf(const QStringList &paths, bool fromBrowser, const QStringList &discs)
{
    if (fromBrowser)
        return 7;
    if (paths.isEmpty())
        return 0;
    const QString &path = paths.first();
    for (const QString &disc : discs) {
        if (!disc.isEmpty() && path.startsWith(disc))
            return 4;
    }
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("iso"))
        return 8;
    if (suffix == QLatin1String("ifo"))
        return 6;
    if (info.isDir())
        return IsDVDFolder(path) ? 5 : 1;
    return 0;
}

int MediaLoaderCtr::loadModuleOf(int importType)
{
    return importType == 10 || importType == 11 ? 1 : 0;
}

void MediaLoaderCtr::sendStartFacts(int source, int type, int count)
{
    KPXGaCollectManager::collectLoadFrom(source, loadModuleOf(type));
    KPXGaCollectManager::collectLoadStart(count);
}

void MediaLoaderCtr::loadGivenPaths(int type, QStringList paths)
{
    // Telling a DVD folder from another lists the folder (thousands of entries for a dropped folder
    // of clips): where the paths come from is decided where they are looked at anyway.
    auto sourceOf = [paths, fromBrowser = !m_browserItems.isEmpty(), discs = m_discs ? m_discs() : QStringList()] {
        return loadSourceOf(paths, fromBrowser, discs);
    };
    switch (type) {
    case 0:
    case 1:
    case 10:
    case 11:
    case 12:
        loadCommon(type, paths, std::move(sourceOf));
        return;
    case 13:
    case 14:
        loadImages(type, paths, std::move(sourceOf));
        return;
    default:
        break;
    }
    // One disc or one item, looked at here as before.
    sendStartFacts(sourceOf(), type, int(paths.size()));
    switch (type) {
    case 2:
    case 5:
    case 8:
    case 9:
        loadOneDisc(type, paths);
        return;
    case 6:
    case 7:
        loadOneItem(type, paths);
        return;
    default:
        // Types 3 and 4 reach here only as 2 and 1, after their panel.
        refuse(QStringLiteral("import type %1 takes no given paths").arg(type));
        return;
    }
}

void MediaLoaderCtr::loadCommon(int type, const QStringList &paths, std::function<int()> sourceOf)
{
    std::function<bool(const QString &)> isAVCHD;
    if (m_allowAvchd)
        isAVCHD = m_camera.isAVCHDFolder ? m_camera.isAVCHDFolder : &CameraDeviceManager::isAVCHDFolder;
    lookOffMainThread([this, type, paths, isAVCHD,
                       sourceOf = std::move(sourceOf)](const std::atomic<bool> &stop) -> std::function<void()> {
        const int source = sourceOf();
        auto sources = std::make_shared<const GivenSources>(sortGivenPaths(type, paths, isAVCHD, stop));
        return [this, type, source, count = int(paths.size()), sources] {
            sendStartFacts(source, type, count);
            const GivenSources &found = *sources;
            if (!found.refusal.isEmpty()) {
                endLookSheet();
                refuse(found.refusal);
                return;
            }
            for (const QString &folder : found.cameraFolders) {
                IM_Logger::info(QStringLiteral("MediaLoaderCtr: camcorder folder %1").arg(folder));
                if (m_camera.addAVCHDFolder)
                    m_camera.addAVCHDFolder(folder);
                else
                    CameraDeviceManager::sharedCameraDeviceManager().addAVCHDFolder(folder);
            }
            if (!found.loneDisc.isEmpty()) {
                endLookSheet();
                startDiscLoad(type, found.loneDisc);
                return;
            }
            if (!found.discs.isEmpty()) {
                IM_Logger::info(QStringLiteral("MediaLoaderCtr: discs open after the other files: %1")
                                    .arg(found.discs.join(QStringLiteral(", "))));
                m_discsAfterFiles = found.discs;
                if (found.files.isEmpty()) {
                    endLookSheet();
                    startDiscLoad(type, m_discsAfterFiles.takeFirst());
                    return;
                }
            }
            for (const QString &folder : found.infoFolders)
                runDiscInfo(folder, {});
            // The loader and the repair show the sheet from here on, and close it at their end.
            m_lookSheet = false;
            if (!VOBRepairRun::needsRepair(found.files)) {
                startFileLoad(found.files);
                return;
            }
            m_repairing = true;
            m_presenter->beginRepairSheet(Localizer::string(QStringLiteral("Repairing damaged VOB files...")));
            m_repair->start(
                found.files, [this](double percent) { m_presenter->setProgressValue(percent); },
                [this](const QStringList &repaired) {
                    m_repairing = false;
                    m_presenter->endSheet();
                    IM_Logger::info(QStringLiteral("end sheet VOB"));
                    startFileLoad(repaired);
                });
        };
    });
}

void MediaLoaderCtr::lookOffMainThread(Look look)
{
    const quint64 id = ++m_looks;
    m_look = id;
    m_lookStop = std::make_shared<std::atomic<bool>>(false);
    // The answer runs only while this front end lives and still waits for this look; `this` is not
    // touched on the worker.
    const QPointer<QObject> alive(&m_context);
    const bool queued = GlobalQueue::async([this, alive, id, stop = m_lookStop, look = std::move(look)] {
        std::function<void()> then = look(*stop);
        dispatchOnMainThread([this, alive, id, then = std::move(then)] {
            if (!alive || m_look != id)
                return;
            m_look = 0;
            m_lookStop.reset();
            then();
        });
    });
    if (!queued) {
        m_look = 0;
        refuse(QStringLiteral("the application is quitting"));
        return;
    }
    QTimer::singleShot(kLookSheetDelayMs, &m_context, [this, id] {
        if (m_look != id)
            return;
        m_lookSheet = true;
        m_presenter->beginLoadSheet(Localizer::string(QStringLiteral("Loading file...")));
    });
}

void MediaLoaderCtr::endLookSheet()
{
    if (std::exchange(m_lookSheet, false))
        endSheet();
}

void MediaLoaderCtr::loadImages(int type, const QStringList &paths, std::function<int()> sourceOf)
{
    lookOffMainThread(
        [this, type, paths, sourceOf = std::move(sourceOf)](const std::atomic<bool> &) -> std::function<void()> {
            return [this, type, source = sourceOf(), count = int(paths.size()), images = imageFilesOf(paths)] {
                sendStartFacts(source, type, count);
                m_lookSheet = false; // the loader's sheet from here on
                m_sourcePaths = images;
                m_requestLoader = &imageLoader();
                // An image loader of its own takes them as its fast kind; the media loader probes them as
                // media.
                const int fastType = m_imageLoader ? 1 : ZQMediaLoader::LoadMediaFiles;
                m_request = m_requestLoader->loadFiles(images, fastType, this);
            };
        });
}

void MediaLoaderCtr::loadOneDisc(int type, const QStringList &paths)
{
    if (paths.size() != 1) {
        refuse(QStringLiteral("a disc import takes exactly one path"));
        return;
    }
    const QString path = paths.first();
    const QFileInfo info(path);
    if (info.isDir()) {
        if (!IsDVDFolder(path)) {
            QTimer::singleShot(500, &m_context, [this] {
                MediaLoaderPresenter::Message message;
                message.text = Localizer::string(QStringLiteral("Please select a standard DVD Folder"));
                message.button = Localizer::string(QStringLiteral("OK"));
                showMessage(message);
            });
            refuse(QStringLiteral("not a standard DVD folder"));
            return;
        }
        startDiscLoad(type, path);
        return;
    }
    if (!info.isFile() || !hasSuffix(path, "iso") || type == 5) {
        refuse(QStringLiteral("not a disc image this import takes"));
        return;
    }
    if (type == 8 || type == 9) {
        loadImageAsIs(path);
        return;
    }
    startFileLoad({path});
}

void MediaLoaderCtr::loadOneItem(int type, const QStringList &paths)
{
    if (paths.size() != 1) {
        refuse(QStringLiteral("this import takes exactly one path"));
        return;
    }
    const QString path = paths.first();
    const QFileInfo info(path);
    if (info.isFile() && MediaTypeLists::isMediaFile(path, MediaTypeLists::mediaList())) {
        startFileLoad({path});
        return;
    }
    if (info.isDir() && IsDVDFolder(path)) {
        startDiscLoad(type, path);
        return;
    }
    refuse(QStringLiteral("neither a media file nor a DVD folder"));
}

void MediaLoaderCtr::startDiscLoad(int type, QString path)
{
    if (type != 6 && type != 7)
        m_sourcePaths = {path};
    const auto load = [this, type, path] {
        runDiscInfo(path, {});
        const auto start = [this, path] {
            m_requestLoader = &mediaLoader();
            m_request = m_requestLoader->loadDVD(path, this);
        };
        if (type == 0 || type == 2)
            QTimer::singleShot(300, &m_context, start);
        else
            start();
    };
    if (showDVDChoice() && type != 8)
        m_presenter->runDVDChoice(path, load);
    else
        load();
}

void MediaLoaderCtr::loadImageAsIs(const QString &path)
{
    MediaInfo info;
    info.setSourcePath(path);
    auto item = IM_MediaItem::create(info);
    if (item->displayName().isEmpty())
        item->setDisplayName(QFileInfo(path).completeBaseName());
    item->setDstName(item->displayName());
    QTimer::singleShot(0, &m_context, [this, item] { answer({item}, {}); });
}

void MediaLoaderCtr::startFileLoad(const QStringList &files)
{
    m_sourcePaths = files;
    m_requestLoader = &mediaLoader();
    m_request = m_requestLoader->loadFiles(files, ZQMediaLoader::LoadMediaFiles, this);
}

// --- Ends ----------------------------------------------------------------------------------------

void MediaLoaderCtr::refuse(const QString &why)
{
    IM_Logger::info(QStringLiteral("MediaLoaderCtr: import refused: %1").arg(why));
    QTimer::singleShot(0, &m_context, [this] { answer({}, {}); });
}

void MediaLoaderCtr::answer(const IM_MediaItemList &items, const QStringList &cancelled)
{
    if (!m_running)
        return;
    m_request.reset();
    m_requestLoader = nullptr;
    m_heldItems += items;
    m_heldCancelled += cancelled;
    if (!m_discsAfterFiles.isEmpty()) {
        // The next disc starts once the loader has finished the load that answered.
        QTimer::singleShot(0, &m_context, [this] {
            if (m_running && !m_discsAfterFiles.isEmpty())
                startDiscLoad(m_importType, m_discsAfterFiles.takeFirst());
        });
        return;
    }
    m_running = false;
    const IM_MediaItemList all = std::exchange(m_heldItems, {});
    const QStringList allCancelled = std::exchange(m_heldCancelled, {});
    if (delegate())
        delegate()->importFileDidEnd(this, all, allCancelled);
}

void MediaLoaderCtr::endSheet()
{
    m_presenter->endSheet();
}

void MediaLoaderCtr::showMessage(const MediaLoaderPresenter::Message &message)
{
    IM_Logger::info(QStringLiteral("MediaLoaderCtr: message: %1").arg(message.text));
    m_presenter->showMessage(message);
}

void MediaLoaderCtr::runDiscInfo(const QString &path, std::function<void(const QString &)> done)
{
    // An answer that comes after this front end is gone is only logged.
    const QPointer<QObject> alive(&m_context);
    auto logged = [alive, done = std::move(done)](const QString &output) {
        IM_Logger::info(QStringLiteral("VAZIrod return: %1").arg(output));
        if (done && alive)
            done(output);
    };
    if (m_discInfo)
        m_discInfo(path, std::move(logged));
    else
        defaultDiscInfo(&m_context, path, std::move(logged));
}

void MediaLoaderCtr::cancelButtonClick()
{
    m_discsAfterFiles.clear();
    if (m_look != 0) {
        // The paths are still being looked at: the import ends here, all of them cancelled.
        IM_Logger::info(QStringLiteral("MediaLoaderCtr: cancelled while the given paths were looked at"));
        *m_lookStop = true;
        m_look = 0;
        m_lookStop.reset();
        endLookSheet();
        QTimer::singleShot(0, &m_context, [this, given = m_sourcePaths] { answer({}, given); });
        return;
    }
    if (m_repairing) {
        IM_Logger::info(QStringLiteral("Cancel VobRepairing"));
        m_repair->cancel();
        return;
    }
    IM_Logger::info(QStringLiteral("cancle load files"));
    if (m_request && m_requestLoader)
        m_requestLoader->cancelLoad(*m_request);
}

// --- Drag test -----------------------------------------------------------------------------------

bool MediaLoaderCtr::isShouldAcceptDragWithType(int importType, const QVariantList &files)
{
    return isShouldAcceptDragWithType(importType, urlStrings(files));
}

bool MediaLoaderCtr::isShouldAcceptDragWithType(int importType, const QStringList &paths)
{
    const auto isDiscPath = [](const QString &path) {
        const QFileInfo info(path);
        if (hasSuffix(path, "dvdmedia"))
            return info.exists();
        if (info.isDir())
            return IsDVDFolder(path);
        return info.isFile() && hasSuffix(path, "iso");
    };
    if (importType == 15)
        return paths.size() == 1 && isDiscPath(paths.first());
    if (paths.isEmpty())
        return false;
    if (importType == 9)
        return paths.size() <= 1 && isDiscPath(paths.first());
    if (importType == 6) {
        if (paths.size() > 1)
            return false;
        const QFileInfo info(paths.first());
        if (info.isDir())
            return IsDVDFolder(paths.first());
        return info.isFile() && MediaTypeLists::isMediaFile(paths.first(), MediaTypeLists::mediaList());
    }
    if (importType != 0 && importType != 11)
        return false;
    const bool burnList = importType == 11;
    const QStringList &filter = burnList ? MediaTypeLists::videoList() : MediaTypeLists::mediaList();
    const auto isDiscFile = [](const QString &path) { return hasSuffix(path, "iso") || hasSuffix(path, "dvdmedia"); };
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (isDiscFile(path))
            return !burnList;
        if (info.isFile()) {
            if (MediaTypeLists::isMediaFile(path, filter))
                return true;
            continue;
        }
        if (CameraDeviceManager::isAVCHDFolder(path))
            return true;
        if (IsDVDFolder(path))
            return !burnList && paths.size() == 1;
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            if (MediaTypeLists::isMediaFile(entry, filter) || (!burnList && isDiscFile(entry)))
                return true;
        }
        return false;
    }
    return false;
}

// --- The loader's questions ----------------------------------------------------------------------

void MediaLoaderCtr::mediaLoaderDidStartLoad(ZQMediaLoader &, const QVariantMap &)
{
    IM_Logger::info(QStringLiteral("mediaLoaderDidStartLoad"));
    if (m_importType != 5 && m_importType != 6 && m_importType != 7)
        m_presenter->beginLoadSheet(Localizer::string(QStringLiteral("Loading file...")));
    if (delegate())
        delegate()->mediaLoaderDidStartLoad(*this, m_sourcePaths);
}

bool MediaLoaderCtr::mediaLoaderShouldAnalysisWhenLoadDVD(ZQMediaLoader &)
{
    return true;
}

void MediaLoaderCtr::mediaLoaderDidStartAnalysisDVD(ZQMediaLoader &, const QVariantMap &)
{
    m_presenter->showStartText(Localizer::string(QStringLiteral("Analyzing IFO files...")));
}

void MediaLoaderCtr::mediaLoaderDidStartLoadFile(ZQMediaLoader &, const QVariantMap &userInfo)
{
    const QVariant current = userInfo.value(ZQMediaLoaderKeys::CurrentFileKey);
    if (!current.isValid())
        return;
    // The number of the file being loaded first, then how many there are: "Loading files(2/5):".
    const QString importText = MediaLoadResults::fillMarkers(
        QStringLiteral("Loading files(%d/%d):"),
        {QString::number(userInfo.value(ZQMediaLoaderKeys::LoadedFileCountKey).toInt()),
         QString::number(userInfo.value(ZQMediaLoaderKeys::AllLoadFiesCountKey).toInt())});
    QString mediaText;
    if (current.typeId() == QMetaType::QVariantMap)
        mediaText = displayNameOfPath(current.toMap().value(ZQMediaLoaderKeys::NameKey).toString());
    else
        mediaText = QFileInfo(displayNameOfPath(current.toString())).fileName();
    m_presenter->showFileProgress(importText, mediaText);
}

std::optional<QString> MediaLoaderCtr::mediaLoaderLoadPathForFile(ZQMediaLoader &, const QVariant &file,
                                                                  const QVariantMap &loadingInfo)
{
    if (!loadingInfo.contains(ZQMediaLoaderKeys::CurrentFileKey))
        return std::nullopt;
    if (file.typeId() == QMetaType::QVariantMap)
        return file.toMap().value(ZQMediaLoaderKeys::PathKey).toString();
    const QString path = file.toString();
    if (isDiscPieceOfTitle(path)) {
        const QString ifo = GetCorrespondingIfoFile(path);
        if (!ifo.isEmpty())
            return ifo;
    }
    const QString suffix = MediaTypeLists::lowerSuffix(path);
    if (suffix == QLatin1String("m4p") || suffix == QLatin1String("aa") || suffix == QLatin1String("aax"))
        return std::nullopt;
    if ((suffix == QLatin1String("m4a") || suffix == QLatin1String("m4b") || suffix == QLatin1String("m4v"))
        && isDRMProtected(path))
        return std::nullopt;
    return path;
}

std::optional<QString> MediaLoaderCtr::mediaLoaderMediaNameForFile(ZQMediaLoader &, const QVariant &file,
                                                                   const QVariantMap &)
{
    if (file.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QString name = file.toMap().value(ZQMediaLoaderKeys::NameKey).toString();
    return name.isNull() ? std::nullopt : std::optional<QString>(name);
}

bool MediaLoaderCtr::mediaLoaderIsLoadingFailedForFile(ZQMediaLoader &, const QVariant &,
                                                       const IM_MediaItemList &loadedItems)
{
    return loadedItems.isEmpty();
}

std::optional<IM_MediaItemList> MediaLoaderCtr::mediaLoaderItemsShouldLoadFromItems(ZQMediaLoader &,
                                                                                    const IM_MediaItemList &items,
                                                                                    const QVariantMap &loadingInfo)
{
    IM_Logger::info(QStringLiteral("itemsShouldLoadFromItems %1 item(s)").arg(items.size()));
    return MediaLoadResults::keptItems(items, loadingInfo.value(ZQMediaLoaderKeys::IsDVDKey).toBool(), exportContent(),
                                       m_importType);
}

void MediaLoaderCtr::mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo)
{
    endSheet();
    const QStringList cancelled = pathsOf(userInfo.value(ZQMediaLoaderKeys::CancelItemsKey).toList());
    const bool isCancel = userInfo.value(ZQMediaLoaderKeys::IsCancelKey).toBool();
    // A cancelled import stops here: the discs waiting behind it stay closed.
    if (isCancel)
        m_discsAfterFiles.clear();
    const int loaded = int(ZQMediaLoader::loadedItems(userInfo).size());
    const int failedCount = int(userInfo.value(ZQMediaLoaderKeys::FailLoadFilesKey).toList().size());
    if (isCancel)
        KPXGaCollectManager::collectLoadCancel(loaded);
    else if (failedCount > 0)
        KPXGaCollectManager::collectLoadSuccessFailed(loaded, failedCount);
    else
        KPXGaCollectManager::collectLoadSuccess(loaded);
    if (m_importType == 13 || m_importType == 14) {
        const QVariantList failed = userInfo.value(ZQMediaLoaderKeys::FailLoadFilesKey).toList();
        if (!isCancel && !failed.isEmpty())
            reportFailures(failed, userInfo.value(ZQMediaLoaderKeys::FailReasonsKey).toMap());
        answer(ZQMediaLoader::loadedItems(userInfo), cancelled);
        return;
    }
    if (m_importType == 8 || m_importType == 9) {
        endWholeDisc(userInfo, cancelled);
        return;
    }
    endFiles(userInfo, cancelled);
}

void MediaLoaderCtr::endWholeDisc(const QVariantMap &userInfo, const QStringList &cancelled)
{
    if (userInfo.value(ZQMediaLoaderKeys::IsCancelKey).toBool()) {
        answer({}, cancelled);
        return;
    }
    const IM_MediaItemList items = ZQMediaLoader::loadedItems(userInfo);
    const QString discPath = userInfo.value(ZQMediaLoaderKeys::DVDPathKey).toString();
    if (items.isEmpty()) {
        if (analyticsSender()) {
            analyticsSender()(QStringLiteral("Convert"), QStringLiteral("LoadTypeState"),
                              QStringLiteral("DVD_D_DVD")
                                  + MediaLoadResults::sizeClass(double(QFileInfo(discPath).size()) / 1024.0 / 1024.0)
                                  + QStringLiteral("_F"),
                              0);
        }
        MediaLoaderPresenter::Message message;
        message.text = MediaLoadResults::fillMarkers(QStringLiteral("Loading completed. Failed to load %@"),
                                                     {QFileInfo(discPath).fileName()});
        const QString support = supportUrl();
        if (!support.isEmpty()) {
            message.note = Localizer::string(
                QStringLiteral("For more information, please click here to contact our support team."));
            message.noteUrl = support;
        }
        message.button = QStringLiteral("OK");
        message.size = QSize(600, 197);
        showMessage(message);
        answer({}, cancelled);
        return;
    }
    const IM_MediaItemPtr chosen = exportContent() == 0 ? MediaLoadResults::longestItem(items) : items.first();
    MediaInfo info = chosen->mediaInfo();
    info.setSourcePath(discPath);
    auto disc = IM_MediaItem::create(info, int(IM_MediaItem::MediaTypeDVDTitle));
    disc->setDisplayName(discPath.isEmpty() ? Localizer::string(QStringLiteral("Unknown"))
                                            : QFileInfo(discPath).completeBaseName());
    answer({disc}, cancelled);
}

void MediaLoaderCtr::endFiles(const QVariantMap &userInfo, const QStringList &cancelled)
{
    IM_MediaItemList items = ZQMediaLoader::loadedItems(userInfo);
    const bool isDVD = userInfo.value(ZQMediaLoaderKeys::IsDVDKey).toBool();
    const QVariantList failed = userInfo.value(ZQMediaLoaderKeys::FailLoadFilesKey).toList();
    if (!userInfo.value(ZQMediaLoaderKeys::IsCancelKey).toBool() && !failed.isEmpty() && !(isDVD && !items.isEmpty())) {
        // A disc in a drive that failed may be locked to another region: that is said instead.
        QString discPath;
        const QStringList discs = m_discs ? m_discs() : QStringList();
        for (const QVariant &entry : failed) {
            const QString name = entry.typeId() == QMetaType::QVariantMap
                ? entry.toMap().value(ZQMediaLoaderKeys::NameKey).toString()
                : entry.toString();
            for (const QString &disc : discs) {
                if (!disc.isEmpty() && name.contains(disc)) {
                    discPath = disc;
                    break;
                }
            }
            if (!discPath.isEmpty())
                break;
        }
        if (discPath.isEmpty()) {
            sendFailureEvents(failed);
            reportFailures(failed, userInfo.value(ZQMediaLoaderKeys::FailReasonsKey).toMap());
        } else {
            const QVariantMap reasons = userInfo.value(ZQMediaLoaderKeys::FailReasonsKey).toMap();
            runDiscInfo(discPath, [this, failed, reasons](const QString &output) {
                if (!MediaLoadResults::regionMismatch(output)) {
                    sendFailureEvents(failed);
                    reportFailures(failed, reasons);
                    return;
                }
                MediaLoaderPresenter::Message message;
                message.text = Localizer::string(QStringLiteral(
                    "Your imported DVD region code does not match your area, please modify and try again."));
                message.button = Localizer::string(QStringLiteral("OK"));
                message.size = QSize(600, 180);
                showMessage(message);
            });
        }
    }
    if (isDVD && !items.isEmpty() && (exportContent() == 0 || m_importType == 5 || m_importType == 6))
        items = {MediaLoadResults::longestItem(items)};
    for (const auto &item : std::as_const(items)) {
        const QString name = displayNameOfPath(item->mediaPath());
        if (name != item->mediaPath())
            item->setDstTitle(name);
    }
    // Only what the engine cannot decode is refused; it converts RealMedia, DV and the like itself.
    // Asked once per codec: looking a codec up by name walks the engine's whole table, and a list of
    // hundreds of files has a handful of codecs.
    QHash<QString, bool> decodable;
    const auto canDecode = [this, &decodable](const QString &codec) {
        const auto known = decodable.constFind(codec);
        if (known != decodable.constEnd())
            return *known;
        const bool can = m_canDecode ? m_canDecode(codec) : MediaProbe::canDecode(codec);
        decodable.insert(codec, can);
        return can;
    };
    IM_MediaItemList convertible;
    for (const auto &item : std::as_const(items)) {
        if (!MediaLoadResults::isUnconvertible(*item, canDecode))
            convertible << item;
    }
    if (convertible.size() != items.size()) {
        MediaLoaderPresenter::Message message;
        message.text = Localizer::string(QStringLiteral("Corvanta Vantiqa does not support this type of codec."));
        message.button = QStringLiteral("OK");
        message.size = QSize(600, 180);
        showMessage(message);
        items = convertible;
    }
    answer(items, cancelled);
}

void MediaLoaderCtr::sendFailureEvents(const QVariantList &failed) const
{
    if (!analyticsSender())
        return;
    const QString loadType = strLoadType().isEmpty() ? QStringLiteral("Mac") : strLoadType();
    for (const QVariant &entry : failed) {
        QString path = ZQMediaLoader::pathOfFile(entry);
        if (path.isEmpty())
            path = entry.toMap().value(ZQMediaLoaderKeys::NameKey).toString();
        analyticsSender()(QStringLiteral("Convert"), QStringLiteral("LoadTypeState"),
                          MediaLoadResults::failureLabel(loadType, path, MediaTypeLists::audioList()), 0);
        // A disc counts once, whatever failed of it.
        if (loadType == QLatin1String("DVD"))
            break;
    }
}

void MediaLoaderCtr::reportFailures(const QVariantList &failed, const QVariantMap &reasons)
{
    showMessage(MediaLoadResults::failedFilesMessage(
        failed, reasons, [this](const QString &path) { return displayNameOfPath(path); }, supportUrl()));
}

QString MediaLoaderCtr::displayNameOfPath(const QString &path) const
{
    for (const QVariant &entry : m_browserItems) {
        const QVariantMap item = entry.toMap();
        const QString name = item.value(kDisplayNameKey).toString();
        if (item.value(kUrlStringKey).toString() == path && !name.isEmpty())
            return name;
    }
    return path;
}

QString MediaLoaderCtr::supportUrl() const
{
    if (m_supportUrl)
        return *m_supportUrl;
    return ValueForKeyInInfoPlist(QStringLiteral("SupportURL")).toString().trimmed();
}
