#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed choices of the metadata editor: its type tags and titles, its search languages and its
// genres. Titles are localised.
class MTMetaDataConfig
{
public:
    // Type tags of the type menu.
    enum TypeTag { TagHomeVideos = 0, TagMusic = 8, TagMovies = 9, TagTVShows = 10 };

    static QString typeForMovie();
    static QString typeForTVShow();
    static QString typeForHomeVideos();
    static QString typeForMusic();
    static QString titleForTypeTag(int tag);

    // The language menu in order: localised name and search code.
    struct Language
    {
        QString title;
        QString code;
    };
    static QList<Language> languages();
    // The search code of a localised language name; empty when unknown.
    static QString getMetadataLangurateWithString(const QString &title);

    // The genres of the genre box, localised, in order.
    static QStringList genres();
};
