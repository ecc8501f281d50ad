/*
 * Supplies the localised texts and fixed codes behind the type, language and genre choices. The
 * tables hold English text, which configText passes through the Localizer on each call, so no
 * translated text is kept here. Language codes stay untranslated, and a chosen title is turned
 * back into its code by searching the same localised list.
 */
#include "MTMetaDataConfig.h"

#include "Localizer.h"

namespace {
// The English text is itself the lookup key, so changing a literal in this file also changes which
// translation is found.
QString configText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}
} // namespace

QString MTMetaDataConfig::typeForMovie()
{
    return configText("Movies");
}

QString MTMetaDataConfig::typeForTVShow()
{
    return configText("TV Shows");
}

QString MTMetaDataConfig::typeForHomeVideos()
{
    return configText("Home Videos");
}

QString MTMetaDataConfig::typeForMusic()
{
    return configText("Music");
}

// The tags are not contiguous (0, 8, 9, 10); another value, such as 5, gives an empty string.
QString MTMetaDataConfig::titleForTypeTag(int tag)
{
    switch (tag) {
    case TagMovies:
        return typeForMovie();
    case TagTVShows:
        return typeForTVShow();
    case TagHomeVideos:
        return typeForHomeVideos();
    case TagMusic:
        return typeForMusic();
    default:
        return {};
    }
}

QList<MTMetaDataConfig::Language> MTMetaDataConfig::languages()
{
    static const char *const kLanguages[][2]
        = {{"English", "en"}, {"French", "fr"}, {"Italian", "it"}, {"Portuguese", "pt"},
           {"Spanish", "es"}, {"German", "de"}, {"Japanese", "ja"}};
    QList<Language> list;
    // Only the title is localised; the code is passed on as it stands.
    for (const auto &language : kLanguages)
        list << Language {configText(language[0]), QString::fromLatin1(language[1])};
    return list;
}

// The match is exact, including case, and runs against titles localised now. The title must
// therefore come from languages() under the same interface language; "en" or a title from another
// language gives an empty code.
QString MTMetaDataConfig::getMetadataLangurateWithString(const QString &title)
{
    for (const Language &language : languages()) {
        if (language.title == title)
            return language.code;
    }
    return {};
}

QStringList MTMetaDataConfig::genres()
{
    static const char *const kGenres[] = {"Action & Adventure",
                                          "Anime",
                                          "Classics",
                                          "Comedy",
                                          "Concert Films",
                                          "Documentary",
                                          "Drama",
                                          "Foreign",
                                          "Holiday",
                                          "Horror",
                                          "Independent",
                                          "Kids & Family",
                                          "Made for TV",
                                          "Music documentaries",
                                          "Music Feature Films",
                                          "Musicals",
                                          "Romance",
                                          "Sci-Fi & Fantasy",
                                          "Short Films",
                                          "Special interest",
                                          "Sports",
                                          "Thriller",
                                          "Urban",
                                          "Western"};
    // The order is that of the English table; the list is not sorted again after translation.
    QStringList list;
    for (const char *genre : kGenres)
        list << configText(genre);
    return list;
}
