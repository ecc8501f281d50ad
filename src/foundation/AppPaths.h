#pragma once

#include <QString>

// The folders the application reads and writes, mapped onto the XDG base directories of the user.
// Every function reads the environment at each call, so a changed HOME or XDG_* variable (as in tests)
// is honoured at once.
//
// The private folders (support, brand support, logs, temporary) are created on access with mode 0700;
// their getters return the path even when it could not be created, so that the caller's own write
// reports the error. The user's media folders (movies, pictures, music) are only named, never created.
class AppPaths
{
public:
    // $XDG_DATA_HOME/Vantiqa
    static QString supportFolder();
    // $XDG_DATA_HOME/Pelliqo/Vantiqa
    static QString brandSupportFolder();
    // $XDG_STATE_HOME/Vantiqa/Logs
    static QString logsFolder();
    // The XDG videos, pictures and music folders of the user.
    static QString moviesFolder();
    static QString picturesFolder();
    static QString musicFolder();
    // $XDG_CACHE_HOME/Vantiqa/Temporary
    static QString temporaryFolder();
    // A fresh, empty, private folder inside temporaryFolder() named by a new UUID; empty when it
    // could not be created.
    static QString newTemporaryFolder();
    // $XDG_CONFIG_HOME/Pelliqo/Vantiqa.conf (the parent folder is not created here).
    static QString configFile();
    // The read-only resources: $VANTIQA_RESOURCE_DIR when set, else "resources" beside the executable,
    // else "resources" two levels above it (the executable's folder inside a build tree).
    static QString resourcesFolder();

    // Whether path names something inside the folders the application keeps for itself (its data,
    // brand data, state and cache folders, and its settings file), judged by the name alone: nothing
    // is created or looked at on disk. Only there may something in the way of a file be set aside; a
    // path anywhere else (a picture a record names in the person's own folders) is theirs.
    static bool isOwnPath(const QString &path);

    // Creates path and any missing parent with mode 0700. An existing folder owned by the user is
    // tightened to 0700. Fails when path is not a folder, when a folder could not be created, or when
    // the existing folder belongs to another user (it cannot be made private then). With
    // Links::Refuse, path itself must not be a symbolic link (one laid in a shared folder such as
    // /tmp by someone else would lead the check, and the tightening, to a folder of their choice).
    enum class Links { Follow, Refuse };
    static bool ensurePrivateFolder(const QString &path, QString *error = nullptr, Links links = Links::Follow);

    // "~" and "~/..." become the home folder; anything else is returned unchanged.
    static QString expandTilde(const QString &path);

    // Maps a path written for the macOS folder layout onto this system's folders, keeping the
    // sub-path: ~/Movies, ~/Pictures and ~/Music become the XDG media folders, ~/Music/Vantiqa/Temporary
    // the temporary folder, ~/Library/Application Support the XDG data folder and ~/Library/Logs (with or
    // without a following "Vantiqa") the logs folder. The home folder may be written as "~" or in full.
    // Other paths are returned with the tilde expanded. Nothing is created.
    static QString fromMacStylePath(const QString &path);
};
