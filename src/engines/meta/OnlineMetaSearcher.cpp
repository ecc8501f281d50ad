/*
 * Turns a search, or a result picked from one, into an HTTP GET to the provider, and the JSON
 * answer into metadata objects. The public methods name a kind and pass on to search or details,
 * which build the address and hand it to get. A body that arrives is parsed on the global queue,
 * where entryToMetaData fills an object through the clean helpers, and the outcome goes back to
 * the handler on the main thread. The queued blocks capture the kind, the handler and the data,
 * not the searcher, so parsing needs no live instance.
 */
#include "OnlineMetaSearcher.h"

#include "AudioMediaMetaData.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "UserDefaults.h"
#include "VideoMediaMetaData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

namespace {

// The text limits count UTF-16 units, as QString does. The other two count the list entries kept;
// what follows in a longer list is dropped.
constexpr int kMaxText = 1000;
constexpr int kMaxLongText = 8000;
constexpr int kMaxNames = 50;
constexpr int kMaxResults = 100;

// A text from the provider without control characters (line breaks kept in long texts), trimmed and
// capped.
QString cleanText(const QJsonValue &value, int limit = kMaxText, bool keepLines = false)
{
    // An id or a title may come as a JSON number, so 42 becomes "42". A missing member, an array
    // or an object becomes an empty string.
    QString text = value.isDouble() ? QString::number(value.toInteger()) : value.toString();
    QString out;
    out.reserve(qMin(int(text.size()), limit));
    for (const QChar c : std::as_const(text)) {
        // Format characters go along with control ones, since zero-width and direction marks are
        // invisible yet change how a text reads. A space takes their place, so words parted by a
        // tab stay apart.
        if (keepLines && c == QLatin1Char('\n'))
            out.append(c);
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            out.append(QLatin1Char(' '));
        else
            out.append(c);
    }
    // Trimmed before the cut, so leading blanks do not use up the limit.
    return out.trimmed().left(limit);
}

// A value that is not an array gives an empty list. Blank names are skipped and take none of the
// 50 places.
QStringList cleanNames(const QJsonValue &value)
{
    QStringList names;
    for (const QJsonValue &name : value.toArray()) {
        const QString text = cleanText(name, 200);
        if (!text.isEmpty())
            names << text;
        if (names.size() >= kMaxNames)
            break;
    }
    return names;
}

// Takes 7 and "7" alike. A missing member or a text that is no number reads as 0 before the clamp;
// a rating of 9 becomes 5.
int cleanInt(const QJsonValue &value, int low, int high)
{
    const int number = value.isString() ? value.toString().trimmed().toInt() : value.toInt();
    return qBound(low, number, high);
}

// Only web addresses: an address of another scheme (file:, a bare path) could name a file of the user.
QString cleanArtwork(const QJsonValue &value)
{
    // Strict parsing rejects a malformed address instead of repairing it, and the host test drops
    // relative paths such as "cover.jpg".
    const QUrl url(cleanText(value, 2000), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// The configuration is read once, here, so a later change to it reaches only searchers made
// afterwards.
OnlineMetaSearcher::OnlineMetaSearcher(QUrl provider)
    : m_provider(provider.isEmpty() ? configuredProvider() : std::move(provider))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
OnlineMetaSearcher::~OnlineMetaSearcher() = default;

// The environment variable counts only while the stored setting is empty. With neither set the
// result is an empty QUrl, which search and details turn away before any request is made.
QUrl OnlineMetaSearcher::configuredProvider()
{
    QString text = UserDefaults::standard().stringForKey(QStringLiteral("MetadataProviderURL"));
    if (text.isEmpty())
        text = qEnvironmentVariable("VANTIQA_METADATA_PROVIDER");
    return QUrl(text.trimmed());
}

// Makes an audio object for "music" and a video object for any other kind: a TV show for "tv",
// else a movie. It uses no member state, so the queue blocks can call it off the main thread.
MediaMetaDataPtr OnlineMetaSearcher::entryToMetaData(const QJsonObject &entry, const QString &kind)
{
    const QString id = cleanText(entry.value(QLatin1String("id")), 200);
    if (kind == QLatin1String("music")) {
        auto music = std::make_shared<AudioMediaMetaData>();
        music->identifier = id;
        music->title = cleanText(entry.value(QLatin1String("title")));
        music->releaseDate = cleanText(entry.value(QLatin1String("releaseDate")), 40);
        music->genre = cleanText(entry.value(QLatin1String("genre")));
        music->artist = cleanText(entry.value(QLatin1String("artist")));
        music->album = cleanText(entry.value(QLatin1String("album")));
        music->albumArtist = cleanText(entry.value(QLatin1String("albumArtist")));
        music->comment = cleanText(entry.value(QLatin1String("comment")), kMaxLongText, true);
        music->year = cleanInt(entry.value(QLatin1String("year")), 0, 9999);
        // Without a year of its own the entry gets the start of its release date: "1997-06-16"
        // gives 1997, while an empty or non-numeric start leaves 0.
        if (music->year == 0)
            music->year = music->releaseDate.left(4).toInt();
        music->trackNumber = cleanInt(entry.value(QLatin1String("trackNumber")), 0, 9999);
        music->trackCount = cleanInt(entry.value(QLatin1String("trackCount")), 0, 9999);
        music->discNumber = cleanInt(entry.value(QLatin1String("discNumber")), 0, 999);
        music->discCount = cleanInt(entry.value(QLatin1String("discCount")), 0, 999);
        music->rating = cleanInt(entry.value(QLatin1String("rating")), 0, 5);
        music->bitrate = cleanInt(entry.value(QLatin1String("bitrate")), 0, 100000);
        music->artworkUrl = cleanArtwork(entry.value(QLatin1String("artwork")));
        return music;
    }
    auto video = std::make_shared<VideoMediaMetaData>();
    video->identifier = id;
    video->mediaType = kind == QLatin1String("tv") ? MediaMetaData::MediaTypeTVShow : MediaMetaData::MediaTypeMovie;
    video->title = cleanText(entry.value(QLatin1String("title")));
    video->releaseDate = cleanText(entry.value(QLatin1String("releaseDate")), 40);
    video->genre = cleanText(entry.value(QLatin1String("genre")));
    video->tvname = cleanText(entry.value(QLatin1String("show")));
    // A show's entry may carry the series name in its title alone. A movie keeps an empty tvname.
    if (video->mediaType == MediaMetaData::MediaTypeTVShow && video->tvname.isEmpty())
        video->tvname = video->title;
    const int season = cleanInt(entry.value(QLatin1String("season")), 0, 9999);
    const int episode = cleanInt(entry.value(QLatin1String("episode")), 0, 99999);
    // The detour through an integer evens out the spelling: "03" and 3 both end as "3". Zero,
    // negative and unreadable values become an empty string.
    video->season = season > 0 ? QString::number(season) : QString();
    video->episode = episode > 0 ? QString::number(episode) : QString();
    video->actors = cleanNames(entry.value(QLatin1String("actors")));
    video->directors = cleanNames(entry.value(QLatin1String("directors")));
    video->screenWriters = cleanNames(entry.value(QLatin1String("screenwriters")));
    video->tagLine = cleanText(entry.value(QLatin1String("tagline")));
    video->overview = cleanText(entry.value(QLatin1String("overview")), kMaxLongText, true);
    video->comment = cleanText(entry.value(QLatin1String("comment")), kMaxLongText, true);
    video->contentRating = cleanText(entry.value(QLatin1String("contentRating")), 20);
    video->hdVideo = cleanInt(entry.value(QLatin1String("hd")), 0, 2);
    video->banner = cleanArtwork(entry.value(QLatin1String("artwork")));
    return video;
}

// Reports through done: a body with an empty failure text, or an empty body with a failure text.
// Callers that need the reason must test the text, since a successful body can be empty too.
void OnlineMetaSearcher::get(const QUrl &url, std::function<void(const QByteArray &body, const QString &failure)> done)
{
    QNetworkRequest request(url);
    // Aborts when no data moves for 30 seconds; a slow but steady download is not cut off by it.
    request.setTransferTimeout(kTimeoutMs);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = m_network->get(request);
    // Stop reading an answer that grows past the cap.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxAnswerBytes) {
            // Marked before abort, because abort brings on finished, and the handler there needs
            // the mark to tell this case from a timeout.
            reply->setProperty("answerTooLarge", true);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url, done = std::move(done)] {
        // Deletion is deferred because the reply is still emitting its signal and is read further
        // down.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Any status but 200 counts as a failure, even 204, as the callers need a body to parse.
        // The size mark is tested first below: an answer cut off at the cap can already have
        // status 200 and would otherwise be reported as unreachable.
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            IM_Logger::error(QStringLiteral("Metadata provider request failed (%1, HTTP %2): %3")
                                 .arg(url.path())
                                 .arg(status)
                                 .arg(reply->errorString()));
            // What the person can act on: the provider's own answer, else why it could not be reached.
            if (reply->property("answerTooLarge").toBool())
                done({}, QStringLiteral("The metadata provider's answer is too large."));
            else if (status > 0 && status != 200)
                done({}, QStringLiteral("The metadata provider answered with HTTP error %1.").arg(status));
            else
                done({}, QStringLiteral("The metadata provider could not be reached (%1).").arg(reply->errorString()));
            return;
        }
        // Asking for one byte past the cap makes an oversized body show: exactly 2 MiB passes, one
        // byte more fails. This covers an answer that finishes without the progress check stopping
        // it.
        const QByteArray body = reply->read(kMaxAnswerBytes + 1);
        if (body.size() > kMaxAnswerBytes)
            done({}, QStringLiteral("The metadata provider's answer is too large."));
        else
            done(body, {});
    });
}

// A search without hits gives an empty list and an empty failure text, so the handler has to judge
// success by the text and not by the list.
void OnlineMetaSearcher::search(const QString &kind, const QString &keyword, ResultsHandler handler)
{
    if (!m_provider.isValid() || m_provider.isEmpty()) {
        IM_Logger::error(QString::fromLatin1(kNoProvider));
        dispatchOnMainThread([handler] { handler({}, QString::fromLatin1(kNoProvider)); });
        return;
    }
    QUrl url = m_provider;
    // The provider's own path is kept as a prefix: one configured with the path /meta is asked at
    // /meta/search.
    url.setPath(m_provider.path() + QStringLiteral("/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("kind"), kind);
    query.addQueryItem(QStringLiteral("query"), keyword.trimmed());
    query.addQueryItem(QStringLiteral("lang"), language());
    url.setQuery(query);
    get(url, [kind, handler](const QByteArray &body, const QString &failure) {
        if (!failure.isEmpty()) {
            handler({}, failure);
            return;
        }
        // Parsing up to 2 MiB and building as many as 100 objects would hold up the main thread.
        const bool queued = GlobalQueue::async([kind, handler, body] {
            QList<MediaMetaDataPtr> results;
            const QJsonValue list = QJsonDocument::fromJson(body).object().value(QLatin1String("results"));
            // Broken JSON, a top level that is no object and a missing "results" all end here,
            // because the chain above yields empty values instead of failing.
            if (!list.isArray()) {
                dispatchOnMainThread(
                    [handler] { handler({}, QStringLiteral("The metadata provider's answer could not be read.")); });
                return;
            }
            for (const QJsonValue &entry : list.toArray()) {
                // Entries skipped here do not count towards the 100.
                if (!entry.isObject())
                    continue;
                results << entryToMetaData(entry.toObject(), kind);
                if (results.size() >= kMaxResults)
                    break;
            }
            dispatchOnMainThread([handler, results] { handler(results, {}); });
        });
        // A refused block will not run, so the handler is answered here, already on the main
        // thread.
        if (!queued)
            handler({}, QStringLiteral("The program is quitting."));
    });
}

// Failure reaches the handler as a null pointer, without a reason text.
void OnlineMetaSearcher::details(const QString &kind, const MediaMetaDataPtr &result, const QString &season,
                                 const QString &episode, DetailsHandler handler)
{
    if (!result || !m_provider.isValid() || m_provider.isEmpty()) {
        dispatchOnMainThread([handler] { handler(nullptr); });
        return;
    }
    QUrl url = m_provider;
    url.setPath(m_provider.path() + QStringLiteral("/details"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("kind"), kind);
    query.addQueryItem(QStringLiteral("id"), result->identifier);
    query.addQueryItem(QStringLiteral("lang"), language());
    if (kind == QLatin1String("tv")) {
        // Text that is no number is sent as 0; " 3 " is sent as 3.
        query.addQueryItem(QStringLiteral("season"), QString::number(season.trimmed().toInt()));
        query.addQueryItem(QStringLiteral("episode"), QString::number(episode.trimmed().toInt()));
    }
    url.setQuery(query);
    // A copy, so the caller can change its result while the request is under way without
    // disturbing the worker that reads this one.
    const MediaMetaDataPtr base = result->clone();
    get(url, [kind, handler, base](const QByteArray &body, const QString &) {
        const bool queued = GlobalQueue::async([kind, handler, base, body] {
            // A failed request arrives as an empty body, which parses to no object. filled then
            // stays null, which is why the failure text is not looked at.
            const QJsonDocument document = QJsonDocument::fromJson(body);
            MediaMetaDataPtr filled;
            if (document.isObject()) {
                // An empty object still counts as an answer: it yields metadata with the id, title
                // and release date of the search result.
                filled = entryToMetaData(document.object(), kind);
                // What the details leave out stays as the search result had it.
                if (filled->identifier.isEmpty())
                    filled->identifier = base->identifier;
                if (filled->title.isEmpty())
                    filled->title = base->title;
                if (filled->releaseDate.isEmpty())
                    filled->releaseDate = base->releaseDate;
            }
            dispatchOnMainThread([handler, filled] { handler(filled); });
        });
        if (!queued)
            handler(nullptr);
    });
}

void OnlineMetaSearcher::searchMoviesWithKeyword(const QString &keyword, ResultsHandler handler)
{
    search(QStringLiteral("movie"), keyword, std::move(handler));
}

void OnlineMetaSearcher::searchTVSeriesWithKeyword(const QString &keyword, ResultsHandler handler)
{
    search(QStringLiteral("tv"), keyword, std::move(handler));
}

void OnlineMetaSearcher::searchMusicWithKeyword(const QString &keyword, ResultsHandler handler)
{
    search(QStringLiteral("music"), keyword, std::move(handler));
}

// Season and episode go in empty; details adds them to the query for "tv" alone.
void OnlineMetaSearcher::requestMovieDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, DetailsHandler handler)
{
    details(QStringLiteral("movie"), result, {}, {}, std::move(handler));
}

void OnlineMetaSearcher::requestTVShowDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, const QString &season,
                                                                 const QString &episode, DetailsHandler handler)
{
    details(QStringLiteral("tv"), result, season, episode, std::move(handler));
}

void OnlineMetaSearcher::requestMusicDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, DetailsHandler handler)
{
    details(QStringLiteral("music"), result, {}, {}, std::move(handler));
}
