#pragma once

#include "MediaMetaSearcher.h"

#include <QList>
#include <QString>

// A searcher that records every call and keeps its handler, so a test answers when and in what order
// it likes (answer* run the handler as the real searcher would, on the calling main thread).
class FakeMediaMetaSearcher : public MediaMetaSearcher
{
public:
    struct Call
    {
        QString what; // "movies", "tv", "music", "movieDetails", "tvDetails", "musicDetails"
        QString keyword;
        QString language;
        MediaMetaDataPtr result;
        QString season;
        QString episode;
        ResultsHandler results;
        DetailsHandler details;
    };

    void searchMoviesWithKeyword(const QString &keyword, ResultsHandler handler) override
    {
        calls << Call {QStringLiteral("movies"), keyword, language(), {}, {}, {}, std::move(handler), {}};
    }
    void searchTVSeriesWithKeyword(const QString &keyword, ResultsHandler handler) override
    {
        calls << Call {QStringLiteral("tv"), keyword, language(), {}, {}, {}, std::move(handler), {}};
    }
    void searchMusicWithKeyword(const QString &keyword, ResultsHandler handler) override
    {
        calls << Call {QStringLiteral("music"), keyword, language(), {}, {}, {}, std::move(handler), {}};
    }
    void requestMovieDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, DetailsHandler handler) override
    {
        calls << Call {QStringLiteral("movieDetails"), {}, language(), result, {}, {}, {}, std::move(handler)};
    }
    void requestTVShowDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, const QString &season,
                                                 const QString &episode, DetailsHandler handler) override
    {
        calls << Call {QStringLiteral("tvDetails"), {}, language(), result, season, episode, {}, std::move(handler)};
    }
    void requestMusicDetailsMetaDataWithAndFill(const MediaMetaDataPtr &result, DetailsHandler handler) override
    {
        calls << Call {QStringLiteral("musicDetails"), {}, language(), result, {}, {}, {}, std::move(handler)};
    }

    QStringList what() const
    {
        QStringList list;
        for (const Call &call : calls)
            list << call.what;
        return list;
    }

    QList<Call> calls;
};
