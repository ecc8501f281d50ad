#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the built-in media browser offers: the user's Videos, Music and Pictures folders (the XDG user
// folders) and the file extensions each of them lists.
namespace MediaBrowserFolders {

enum class Page { Videos = 0, Music = 1, Pictures = 2 };

struct Folder
{
    Page page;
    QString title; // English; the view localises it
    QString path;
    QStringList extensions; // lower case, without the dot
};

// The three folders, in page order, where the XDG user folders say they are now.
QList<Folder> userFolders();

// The extensions the import accepts from the browser, written as ";"-separated lists.
QString videoExtensions();
QString audioExtensions();
QString pictureExtensions();
// A list as above split into lower-case extensions, each once.
QStringList splitExtensions(const QString &list);

} // namespace MediaBrowserFolders
