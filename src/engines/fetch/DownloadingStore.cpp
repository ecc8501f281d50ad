#include "DownloadingStore.h"

#include "IM_Logger.h"
#include "MainThread.h"
#include "SerialQueue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>

namespace {

const char *const kCreateDownloadingTable
    = "CREATE TABLE IF NOT EXISTS Downloading(DownloadID int PRIMARY KEY,PageURL varchar,DownURL "
      "varchar,Title varchar,FilePath varchar,ThumbnailPath varchar,WebIconPath varchar,ResumeData BLOB,Status "
      "int,Size BIGINT,DownloadSize BIGINT,AddDate varchar,Resolution int,Cookie varchar NULL,URLType "
      "int,SubtitlePath varchar NULL,OnlyAudio int,GUID varchar)";

// Columns an older table may lack.
const char *const kDownloadingColumns[][2] = {
    {"Cookie", "ALTER TABLE Downloading ADD COLUMN Cookie varchar NULL"},
    {"URLType", "ALTER TABLE Downloading ADD COLUMN URLType int"},
    {"SubtitlePath", "ALTER TABLE Downloading ADD COLUMN SubtitlePath varchar NULL"},
    {"OnlyAudio", "ALTER TABLE Downloading ADD COLUMN OnlyAudio int"},
    {"GUID", "ALTER TABLE Downloading ADD COLUMN GUID varchar"},
};

QString storeDateText(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")) : QString();
}

QDateTime storeDateFromText(const QString &text)
{
    QDateTime date = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    date.setTimeSpec(Qt::UTC);
    return date;
}

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text) : QString();
}

void bindStoreText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace

struct DownloadingStore::Connection
{
    sqlite3 *db = nullptr;

    ~Connection()
    {
        if (db)
            sqlite3_close_v2(db);
    }

    bool exec(const char *sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            IM_Logger::error(QStringLiteral("Downloading table: %1").arg(QString::fromUtf8(message ? message : "")));
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    bool hasColumn(const char *name)
    {
        sqlite3_stmt *statement = nullptr;
        bool found = false;
        if (sqlite3_prepare_v2(db, "PRAGMA table_info(Downloading)", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                if (columnText(statement, 1) == QLatin1String(name))
                    found = true;
        }
        sqlite3_finalize(statement);
        return found;
    }

    qint32 maxID(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        qint32 value = 0;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    bool open(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            IM_Logger::error(QStringLiteral("Downloading table: cannot open %1").arg(path));
            sqlite3_close_v2(db);
            db = nullptr;
            return false;
        }
        // The library side may hold the file open too.
        sqlite3_busy_timeout(db, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        if (!exec(kCreateDownloadingTable)) {
            sqlite3_close_v2(db);
            db = nullptr;
            return false;
        }
        for (const auto &column : kDownloadingColumns)
            if (!hasColumn(column[0]))
                exec(column[1]);
        return true;
    }

    QList<DownloadingRecord> readAll()
    {
        QList<DownloadingRecord> records;
        sqlite3_stmt *statement = nullptr;
        const char *sql = "SELECT DownloadID,PageURL,Title,FilePath,ThumbnailPath,WebIconPath,ResumeData,Status,Size,"
                          "DownloadSize,AddDate,Resolution,Cookie,URLType,SubtitlePath,OnlyAudio,GUID FROM Downloading";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return records;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            DownloadingRecord r;
            r.downloadID = sqlite3_column_int(statement, 0);
            r.pageUrl = columnText(statement, 1);
            r.title = columnText(statement, 2);
            r.filePath = columnText(statement, 3);
            r.thumbnailPath = columnText(statement, 4);
            r.webIconPath = columnText(statement, 5);
            const QByteArray resume(static_cast<const char *>(sqlite3_column_blob(statement, 6)),
                                    sqlite3_column_bytes(statement, 6));
            r.resumeData = QJsonDocument::fromJson(resume).object().toVariantMap();
            r.status = sqlite3_column_int(statement, 7);
            r.size = sqlite3_column_int64(statement, 8);
            r.downloadSize = sqlite3_column_int64(statement, 9);
            r.addDate = storeDateFromText(columnText(statement, 10));
            r.resolution = sqlite3_column_int(statement, 11);
            r.cookie = columnText(statement, 12);
            r.urlType = sqlite3_column_int(statement, 13);
            r.subtitlePath = columnText(statement, 14);
            r.onlyAudio = sqlite3_column_int(statement, 15) != 0;
            r.guid = columnText(statement, 16);
            if (!r.pageUrl.isEmpty())
                records.append(r);
        }
        sqlite3_finalize(statement);
        std::stable_sort(records.begin(), records.end(), [](const DownloadingRecord &a, const DownloadingRecord &b) {
            return a.resumeData.value(QStringLiteral("order")).toLongLong()
                < b.resumeData.value(QStringLiteral("order")).toLongLong();
        });
        return records;
    }

    void save(const DownloadingRecord &r)
    {
        sqlite3_stmt *statement = nullptr;
        const char *sql = "INSERT OR REPLACE INTO Downloading(DownloadID,PageURL,DownURL,Title,FilePath,ThumbnailPath,"
                          "WebIconPath,ResumeData,Status,Size,DownloadSize,AddDate,Resolution,Cookie,URLType,"
                          "SubtitlePath,OnlyAudio,GUID) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            IM_Logger::error(QStringLiteral("Downloading table: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
            return;
        }
        const QByteArray resume
            = QJsonDocument(QJsonObject::fromVariantMap(r.resumeData)).toJson(QJsonDocument::Compact);
        sqlite3_bind_int(statement, 1, r.downloadID);
        bindStoreText(statement, 2, r.pageUrl);
        bindStoreText(statement, 3, QString());
        bindStoreText(statement, 4, r.title);
        bindStoreText(statement, 5, r.filePath);
        bindStoreText(statement, 6, r.thumbnailPath);
        bindStoreText(statement, 7, r.webIconPath);
        sqlite3_bind_blob(statement, 8, resume.constData(), int(resume.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 9, r.status);
        sqlite3_bind_int64(statement, 10, r.size);
        sqlite3_bind_int64(statement, 11, r.downloadSize);
        bindStoreText(statement, 12, storeDateText(r.addDate));
        sqlite3_bind_int(statement, 13, r.resolution);
        bindStoreText(statement, 14, r.cookie);
        sqlite3_bind_int(statement, 15, r.urlType);
        bindStoreText(statement, 16, r.subtitlePath);
        sqlite3_bind_int(statement, 17, r.onlyAudio ? 1 : 0);
        bindStoreText(statement, 18, r.guid);
        if (sqlite3_step(statement) != SQLITE_DONE)
            IM_Logger::error(QStringLiteral("Downloading table: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_finalize(statement);
    }

    void remove(qint32 id)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "DELETE FROM Downloading WHERE DownloadID = ?", -1, &statement, nullptr)
            != SQLITE_OK)
            return;
        sqlite3_bind_int(statement, 1, id);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }
};

DownloadingStore::DownloadingStore()
    : m_connection(std::make_shared<Connection>())
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("DownloadingStore")))
{
}

DownloadingStore::~DownloadingStore()
{
    flush();
    m_queue->shutdown();
}

void DownloadingStore::open(const QString &path, LoadedFn loaded)
{
    m_queue->async([connection = m_connection, path, loaded = std::move(loaded)] {
        QList<DownloadingRecord> records;
        qint32 maxID = 0;
        if (!connection->db && connection->open(path)) {
            records = connection->readAll();
            maxID = connection->maxID("SELECT max(DownloadID) FROM Downloading");
            // Download IDs are unique across both tables; the library's may not exist yet.
            sqlite3_stmt *probe = nullptr;
            if (sqlite3_prepare_v2(connection->db, "SELECT max(DownloadID) FROM Downloaded", -1, &probe, nullptr)
                == SQLITE_OK) {
                if (sqlite3_step(probe) == SQLITE_ROW)
                    maxID = std::max(maxID, sqlite3_column_int(probe, 0));
            }
            sqlite3_finalize(probe);
        }
        dispatchOnMainThread([loaded, records, maxID] { loaded(records, maxID); });
    });
}

void DownloadingStore::save(const DownloadingRecord &record)
{
    m_queue->async([connection = m_connection, record] {
        if (connection->db)
            connection->save(record);
    });
}

void DownloadingStore::remove(qint32 downloadID)
{
    m_queue->async([connection = m_connection, downloadID] {
        if (connection->db)
            connection->remove(downloadID);
    });
}

void DownloadingStore::flush()
{
    m_queue->sync([] {});
}
