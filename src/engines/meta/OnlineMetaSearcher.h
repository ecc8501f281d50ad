#pragma once

#include "MediaMetaSearcher.h"

#include <QByteArray>
#include <QJsonObject>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// The online search against the metadata provider named in the configuration (user-defaults key
// "MetadataProviderURL", else the environment variable VANTIQA_METADATA_PROVIDER). The provider speaks
// this small JSON schema over HTTP(S) GET:
//
//   <provider>/search?kind=<movie|tv|music>&query=<keyword>&lang=<code>
//       -> {"results": [entry, ...]}
//   <provider>/details?kind=<movie|tv|music>&id=<id>&lang=<code>[&season=<n>&episode=<n>]
//       -> entry
//
// An entry is an object; every member but "id" may be missing:
//   "id" (string), "title", "releaseDate" ("YYYY-MM-DD"), "genre" (several joined by "|"),
//   "artwork" (an http or https address of a JPEG or PNG picture);
//   movies and TV: "show" (the series name), "season", "episode" (numbers or texts), "actors",
//   "directors", "screenwriters" (arrays of names), "tagline", "overview", "comment",
//   "contentRating" ("PG-13", "TV-14"...), "hd" (0 SD, 1 HD, 2 full HD);
//   music: "artist", "album", "albumArtist", "comment", "year", "trackNumber", "trackCount",
//   "discNumber", "discCount", "rating" (0 to 5), "bitrate" (kb/s).
//
// The provider is not trusted: answers are capped in size, texts are trimmed of control characters
// and capped in length, lists are capped in count, and artwork is taken only as an http(s) address.
// The network work is asynchronous and the answers are parsed on the global queue.
class OnlineMetaSearcher : public MediaMetaSearcher
{
public:
    static constexpr qint64 kMaxAnswerBytes = 2 * 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;

    // An empty provider reads the configured one.
    explicit OnlineMetaSearcher(QUrl provider = {});
    ~OnlineMetaSearcher() override;

    static QUrl configuredProvider();
    QUrl provider() const { return m_provider; }

    void searchMoviesWithKeyword(const QString &keyword, ResultsHandler handler) override;
    void searchTVSeriesWithKeyword(const QString &keyword, ResultsHandler handler) override;
    void searchMusicWithKeyword(const QString &keyword, ResultsHandler handler) override;
    void requestMovieDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, DetailsHandler handler) override;
    void requestTVShowDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, const QString &season,
                                                 const QString &episode, DetailsHandler handler) override;
    void requestMusicDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, DetailsHandler handler) override;

    // One entry of the schema as metadata of the kind ("movie", "tv", "music"); exposed for tests.
    static MediaMetaDataPtr entryToMetaData(const QJsonObject &entry, const QString &kind);

private:
    void search(const QString &kind, const QString &keyword, ResultsHandler handler);
    void details(const QString &kind, const MediaMetaDataPtr &result, const QString &season, const QString &episode,
                 DetailsHandler handler);
    // GETs the address and hands the answer, or why there is none, to done on the main thread.
    void get(const QUrl &url, std::function<void(const QByteArray &body, const QString &failure)> done);

    QUrl m_provider;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
