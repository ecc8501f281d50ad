#pragma once

#include "MediaMetaData.h"

#include <QList>
#include <QString>

#include <functional>

// Looks titles up online. Every call returns at once; its handler runs later on the main thread, once.
// A search answers its results and, when it could not search, why (kNoProvider when no provider is
// configured, else the failure); an empty list without a failure means nothing matched. A failed
// detail request answers a null object. Results of movies and
// TV shows are VideoMediaMetaData (TV results have media type 10), of music AudioMediaMetaData.
class MediaMetaSearcher
{
public:
    using ResultsHandler = std::function<void(const QList<MediaMetaDataPtr> &results, const QString &failure)>;
    static constexpr const char *kNoProvider = "No metadata provider is configured.";
    // The result filled with its details (a new object), or null.
    using DetailsHandler = std::function<void(const MediaMetaDataPtr &filled)>;

    virtual ~MediaMetaSearcher() = default;

    // The language code ("en", "fr"...) of the next requests.
    void setLanguage(const QString &code) { m_language = code; }
    QString language() const { return m_language; }

    virtual void searchMoviesWithKeyword(const QString &keyword, ResultsHandler handler) = 0;
    virtual void searchTVSeriesWithKeyword(const QString &keyword, ResultsHandler handler) = 0;
    virtual void searchMusicWithKeyword(const QString &keyword, ResultsHandler handler) = 0;
    virtual void requestMovieDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, DetailsHandler handler) = 0;
    virtual void requestTVShowDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, const QString &season,
                                                         const QString &episode, DetailsHandler handler)
        = 0;
    virtual void requestMusicDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, DetailsHandler handler) = 0;

private:
    QString m_language = QStringLiteral("en");
};
