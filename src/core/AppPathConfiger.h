#pragma once

#include <QString>

// The application's fixed folders and the two remembered GIF folders. Any thread.
class AppPathConfiger
{
public:
    // The application's data folder: $XDG_DATA_HOME/Vantiqa.
    static QString defaultKPXSupportPath();
    // Scratch folder for downloaded artwork: "Album Artwork" in the private temporary folder.
    static QString defaultArtworkDirectory();
    // The pictures folder + "/Vantiqa" (not created).
    static QString defaultPhotoSavePath();

    // The user-defaults string "KGifPhotoExportDirectoryURL" when non-empty; else the pictures
    // folder + "/Vantiqa Photos/GIFS", created when missing (a failure is not reported here).
    static QString gifPhotoExportPath();
    // The user-defaults string "KGifPhotoImportDirectoryURL" when non-empty; else the pictures folder.
    static QString gifPhotoImportPath();
    // Store the path under those keys as given.
    static void setGifPhotoExportPath(const QString &path);
    static void setGifPhotoImportPath(const QString &path);
};
