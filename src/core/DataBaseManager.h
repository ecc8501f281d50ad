#pragma once

#include "LibraryBusyWait.h"
#include "LibraryDatabaseCheck.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

class DownloadedItem;
struct sqlite3;
struct sqlite3_stmt;

// The library of finished downloads: the SQLite file "Library.db" in the brand support folder, with
// the side folders "Thumbnail" and "Favicon". The file holds two tables: "Downloaded", kept here, and
// "Downloading", which the download engine fills; download IDs are unique across both, and across the
// instances that share the file (DownloadIDs).
//
// The connection opens on the first operation and stays open. A file that is not a readable library
// (damaged, or another program's database) is refused: the error is logged, every operation fails,
// and the file is left exactly as it is. A library that cannot be written (its folder or file is
// read-only, a folder stands in place of a journal file) is opened read-only: what it holds is listed,
// every change fails, and obstacle() says why (logged once).
//
// Every statement takes its values as bound parameters. Failures are logged and reported as false,
// -1 or an empty optional. Safe from any thread (one lock); the application uses it from the main
// thread.
class DataBaseManager
{
public:
    // The shared instance, over the brand support folder.
    static DataBaseManager &defaultManager();
    // Replaces the shared instance (the old one is closed).
    static void installDefaultForTesting(std::unique_ptr<DataBaseManager> manager);

    // workSpaceDir holds the database and its side folders; empty means the brand support folder,
    // looked up when the database is loaded.
    explicit DataBaseManager(const QString &workSpaceDir = QString());
    ~DataBaseManager();
    DataBaseManager(const DataBaseManager &) = delete;
    DataBaseManager &operator=(const DataBaseManager &) = delete;

    // Creates the folders (private to the user) and opens the database, creating it when missing and
    // adding the columns an older file lacks. Every operation below calls it when no connection is
    // open.
    bool loadDataBase();
    // Opens (creates) the file at path and creates both tables.
    bool createDataBase(const QString &path);
    // Adds the columns that older files lack.
    void addTableColumn();
    void closeDataBase();
    bool isOpen() const;
    // Opened read-only, and why the library cannot be saved (none while it can). The obstacle is also
    // set when the library could not be opened at all.
    bool isReadOnly() const;
    LibraryDatabaseCheck::Obstacle obstacle() const;

    // The highest ID of each table (0 when empty), and the higher of the two, which is remembered.
    qint32 maxDownloadedID();
    qint32 maxDownloadingID();
    qint32 getMaxDownloadID();

    // Stores the item under a new ID, which the item gets and which is returned; -1 on failure. An
    // item without a date gets the current one. Dates are kept to the second.
    qint32 insertDownloadedItem(DownloadedItem &item);
    // Every stored item, in table order; empty when the table cannot be read.
    std::optional<QList<std::shared_ptr<DownloadedItem>>> getAllDownloadedItems();
    // Writes the item's file path, thumbnail, duration, size, status, resolution and converted path.
    bool updateDownloadedItem(const DownloadedItem &item);
    // Whether a stored item has exactly this file path.
    bool isTheFileInDataBase(const QString &path);
    // Removes the item's row; its files stay.
    bool deleteDownloadedItem(const DownloadedItem &item);

    // Set by loadDataBase().
    QString workSpaceDir() const;
    QString thumbnailDir() const;
    QString webIconDir() const;
    QString dataBasePath() const;

    // The stored form of a date, "2024-05-06 07:08:09 +0000" (UTC), and back; a text that is not a
    // date gives an invalid date.
    static QString dateText(const QDateTime &date);
    static QDateTime dateFromText(const QString &text);

private:
    enum class Opened { Yes, Refused, NotForWriting };
    bool loadLocked();
    Opened openExisting(const QString &path);
    Opened checkLibrary();
    void noteObstacle(const LibraryDatabaseCheck::Obstacle &obstacle, bool listed);
    bool refusedWhileReadOnly(const char *operation);
    void configureConnection();
    bool ensureOpen();
    bool exec(const char *sql);
    sqlite3_stmt *cachedStatement(const char *sql, int *rc);
    bool run(const char *sql);
    qint32 maxID(const char *sql);
    qint32 insertLocked(DownloadedItem &item);
    void closeLocked();

    mutable std::recursive_mutex m_mutex; // guards everything below
    const QString m_requestedWorkSpace;
    sqlite3 *m_dataBase = nullptr;
    std::unordered_map<const char *, sqlite3_stmt *> m_statements; // prepared once per connection
    QString m_workSpaceDir;
    QString m_thumbnailDir;
    QString m_webIconDir;
    qint32 m_maxDownloadID = 0;
    LibraryBusyWait m_busyWait;
    bool m_readOnly = false;
    LibraryDatabaseCheck::Obstacle m_obstacle;
    bool m_listed = false; // what the library holds is listed although it cannot be saved
    QString m_openError; // SQLite's words for the last refusal to open for writing
};
