/*
 * Keeps a test journal in an SQLite file. CJournal opens or creates the file, brings older layouts
 * up to the current one, records each run with its steps and events, and reads them back for
 * listing and reports. The run-writing methods, BeginRun through EndRun, each run their statements
 * inside Transaction, which takes the write lock. They append records through AddRecord, which
 * numbers each record one past the chain head and hashes it with the head's hash. StoreHead saves
 * the moved head just before the commit. Write failures go through Fail, which warns the operator
 * once; read failures set m_bReadFailed and m_strLastError instead.
 */
#include "journal/Journal.h"

#include "journal/JournalChain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace torvex {

namespace {

// The texts the operator sees; each is whole, only the path and the reason are filled in.
const char* const kCannotOpen = QT_TRANSLATE_NOOP(
    "Journal", "試験ジャーナルを開けません。試験は続けられますが、結果はジャーナルに記録されません。\n%1");
// Emitted through WriteFailed, whose %1 carries the journal's path and the last SQLite error on
// separate lines.
const char* const kCannotWrite = QT_TRANSLATE_NOOP(
    "Journal",
    "試験ジャーナルに書き込めません。試験は続けられます。書き込めるようになり次第、記録を書き込みます。\n%1");
// Emitted by OpenAt once the unreadable file has been renamed; %1 is its new name.
const char* const kKeptAside = QT_TRANSLATE_NOOP(
    "Journal",
    "試験ジャーナルがデータベースとして読めないため、%1 として残し、新しいジャーナルを作りました。");

// Indexed by outcome number up to OUTCOME_ENDED. These names are what the runs table's outcome
// column and the end records store, so reordering them changes the meaning of stored journals.
const char* const kOutcomeNames[] = {"completed", "stopped", "error", "lost", "ended"};

// SQLite's result codes that say the file is no database (or a damaged one).
bool IsBrokenFile(const QSqlError& e) {
    // Qt reports the SQLite code as text. Its low byte is the primary result code, so an extended
    // code still matches.
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == 26 /* SQLITE_NOTADB */ || code == 11 /* SQLITE_CORRUPT */;
}

// How long a write waits for a lock held by another program before it gives
// up: short, since writes happen on the thread the operator works on.
const int kBusyTimeoutMs = 250;

// The journal's layout: user_version says which. 1 kept the copies of the
// files and the test information in the runs table; from 2 on they live in
// run_data, so that listing the runs reads small rows only. 3 chains every
// record to the one before it, keeps the amendments of judgments and comments
// and who ran each run with what. 4 counts a run's passed and failed steps
// among the steps it ran only: judgments carried in from an earlier run of the
// test stay in the run's steps (its report holds them) but count for the run
// that judged them.
const int kSchemaVersion = 4;

// Shared by the new layout and the move from layout 1. The equipment column is added by the move
// to layout 3, so a new journal gets it the same way an old one does.
const char kRunDataTable[] = "CREATE TABLE run_data("
                             " run INTEGER PRIMARY KEY,"
                             " tests BLOB NOT NULL,"
                             " property BLOB NOT NULL,"
                             " source BLOB NOT NULL)";

// The runs' counts of passed and failed steps (judgment 2 and 1) follow every
// judgment stored, so that no write counts a run's steps anew. A step counts
// for a run once the run has started it: judgments carried in from an earlier
// run count for that run.
const char kCountInserted[] =
    "CREATE TRIGGER steps_counted AFTER INSERT ON steps BEGIN"
    " UPDATE runs SET passed = passed + (NEW.judgment = 2 AND NEW.started IS NOT NULL),"
    " failed = failed + (NEW.judgment = 1 AND NEW.started IS NOT NULL) WHERE id = NEW.run; END";
// SQLite evaluates each comparison to 0 or 1. Example: a started step whose judgment goes from 1
// to 2 adds 1-0 to passed and 0-1 to failed. A step whose started is NULL changes neither count,
// whatever its judgment.
const char kCountUpdated[] = "CREATE TRIGGER steps_recounted AFTER UPDATE OF judgment, started ON steps BEGIN"
                             " UPDATE runs SET"
                             " passed = passed + (NEW.judgment = 2 AND NEW.started IS NOT NULL)"
                             " - (OLD.judgment = 2 AND OLD.started IS NOT NULL),"
                             " failed = failed + (NEW.judgment = 1 AND NEW.started IS NOT NULL)"
                             " - (OLD.judgment = 1 AND OLD.started IS NOT NULL) WHERE id = NEW.run; END";
// Counts every run's steps from scratch. It is used only as the last step of bringing an older
// layout up to date, after the triggers have been replaced.
const char kRecount[] =
    "UPDATE runs SET"
    " passed = (SELECT count(*) FROM steps WHERE run = runs.id AND judgment = 2 AND started IS NOT NULL),"
    " failed = (SELECT count(*) FROM steps WHERE run = runs.id AND judgment = 1 AND started IS NOT NULL)";

// Layout 2 but its counting triggers; a new journal is made so and brought up
// to date as an old one is, so that both are the same.
const char* const kSchema2[] = {
    "CREATE TABLE runs("
    " id INTEGER PRIMARY KEY,"
    " started INTEGER NOT NULL,"
    " ended INTEGER,"
    " outcome TEXT,"
    " tab INTEGER NOT NULL,"
    " file TEXT NOT NULL,"
    " model INTEGER NOT NULL,"
    " steps_run INTEGER NOT NULL DEFAULT 0,"
    " passed INTEGER NOT NULL DEFAULT 0,"
    " failed INTEGER NOT NULL DEFAULT 0,"
    " report_start INTEGER NOT NULL,"
    " process INTEGER NOT NULL DEFAULT 0,"
    " instrument TEXT NOT NULL,"
    " version TEXT NOT NULL)",
    "CREATE INDEX runs_unfinished ON runs(ended) WHERE ended IS NULL",
    kRunDataTable,
    "CREATE TABLE steps("
    " run INTEGER NOT NULL,"
    " entry INTEGER NOT NULL,"
    " step INTEGER NOT NULL,"
    " judgment INTEGER NOT NULL DEFAULT 0,"
    " comment TEXT NOT NULL DEFAULT '',"
    " started INTEGER,"
    " ended INTEGER,"
    " PRIMARY KEY(run, entry, step)) WITHOUT ROWID",
    "CREATE TABLE events("
    " id INTEGER PRIMARY KEY,"
    " run INTEGER NOT NULL,"
    " at INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " entry INTEGER,"
    " step INTEGER,"
    " judgment INTEGER,"
    " text TEXT)",
    "CREATE INDEX events_run ON events(run)",
};

// From 1 to 2: the large columns move to run_data.
const char* const kMigrateFrom1[] = {
    kRunDataTable,
    "INSERT INTO run_data(run, tests, property, source) SELECT id, tests, property, source FROM runs",
    "ALTER TABLE runs DROP COLUMN tests",
    "ALTER TABLE runs DROP COLUMN property",
    "ALTER TABLE runs DROP COLUMN source",
};

// From 3 to 4 (and the last step from any older layout): the counts of the
// steps a run started, recounted.
const char* const kMigrateFrom3[] = {
    "DROP TRIGGER IF EXISTS steps_counted",
    "DROP TRIGGER IF EXISTS steps_recounted",
    kCountInserted,
    kCountUpdated,
    kRecount,
};

// From 2 to 3: the records get what amends a step, who, their data and their
// hash; the records already there are marked as made before the chain.
const char* const kMigrateFrom2[] = {
    "ALTER TABLE run_data ADD COLUMN equipment BLOB NOT NULL DEFAULT x''",
    "ALTER TABLE events ADD COLUMN who TEXT",
    "ALTER TABLE events ADD COLUMN was_judgment INTEGER",
    "ALTER TABLE events ADD COLUMN was_text TEXT",
    "ALTER TABLE events ADD COLUMN data TEXT",
    "ALTER TABLE events ADD COLUMN before_chain INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE events ADD COLUMN hash BLOB",
    "CREATE TABLE chain_head(id INTEGER PRIMARY KEY CHECK(id = 1), last INTEGER NOT NULL, hash BLOB NOT "
    "NULL)",
    "INSERT INTO chain_head VALUES(1, 0, zeroblob(32))",
    "UPDATE events SET before_chain = 1",
};

// A NULL column (a time not yet set) reads as -1, the value the read structures use for none.
qint64 OrMinusOne(const QVariant& v) {
    return v.isNull() ? -1 : v.toLongLong();
}

} // namespace

// Any number outside 0 to OUTCOME_ENDED, negatives included, gives a null string.
QString OutcomeName(int32_t nOutcome) {
    if (nOutcome < 0 || nOutcome > OUTCOME_ENDED) return QString();
    return QString::fromLatin1(kOutcomeNames[nOutcome]);
}

// The inverse of OutcomeName. An unknown name gives -1, the same value a run without an outcome
// reads as.
int32_t OutcomeFromName(const QString& strName) {
    for (int32_t i = 0; i <= OUTCOME_ENDED; ++i)
        if (strName == QLatin1String(kOutcomeNames[i])) return i;
    return -1;
}

CJournal::CJournal(QObject* pParent) : QObject(pParent) {
    // The counter gives each CJournal a distinct Qt connection name (journal-0, journal-1, …),
    // because QSqlDatabase connections are looked up by name across the whole process.
    static std::atomic<int> s_nNext{0};
    m_strConnection = QStringLiteral("journal-%1").arg(s_nNext.fetch_add(1));
}

// Releases the named connection so it does not outlive the object.
CJournal::~CJournal() {
    Close();
}

// A fixed subfolder under Qt's generic writable data location; Open creates it when it is missing.
QString CJournal::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Kelvora/TORVEX_Pilot");
}

// Creating and then dropping a throwaway connection makes Qt instantiate the SQLite driver once,
// before any journal is opened.
void CJournal::LoadDriver() {
    // Without the driver, Open() tells what is missing; nothing to say here.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) return;
    const QString name = QStringLiteral("TORVEX_Pilot-driver");
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    QSqlDatabase::removeDatabase(name);
}

// The inner scope drops the QSqlDatabase handle before removeDatabase, which would otherwise find
// the connection still in use. m_bOpen is cleared whether or not a connection existed.
void CJournal::Close() {
    if (QSqlDatabase::contains(m_strConnection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_strConnection);
    }
    m_bOpen = false;
}

// Stores the detail in m_strLastError every time but emits problem only the first time. Since
// OpenAt's kept-aside notice sets the same flag, one object warns the operator at most once from
// this file. Always returns false, so callers can return it directly.
bool CJournal::Fail(const QString& strMessage, const QString& strDetail) {
    m_strLastError = strDetail;
    if (!m_bWarned) {
        m_bWarned = true;
        emit problem(strMessage);
    }
    return false;
}

// Opens for writing, creating the folder, the file and the current layout when needed.
bool CJournal::Open(const QString& strFolder) {
    return OpenAt(strFolder, true);
}

// Opens an existing journal read-only. A missing file fails without warning the operator, and the
// layout is never changed.
bool CJournal::OpenForReading(const QString& strFolder) {
    return OpenAt(strFolder, false);
}

// Makes at most two passes. When a file opens but Prepare fails, the file is judged. If it is no
// database, is damaged, or holds another program's tables, and the open is for writing, the file
// is renamed aside and the second pass creates a new journal. Anything else fails at once with the
// warning, including a journal of a newer layout or a read-only open.
bool CJournal::OpenAt(const QString& strFolder, bool bWrite) {
    // Close comes first because every pass reuses the same connection name.
    Close();
    m_strPath = QDir(strFolder).filePath(FileName());
    const QString where = QDir::toNativeSeparators(m_strPath);
    // Reading never creates a file, and this failure raises no warning.
    if (!bWrite && !QFileInfo(m_strPath).isFile()) {
        m_strLastError = QStringLiteral("no journal at %1").arg(where);
        return false;
    }
    if (bWrite && !QDir().mkpath(strFolder))
        return Fail(QCoreApplication::translate("Journal", kCannotOpen).arg(where),
                    QStringLiteral("cannot create the folder %1").arg(strFolder));
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
        db.setDatabaseName(m_strPath);
        // Read-only mode keeps SQLite from creating or changing anything in the file.
        if (!bWrite) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            const QString detail = db.lastError().text();
            // The handle is released before Close, so removeDatabase can drop the connection.
            db = QSqlDatabase();
            Close();
            return Fail(QCoreApplication::translate("Journal", kCannotOpen).arg(where + "\n" + detail),
                        detail);
        }
        m_bOpen = true;
        if (Prepare(bWrite)) return true;
        // Reached only after Prepare failed. A plain query on sqlite_master tells whether the file
        // reads as a database at all.
        QSqlQuery probe(QSqlDatabase::database(m_strConnection, false));
        // Not a database, a damaged one, or another program's: none can be written into.
        const bool bBroken =
            m_bForeign || (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) &&
                           IsBrokenFile(probe.lastError()));
        // The probe's error is the more precise one when the probe failed; otherwise the reason
        // Prepare left in m_strLastError is shown.
        const QString detail = probe.lastError().isValid() ? probe.lastError().text() : m_strLastError;
        probe = QSqlQuery();
        db = QSqlDatabase();
        Close();
        // A broken file is moved aside only on the first pass and only when writing. A file that
        // still fails after a fresh start is reported as it is.
        if (!bBroken || !bWrite || attempt > 0)
            return Fail(QCoreApplication::translate("Journal", kCannotOpen).arg(where + "\n" + detail),
                        detail);
        // Not a database: keep it for whoever wants to look at it, never overwrite it.
        const QString aside = m_strPath + QStringLiteral(".bad-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        // If the timestamped name is taken, _2, _3 and so on are appended until a free name is
        // found.
        QString target = aside;
        for (int i = 2; QFileInfo::exists(target); ++i)
            target = aside + QStringLiteral("_%1").arg(i);
        // If the rename fails, the file stays where it is and is never overwritten.
        if (!QFile::rename(m_strPath, target))
            return Fail(QCoreApplication::translate("Journal", kCannotOpen).arg(where + "\n" + detail),
                        detail);
        // SQLite's -wal and -shm companion files move with the journal, so the kept copy stays
        // together. A failure to move them is ignored.
        for (const char* suffix : {"-wal", "-shm"})
            if (QFileInfo::exists(m_strPath + suffix)) QFile::rename(m_strPath + suffix, target + suffix);
        // Remembers the new name of the file that was kept aside.
        m_strKeptAside = target;
        // Told once: the new journal works, so no second warning follows.
        if (!m_bWarned) {
            m_bWarned = true;
            emit problem(
                QCoreApplication::translate("Journal", kKeptAside).arg(QDir::toNativeSeparators(target)));
        }
    }
    return false;
}

// Both overloads leave the statement's error text in m_strLastError, which Transaction and
// WriteFailed pass on.
bool CJournal::Exec(const QString& strSql) {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    if (q.exec(strSql)) return true;
    m_strLastError = q.lastError().text();
    return false;
}

bool CJournal::Exec(QSqlQuery& q) {
    if (q.exec()) return true;
    m_strLastError = q.lastError().text();
    return false;
}

// Reads the layout version and checks that the tables are this program's. For writing, it then
// switches to the write-ahead log with full syncing, and brings an empty or older file up to
// kSchemaVersion in one transaction.
bool CJournal::Prepare(bool bWrite) {
    // The busy timeout is set first, so even the version read waits up to 250 ms for another
    // program's lock instead of failing at once.
    if (!Exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kBusyTimeoutMs))) return false;
    QSqlQuery v(QSqlDatabase::database(m_strConnection, false));
    if (!v.exec(QStringLiteral("PRAGMA user_version")) || !v.next()) {
        m_strLastError = v.lastError().text();
        return false;
    }
    // user_version is 0 in a file this program has never set up.
    m_nSchema = v.value(0).toInt();
    v = QSqlQuery();
    if (!LayoutIsOurs()) return false;
    // A read-only open stops here. It changes neither the journal mode nor the layout; Run and the
    // other readers adapt to an older layout through m_nSchema.
    if (!bWrite) return true;
    // The write-ahead log keeps the file whole whenever the program dies; FULL
    // syncs the log at every commit, so a commit survives a power loss as well.
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    // Setting journal_mode returns the mode actually in force. SQLite can keep another mode, so
    // the answer is checked rather than assumed.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next()) {
        m_strLastError = q.lastError().text();
        return false;
    }
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        m_strLastError = QStringLiteral("no write-ahead log: %1").arg(q.value(0).toString());
        return false;
    }
    q = QSqlQuery();
    if (!Exec(QStringLiteral("PRAGMA synchronous=FULL"))) return false;
    // A journal already at the current layout needs no transaction.
    if (m_nSchema == kSchemaVersion) return true;
    // A new journal, or one of an older layout brought up to date: all or nothing.
    const bool ok = Transaction([this] {
        if (m_nSchema == 0 && !ExecAll(kSchema2, std::size(kSchema2))) return false;
        if (m_nSchema == 1 && !ExecAll(kMigrateFrom1, std::size(kMigrateFrom1))) return false;
        // MigrateToChain runs after the new columns and chain_head exist, while m_nSchema still
        // holds the old layout, which its mark record names.
        if (m_nSchema < 3 && !(ExecAll(kMigrateFrom2, std::size(kMigrateFrom2)) && MigrateToChain()))
            return false;
        return ExecAll(kMigrateFrom3, std::size(kMigrateFrom3)) &&
               Exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    });
    if (ok) m_nSchema = kSchemaVersion;
    return ok;
}

// Stops at the first failing statement, leaving its error in m_strLastError; the caller's
// transaction undoes the statements before it.
bool CJournal::ExecAll(const char* const* ppSql, size_t nCount) {
    for (size_t i = 0; i < nCount; ++i)
        if (!Exec(QString::fromLatin1(ppSql[i]))) return false;
    return true;
}

// Runs inside Prepare's transaction. Example: events with ids 1, 2 and 5 are hashed in that order,
// each from the previous hash, starting at ChainStart(). The head becomes 5, so the migrate mark
// gets id 6 and the run snapshots get 7 onward.
bool CJournal::MigrateToChain() {
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    // The records made before the chain, chained now in their order: from here
    // on a change to them is found, though nothing tells what happened to them
    // before. Each keeps the mark that says so.
    std::vector<JOURNAL_RECORD> old;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM events ORDER BY id").arg(QLatin1String(kRecordColumns)))) {
            m_strLastError = q.lastError().text();
            return false;
        }
        while (q.next())
            old.push_back(ReadRecord(q));
    }
    // Setting m_bHeadLoaded here keeps AddRecord from reading chain_head, which this migration has
    // only just filled.
    m_head = {0, ChainStart()};
    m_bHeadLoaded = true;
    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE events SET hash = ? WHERE id = ?"));
    for (JOURNAL_RECORD& r : old) {
        // Hashes are written in place and each record keeps its id, so the chain follows the
        // existing id order.
        r.m_hash = ChainHash(m_head.m_hash, r);
        u.addBindValue(r.m_hash);
        u.addBindValue(r.m_nId);
        if (!Exec(u)) return false;
        m_head = {r.m_nId, r.m_hash};
        m_bHeadMoved = true;
    }
    u = QSqlQuery();
    std::vector<qint64> runs;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT id FROM runs ORDER BY id"))) {
            m_strLastError = q.lastError().text();
            return false;
        }
        while (q.next())
            runs.push_back(q.value(0).toLongLong());
    }
    if (old.empty() && runs.empty()) return true; // a new journal: nothing came before the chain
    const qint64 msNow = QDateTime::currentMSecsSinceEpoch();
    // The mark belongs to run 0, not to any run. Its data counts the records that were chained
    // after the fact.
    JOURNAL_RECORD mark = NewRecord(0, msNow, QStringLiteral("migrate"));
    mark.m_text = QStringLiteral("layout %1").arg(m_nSchema);
    mark.m_data = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"before_chain", qint64(old.size())}}).toJson(QJsonDocument::Compact));
    if (!AddRecord(mark)) return false;
    // What each run holds now, as the records after it will be replayed onto.
    for (qint64 nRun : runs) {
        QSqlQuery q(db);
        // RunColumnList and kRunColumns give the runs columns in one order, so column i of this
        // query is stored under name i.
        q.prepare(QStringLiteral("SELECT %1 FROM runs WHERE id = ?").arg(RunColumnList()));
        q.addBindValue(nRun);
        if (!q.exec() || !q.next()) {
            m_strLastError = q.lastError().text();
            return false;
        }
        QJsonObject row;
        for (int i = 0; i < kRunColumnCount; ++i)
            row.insert(QLatin1String(kRunColumns[i]), JsonOfColumn(q.value(i)));
        q = QSqlQuery(db);
        q.prepare(QStringLiteral("SELECT tests, property, source, equipment FROM run_data WHERE run = ?"));
        q.addBindValue(nRun);
        QJsonObject hashes;
        if (!Exec(q)) return false;
        // A run without a run_data row gets an empty hashes object. The blobs themselves are not
        // copied, only their SHA-256 in hex.
        if (q.next())
            for (int i = 0; i < 4; ++i)
                hashes.insert(QLatin1String(kRunDataNames[i]), Sha256Hex(q.value(i).toByteArray()));
        q = QSqlQuery(db);
        q.prepare(
            QStringLiteral("SELECT entry, step, judgment, comment, started, ended FROM steps WHERE run = ?"
                           " ORDER BY entry, step"));
        q.addBindValue(nRun);
        if (!Exec(q)) return false;
        QJsonArray steps;
        // Each step is stored as the array [entry, step, judgment, comment, started, ended], with
        // both times passed through JsonOfColumn.
        while (q.next())
            steps.append(QJsonArray{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                                    q.value(3).toString(), JsonOfColumn(q.value(4)),
                                    JsonOfColumn(q.value(5))});
        q = QSqlQuery();
        JOURNAL_RECORD snapshot = NewRecord(nRun, msNow, QStringLiteral("snapshot"));
        snapshot.m_data =
            QString::fromUtf8(QJsonDocument(QJsonObject{{"row", row}, {"data", hashes}, {"steps", steps}})
                                  .toJson(QJsonDocument::Compact));
        if (!AddRecord(snapshot)) return false;
    }
    return true;
}

// Must run inside a transaction: the head it reads and moves is saved only by StoreHead at commit.
// The id is the head's id plus one, not a value SQLite picks. Example: head 41 gives id 42, hashed
// from record 41's hash, and the head becomes 42.
bool CJournal::AddRecord(JOURNAL_RECORD& r) {
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    // The head is read at most once per transaction; Transaction clears m_bHeadLoaded after each
    // BEGIN.
    if (!m_bHeadLoaded) {
        QSqlQuery h(db);
        if (!h.exec(QStringLiteral("SELECT last, hash FROM chain_head WHERE id = 1")) || !h.next()) {
            m_strLastError = h.lastError().isValid() ? h.lastError().text() : QStringLiteral("no chain head");
            return false;
        }
        m_head = {h.value(0).toLongLong(), h.value(1).toByteArray()};
        m_bHeadLoaded = true;
    }
    r.m_nId = m_head.m_nRecord + 1;
    r.m_hash = ChainHash(m_head.m_hash, r);
    QSqlQuery q(db);
    // The fourteen values below follow the order of kRecordColumns. The hash is computed before
    // the insert and stored with the row.
    q.prepare(QStringLiteral("INSERT INTO events(%1) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QLatin1String(kRecordColumns)));
    for (const QVariant& v :
         {QVariant(qlonglong(r.m_nId)), QVariant(qlonglong(r.m_nRun)), QVariant(qlonglong(r.m_msAt)),
          QVariant(r.m_strKind), r.m_entry, r.m_step, r.m_judgment, r.m_text, r.m_who, r.m_wasJudgment,
          r.m_wasText, r.m_data, QVariant(qlonglong(r.m_bBeforeChain ? 1 : 0)), QVariant(r.m_hash)})
        q.addBindValue(v);
    if (!Exec(q)) return false;
    m_head = {r.m_nId, r.m_hash};
    m_bHeadMoved = true;
    return true;
}

// Decides whether the file's tables belong to a journal this program can read, and sets
// m_bForeign, which OpenAt uses to move the file aside. A layout newer than kSchemaVersion fails
// without m_bForeign, so such a file is refused but never moved aside.
bool CJournal::LayoutIsOurs() {
    // Every table and column this program reads, by the layout's version.
    static const char* const kRuns[] = {"id",           "started", "ended",      "outcome", "tab",
                                        "file",         "model",   "steps_run",  "passed",  "failed",
                                        "report_start", "process", "instrument", "version"};
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        m_strLastError = q.lastError().text();
        return false;
    }
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    q = QSqlQuery();
    m_bForeign = false;
    // No tables and no version means an empty file, which Prepare will lay out.
    if (m_nSchema == 0 && tables.isEmpty()) return true; // a new journal
    const QString foreign =
        QStringLiteral("the file holds tables of another program (layout %1)").arg(m_nSchema);
    if (m_nSchema < 1 || m_nSchema > kSchemaVersion) {
        m_bForeign = m_nSchema < 1;
        m_strLastError =
            m_nSchema > kSchemaVersion
                ? QStringLiteral("the journal was made by a newer version (layout %1)").arg(m_nSchema)
                : foreign;
        return false;
    }
    // The required tables grow with the layout: run_data from layout 2, chain_head from layout 3.
    QStringList needed = {QStringLiteral("runs"), QStringLiteral("steps"), QStringLiteral("events")};
    if (m_nSchema >= 2) needed << QStringLiteral("run_data");
    if (m_nSchema >= 3) needed << QStringLiteral("chain_head");
    for (const QString& t : needed) {
        if (!tables.contains(t)) {
            m_bForeign = true;
            m_strLastError = foreign;
            return false;
        }
    }
    QSqlQuery c(db);
    if (!c.exec(QStringLiteral("PRAGMA table_info(runs)"))) {
        m_strLastError = c.lastError().text();
        return false;
    }
    QStringList columns;
    while (c.next())
        columns << c.value(1).toString();
    for (const char* name : kRuns) {
        if (!columns.contains(QLatin1String(name))) {
            m_bForeign = true;
            m_strLastError = foreign;
            return false;
        }
    }
    return true;
}

// A journal that was never opened has no path and stays closed. Otherwise the same folder is
// reopened for writing, which can warn or move a broken file just as OpenAt does.
bool CJournal::EnsureOpen() {
    if (m_bOpen) return true;
    // A journal that could not be opened (locked, say), or was closed, is tried again.
    if (m_strPath.isEmpty()) return false;
    return OpenAt(QFileInfo(m_strPath).absolutePath(), true);
}

// Const readers report failure through these members, so an empty result can be told apart from a
// failed read.
void CJournal::ReadError(const QSqlQuery& q) const {
    m_bReadFailed = true;
    m_strLastError = q.lastError().text();
}

// Runs fnBody between BEGIN IMMEDIATE and COMMIT, storing the moved head just before the commit.
// On any failure it rolls back and keeps the first error. When m_fnWriteFault is set and returns
// true, nothing is sent and the write fails as if the file were locked.
bool CJournal::Transaction(const std::function<bool()>& fnBody) {
    if (m_fnWriteFault && m_fnWriteFault()) {
        m_strLastError = QStringLiteral("database is locked");
        return false;
    }
    if (!Exec(QStringLiteral("BEGIN IMMEDIATE"))) return false;
    // The head is read under the write lock, so two programs writing one
    // journal chain their records one after the other.
    m_bHeadLoaded = m_bHeadMoved = false;
    // StoreHead runs before COMMIT, so the head row and the records it names are committed
    // together.
    if (fnBody() && StoreHead() && Exec(QStringLiteral("COMMIT"))) return true;
    // ROLLBACK's own Exec would overwrite m_strLastError, so the body's error is saved and then
    // restored.
    const QString error = m_strLastError;
    Exec(QStringLiteral("ROLLBACK"));
    // The cached head may name records that were just rolled back; clearing the flags makes the
    // next transaction read it again.
    m_bHeadLoaded = m_bHeadMoved = false;
    m_strLastError = error;
    return false;
}

// There is nothing to save when no record was added. Exactly one row must change, so a journal
// without the head row fails the transaction.
bool CJournal::StoreHead() {
    if (!m_bHeadMoved) return true;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("UPDATE chain_head SET last = ?, hash = ? WHERE id = 1"));
    q.addBindValue(m_head.m_nRecord);
    q.addBindValue(m_head.m_hash);
    if (q.exec() && q.numRowsAffected() == 1) return true;
    m_strLastError = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("no chain head");
    return false;
}

// Always returns false. The warning carries the path and the last SQLite error; after the first
// warning, later failures only update m_strLastError.
bool CJournal::WriteFailed() {
    return Fail(QCoreApplication::translate("Journal", kCannotWrite)
                    .arg(QDir::toNativeSeparators(m_strPath) + "\n" + m_strLastError),
                m_strLastError);
}

// Builds one chained record, passing the optional columns through IntegerOrNull and TextOrNull. In
// this file it is called only from inside transactions.
bool CJournal::AddEvent(qint64 nRun, qint64 msAt, const QString& strKind, int32_t nEntry, int32_t nStep,
                        int32_t nJudge, const QString& strText) {
    JOURNAL_RECORD r = NewRecord(nRun, msAt, strKind);
    r.m_entry = IntegerOrNull(nEntry);
    r.m_step = IntegerOrNull(nStep);
    r.m_judgment = IntegerOrNull(nJudge);
    r.m_text = TextOrNull(strText);
    return AddRecord(r);
}

// Upserts each step's judgment and comment without touching started or ended. Steps loaded this
// way count for neither passed nor failed until the run starts them. No records are added;
// BeginRun's start record covers these steps.
bool CJournal::StoreSteps(qint64 nRun, const std::vector<JOURNAL_STEP>& steps) {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("INSERT INTO steps(run, entry, step, judgment, comment) VALUES(?, ?, ?, ?, ?) "
                             "ON CONFLICT(run, entry, step) DO UPDATE SET"
                             " judgment = excluded.judgment, comment = excluded.comment"));
    for (const JOURNAL_STEP& s : steps) {
        q.addBindValue(nRun);
        q.addBindValue(s.m_nEntry);
        q.addBindValue(s.m_nStep);
        q.addBindValue(s.m_nJudge);
        // The comment column is NOT NULL, so a null string is stored as an empty one.
        q.addBindValue(s.m_strComment.isNull() ? QString(QLatin1String("")) : s.m_strComment);
        if (!Exec(q)) return false;
    }
    return true;
}

// Writes everything a run begins with in one transaction: the runs row, its run_data row, the
// initial steps and the start record. Returns the new run id, or -1 when the journal cannot be
// opened or the write fails.
qint64 CJournal::BeginRun(const JOURNAL_RUN_START& start, const std::vector<JOURNAL_STEP>& steps,
                          qint64 msAt) {
    if (!EnsureOpen()) return -1;
    qint64 nRun = -1;
    const bool ok = Transaction([&] {
        QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
        q.prepare(
            QStringLiteral("INSERT INTO runs(started, tab, file, model, instrument, version, report_start,"
                           " process) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(msAt);
        q.addBindValue(start.m_nTab);
        q.addBindValue(start.m_strFile.isNull() ? QString(QLatin1String("")) : start.m_strFile);
        q.addBindValue(qint64(start.m_ulModel));
        q.addBindValue(start.m_strInstrument.isNull() ? QString(QLatin1String("")) : start.m_strInstrument);
        q.addBindValue(start.m_strVersion.isNull() ? QString(QLatin1String("")) : start.m_strVersion);
        q.addBindValue(start.m_timeReportStart);
        q.addBindValue(start.m_nProcess);
        if (!Exec(q)) return false;
        // runs.id is an INTEGER PRIMARY KEY, so the last insert id is the new run's id.
        nRun = q.lastInsertId().toLongLong();
        QSqlQuery d(QSqlDatabase::database(m_strConnection, false));
        d.prepare(QStringLiteral("INSERT INTO run_data(run, tests, property, source, equipment)"
                                 " VALUES(?, ?, ?, ?, ?)"));
        d.addBindValue(nRun);
        // Null arrays become empty ones, because all four columns are NOT NULL.
        for (const QByteArray* p : {&start.m_tests, &start.m_property, &start.m_source, &start.m_equipment})
            d.addBindValue(p->isNull() ? QByteArray("") : *p);
        if (!Exec(d)) return false;
        if (!StoreSteps(nRun, steps)) return false;
        // The start record holds what the run's rows hold, so a change to them is found.
        JOURNAL_RECORD r = NewRecord(nRun, msAt, QStringLiteral("start"));
        r.m_text = start.m_strFile.isNull() ? QString(QLatin1String("")) : start.m_strFile;
        r.m_who = TextOrNull(start.m_strWho);
        r.m_data = StartData(start, steps);
        return AddRecord(r);
    });
    if (!ok) {
        WriteFailed();
        return -1;
    }
    return nRun;
}

// Example: a step that ended with judgment 1 and comment x is started again. An attempt record
// keeps 1 and x. The row goes back to judgment 0 with the new start time and no end, keeping its
// comment, and the trigger takes 1 off failed if the step had been started. steps_run then grows
// by one, and a step-start record follows.
bool CJournal::StepStarted(qint64 nRun, int32_t nEntry, int32_t nStep, qint64 msAt) {
    // A negative run id is what BeginRun returns on failure; such calls write nothing and warn
    // nothing.
    if (nRun < 0 || !EnsureOpen()) return false;
    const bool ok = Transaction([&] {
        // A step run again keeps what its earlier attempt ended with, as an event.
        QSqlQuery e(QSqlDatabase::database(m_strConnection, false));
        e.prepare(
            QStringLiteral("SELECT judgment, comment FROM steps WHERE run = ? AND entry = ? AND step = ?"
                           " AND (ended IS NOT NULL OR judgment <> 0)"));
        e.addBindValue(nRun);
        e.addBindValue(nEntry);
        e.addBindValue(nStep);
        if (!Exec(e)) return false;
        if (e.next() && !AddEvent(nRun, msAt, QStringLiteral("attempt"), nEntry, nStep, e.value(0).toInt(),
                                  e.value(1).toString()))
            return false;
        e = QSqlQuery();
        QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
        q.prepare(QStringLiteral("INSERT INTO steps(run, entry, step, judgment, comment, started)"
                                 " VALUES(?, ?, ?, 0, '', ?) ON CONFLICT(run, entry, step) DO UPDATE SET"
                                 " judgment = 0, started = excluded.started, ended = NULL"));
        q.addBindValue(nRun);
        q.addBindValue(nEntry);
        q.addBindValue(nStep);
        q.addBindValue(msAt);
        if (!Exec(q)) return false;
        QSqlQuery u(QSqlDatabase::database(m_strConnection, false));
        u.prepare(QStringLiteral("UPDATE runs SET steps_run = steps_run + 1 WHERE id = ?"));
        u.addBindValue(nRun);
        if (!Exec(u)) return false;
        return AddEvent(nRun, msAt, QStringLiteral("step-start"), nEntry, nStep, 0, {});
    });
    if (!ok) return WriteFailed();
    return true;
}

// Sets the judgment and end time, keeping the start time and the comment. A step ended without a
// recorded start is inserted with started NULL, so the triggers do not count it.
bool CJournal::StepEnded(qint64 nRun, int32_t nEntry, int32_t nStep, int32_t nJudge, qint64 msAt) {
    if (nRun < 0 || !EnsureOpen()) return false;
    const bool ok = Transaction([&] {
        QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
        q.prepare(QStringLiteral("INSERT INTO steps(run, entry, step, judgment, comment, ended)"
                                 " VALUES(?, ?, ?, ?, '', ?) ON CONFLICT(run, entry, step) DO UPDATE SET"
                                 " judgment = excluded.judgment, ended = excluded.ended"));
        q.addBindValue(nRun);
        q.addBindValue(nEntry);
        q.addBindValue(nStep);
        q.addBindValue(nJudge);
        q.addBindValue(msAt);
        if (!Exec(q)) return false;
        return AddEvent(nRun, msAt, QStringLiteral("step-end"), nEntry, nStep, nJudge, {});
    });
    if (!ok) return WriteFailed();
    return true;
}

// Writes the operator's changes to judgments and comments, adding one record of kind strKind per
// changed step. Example: a stored step with judgment 1 and an empty comment, set to judgment 2 and
// comment ok, gets its row rewritten and a record with judgment 2, text ok, was_judgment 1 and an
// empty was_text, which Amendments later lists.
bool CJournal::SetSteps(qint64 nRun, const std::vector<JOURNAL_STEP>& steps, const QString& strKind,
                        const QString& strWho, qint64 msAt) {
    if (nRun < 0 || !EnsureOpen()) return false;
    const bool ok = Transaction([&] {
        QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
        QSqlQuery get(db);
        get.prepare(
            QStringLiteral("SELECT judgment, comment FROM steps WHERE run = ? AND entry = ? AND step = ?"));
        QSqlQuery put(db);
        put.prepare(
            QStringLiteral("INSERT INTO steps(run, entry, step, judgment, comment) VALUES(?, ?, ?, ?, ?) "
                           "ON CONFLICT(run, entry, step) DO UPDATE SET"
                           " judgment = excluded.judgment, comment = excluded.comment"));
        for (const JOURNAL_STEP& s : steps) {
            const QString comment = s.m_strComment.isNull() ? QString(QLatin1String("")) : s.m_strComment;
            get.addBindValue(nRun);
            get.addBindValue(s.m_nEntry);
            get.addBindValue(s.m_nStep);
            if (!Exec(get)) return false;
            const bool bHad = get.next();
            const qint64 nWas = bHad ? get.value(0).toLongLong() : 0;
            const QString strWas = bHad ? get.value(1).toString() : QString();
            // finish releases the read, so the same prepared query can be bound and run again for
            // the next step.
            get.finish();
            // Only what changes is written; a step never recorded that stays
            // as an untouched step is needs no row.
            if (bHad ? (nWas == s.m_nJudge && strWas == comment) : (s.m_nJudge == 0 && comment.isEmpty()))
                continue;
            put.addBindValue(nRun);
            put.addBindValue(s.m_nEntry);
            put.addBindValue(s.m_nStep);
            put.addBindValue(s.m_nJudge);
            put.addBindValue(comment);
            if (!Exec(put)) return false;
            JOURNAL_RECORD r = NewRecord(nRun, msAt, strKind);
            r.m_entry = qlonglong(s.m_nEntry);
            r.m_step = qlonglong(s.m_nStep);
            r.m_judgment = qlonglong(s.m_nJudge);
            r.m_text = comment;
            r.m_who = TextOrNull(strWho);
            // A value recorded before is kept beside the new one: an amendment.
            if (bHad) {
                r.m_wasJudgment = qlonglong(nWas);
                r.m_wasText = strWas.isNull() ? QString(QLatin1String("")) : strWas;
            }
            if (!AddRecord(r)) return false;
        }
        return true;
    });
    if (!ok) return WriteFailed();
    return true;
}

// Adds a free-form record of kind strKind to a run, chained like the others; nothing else in the
// journal changes.
bool CJournal::Note(qint64 nRun, const QString& strKind, const QString& strDetail, qint64 msAt,
                    const QString& strWho) {
    if (nRun < 0 || !EnsureOpen()) return false;
    const bool ok = Transaction([&] {
        JOURNAL_RECORD r = NewRecord(nRun, msAt, strKind);
        r.m_text = TextOrNull(strDetail);
        r.m_who = TextOrNull(strWho);
        return AddRecord(r);
    });
    if (!ok) return WriteFailed();
    return true;
}

// All the events of one call go in one transaction, so either every one is chained or none is.
// Each is written with judgment -1.
bool CJournal::AddEvents(qint64 nRun, const std::vector<JOURNAL_EVENT>& events) {
    if (nRun < 0 || !EnsureOpen()) return false;
    const bool ok = Transaction([&] {
        for (const JOURNAL_EVENT& e : events)
            if (!AddEvent(nRun, e.msAt, e.strKind, e.nEntry, e.nStep, -1, e.strText)) return false;
        return true;
    });
    if (!ok) return WriteFailed();
    return true;
}

// Clearing ended and outcome makes the run unfinished again, so it appears in UnfinishedRuns and
// under the outcome filter -1.
bool CJournal::ReopenRun(qint64 nRun, qint64 msAt) {
    if (nRun < 0 || !EnsureOpen()) return false;
    const bool ok = Transaction([&] {
        QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
        q.prepare(QStringLiteral("UPDATE runs SET ended = NULL, outcome = NULL WHERE id = ?"));
        q.addBindValue(nRun);
        if (!Exec(q)) return false;
        return AddEvent(nRun, msAt, QStringLiteral("reopen"), -1, -1, -1, QString());
    });
    if (!ok) return WriteFailed();
    return true;
}

// An empty property keeps the stored one. A non-empty one replaces it, and its SHA-256 goes into
// the end record, so the record answers for the stored blob.
bool CJournal::EndRun(qint64 nRun, int32_t nOutcome, const QByteArray& property, qint64 msAt) {
    if (nRun < 0 || !EnsureOpen()) return false;
    const bool ok = Transaction([&] {
        QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
        q.prepare(QStringLiteral("UPDATE runs SET ended = ?, outcome = ? WHERE id = ?"));
        q.addBindValue(msAt);
        // The stored text comes from OutcomeName; kOutcomeNames gives the order.
        q.addBindValue(OutcomeName(nOutcome));
        q.addBindValue(nRun);
        if (!Exec(q)) return false;
        JOURNAL_RECORD r = NewRecord(nRun, msAt, QStringLiteral("end"));
        r.m_text = OutcomeName(nOutcome);
        if (!property.isEmpty()) {
            QSqlQuery d(QSqlDatabase::database(m_strConnection, false));
            d.prepare(QStringLiteral("UPDATE run_data SET property = ? WHERE run = ?"));
            d.addBindValue(property);
            d.addBindValue(nRun);
            if (!Exec(d)) return false;
            r.m_data = QString::fromUtf8(
                QJsonDocument(QJsonObject{{"property", Sha256Hex(property)}}).toJson(QJsonDocument::Compact));
        }
        return AddRecord(r);
    });
    if (!ok) return WriteFailed();
    return true;
}

// ---------------------------------------------------------------- reading

namespace {

// ReadListColumns reads these by position 0 to 9, and Run appends its own columns from position
// 10, so this order must stay as it is.
const char kListColumns[] = "id, started, ended, outcome, tab, file, model, steps_run, passed, failed";

void ReadListColumns(const QSqlQuery& q, JOURNAL_RUN& r) {
    r.m_nId = q.value(0).toLongLong();
    r.m_msStarted = q.value(1).toLongLong();
    r.m_msEnded = OrMinusOne(q.value(2));
    r.m_nOutcome = q.value(3).isNull() ? -1 : OutcomeFromName(q.value(3).toString());
    r.m_nTab = q.value(4).toInt();
    r.m_strFile = q.value(5).toString();
    // The model is stored as a signed 64-bit integer and read back into 32 unsigned bits.
    r.m_ulModel = uint32_t(q.value(6).toLongLong());
    r.m_nStepsRun = q.value(7).toInt();
    r.m_nPassed = q.value(8).toInt();
    r.m_nFailed = q.value(9).toInt();
}

} // namespace

// Collects every run that ForEachRun visits. An empty result may come from a failed read, which
// m_bReadFailed tells.
std::vector<JOURNAL_RUN> CJournal::ListRuns(const JOURNAL_FILTER& f) const {
    std::vector<JOURNAL_RUN> runs;
    ForEachRun(f, [&runs](const JOURNAL_RUN& r) {
        runs.push_back(r);
        return true;
    });
    return runs;
}

// Builds the WHERE clause from the filter's set fields. Times are milliseconds since the epoch,
// and a negative time means unset. The file text may match anywhere, with case folded by SQLite's
// lower. Outcome -1 asks for unfinished runs, 0 and up for that outcome, and any other value for
// all runs. Newest runs come first. If fn returns false the walk stops early and still succeeds.
bool CJournal::ForEachRun(const JOURNAL_FILTER& f, const std::function<bool(const JOURNAL_RUN&)>& fn) const {
    m_bReadFailed = false;
    if (!m_bOpen) return false;
    QStringList where;
    if (f.m_msFrom >= 0) where << QStringLiteral("started >= :from");
    if (f.m_msUntil >= 0) where << QStringLiteral("started < :until");
    if (!f.m_strFileText.isEmpty()) where << QStringLiteral("instr(lower(file), lower(:text)) > 0");
    if (f.m_nOutcome == -1) where << QStringLiteral("ended IS NULL");
    if (f.m_nOutcome >= 0) where << QStringLiteral("outcome = :outcome");
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM runs%2 ORDER BY id DESC")
                  .arg(QLatin1String(kListColumns),
                       where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(" AND ")));
    if (f.m_msFrom >= 0) q.bindValue(QStringLiteral(":from"), f.m_msFrom);
    if (f.m_msUntil >= 0) q.bindValue(QStringLiteral(":until"), f.m_msUntil);
    if (!f.m_strFileText.isEmpty()) q.bindValue(QStringLiteral(":text"), f.m_strFileText);
    if (f.m_nOutcome >= 0) q.bindValue(QStringLiteral(":outcome"), OutcomeName(f.m_nOutcome));
    if (!q.exec()) {
        ReadError(q);
        return false;
    }
    while (q.next()) {
        JOURNAL_RUN r;
        ReadListColumns(q, r);
        if (!fn(r)) break;
    }
    // A query can fail while stepping after exec succeeded, so the error is checked once the loop
    // ends.
    if (q.lastError().isValid()) {
        ReadError(q);
        return false;
    }
    return true;
}

// Reads one run with its stored copies. From layout 2 on, the query joins run_data, so a run
// without a run_data row is not found. The equipment column exists from layout 3; older layouts
// read it as empty.
std::optional<JOURNAL_RUN> CJournal::Run(qint64 nRun) const {
    m_bReadFailed = false;
    if (!m_bOpen) return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    // A journal of the first layout, only read, keeps the copies in the runs table.
    q.prepare(QStringLiteral("SELECT %1, source, tests, instrument, version, property, report_start, %2"
                             " FROM %3 WHERE id = ?")
                  .arg(QLatin1String(kListColumns),
                       m_nSchema >= 3 ? QLatin1String("equipment") : QLatin1String("''"),
                       m_nSchema >= 2 ? QLatin1String("runs JOIN run_data ON run_data.run = runs.id")
                                      : QLatin1String("runs")));
    q.addBindValue(nRun);
    if (!q.exec()) {
        ReadError(q);
        return std::nullopt;
    }
    if (!q.next()) {
        if (q.lastError().isValid()) ReadError(q);
        return std::nullopt;
    }
    JOURNAL_RUN r;
    ReadListColumns(q, r);
    // Columns 10 to 16 follow the order of the SELECT above, after the ten list columns.
    r.m_source = q.value(10).toByteArray();
    r.m_tests = q.value(11).toByteArray();
    r.m_strInstrument = q.value(12).toString();
    r.m_strVersion = q.value(13).toString();
    r.m_property = q.value(14).toByteArray();
    r.m_timeReportStart = q.value(15).toLongLong();
    r.m_equipment = q.value(16).toByteArray();
    return r;
}

// Returns steps in entry order, then step order; times that are not set read as -1.
std::vector<JOURNAL_STEP> CJournal::Steps(qint64 nRun) const {
    std::vector<JOURNAL_STEP> steps;
    m_bReadFailed = false;
    if (!m_bOpen) return steps;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT entry, step, judgment, comment, started, ended FROM steps"
                             " WHERE run = ? ORDER BY entry, step"));
    q.addBindValue(nRun);
    if (!q.exec()) {
        ReadError(q);
        return steps;
    }
    while (q.next()) {
        JOURNAL_STEP s;
        s.m_nEntry = q.value(0).toInt();
        s.m_nStep = q.value(1).toInt();
        s.m_nJudge = q.value(2).toInt();
        s.m_strComment = q.value(3).toString();
        s.m_msStarted = OrMinusOne(q.value(4));
        s.m_msEnded = OrMinusOne(q.value(5));
        steps.push_back(std::move(s));
    }
    return steps;
}

// Lists runs without an end, oldest first; the runs_unfinished index serves this query.
std::vector<qint64> CJournal::UnfinishedRuns() const {
    std::vector<qint64> ids;
    if (!m_bOpen) return ids;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    if (!q.exec(QStringLiteral("SELECT id FROM runs WHERE ended IS NULL ORDER BY id"))) return ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    return ids;
}

namespace {

// Whether a process still makes its runs: it exists (signal 0 only asks), and
// is neither a zombie nor writing its core (a crash seconds ago).
bool ProcessAlive(qint64 pid) {
    // A run recorded by this very process counts as not alive here, and so does one with no
    // process recorded (0).
    if (pid <= 0 || pid == QCoreApplication::applicationPid()) return false;
    // kill with signal 0 sends nothing. EPERM means the process exists but may not be signalled by
    // this one.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return true; // no /proc: existing is all we know
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A process that has exited but has not been reaped shows zombie in its State line.
        if (line.startsWith("State:") && line.contains("zombie")) return false;
        // CoreDumping reads 1 while the kernel writes the core of a crashed process.
        if (line.startsWith("CoreDumping:") && line.trimmed().endsWith('1')) return false;
    }
    return true;
}

} // namespace

// Lists unfinished runs whose recorded process is gone, a zombie, or dumping core; no live process
// is left to end these runs.
std::vector<qint64> CJournal::AbandonedRuns() const {
    std::vector<qint64> ids;
    if (!m_bOpen) return ids;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    if (!q.exec(QStringLiteral("SELECT id, process FROM runs WHERE ended IS NULL ORDER BY id"))) return ids;
    while (q.next())
        if (!ProcessAlive(q.value(1).toLongLong())) ids.push_back(q.value(0).toLongLong());
    return ids;
}

// Layouts before 3 have no chain columns. An open journal then reports success without calling fn,
// and a closed one reports failure.
bool CJournal::ForEachRecord(qint64 nRun, const std::function<bool(const JOURNAL_RECORD&)>& fn) const {
    m_bReadFailed = false;
    if (!m_bOpen || m_nSchema < 3) return m_bOpen;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT %1 FROM events WHERE run = ? ORDER BY id").arg(QLatin1String(kRecordColumns)));
    q.addBindValue(nRun);
    if (!q.exec()) {
        ReadError(q);
        return false;
    }
    while (q.next())
        if (!fn(ReadRecord(q))) return true;
    if (q.lastError().isValid()) {
        ReadError(q);
        return false;
    }
    return true;
}

// Only records that kept a former judgment and name a step count as amendments; in this file,
// SetSteps writes those when a stored step changes.
std::vector<JOURNAL_AMENDMENT> CJournal::Amendments(qint64 nRun) const {
    std::vector<JOURNAL_AMENDMENT> out;
    ForEachRecord(nRun, [&out](const JOURNAL_RECORD& r) {
        if (r.m_wasJudgment.isNull() || r.m_step.isNull()) return true;
        JOURNAL_AMENDMENT a;
        a.m_nRecord = r.m_nId;
        a.m_msAt = r.m_msAt;
        a.m_strWho = r.m_who.toString();
        a.m_strKind = r.m_strKind;
        a.m_nEntry = int32_t(r.m_entry.toLongLong());
        a.m_nStep = int32_t(r.m_step.toLongLong());
        a.m_nJudgeBefore = int32_t(r.m_wasJudgment.toLongLong());
        a.m_nJudgeAfter = int32_t(r.m_judgment.toLongLong());
        a.m_strCommentBefore = r.m_wasText.toString();
        a.m_strCommentAfter = r.m_text.toString();
        out.push_back(std::move(a));
        return true;
    });
    return out;
}

// Returns the run's latest hashed record. The head is empty when there is none, when the layout is
// before 3, or when the journal is closed.
JOURNAL_HEAD CJournal::RunHead(qint64 nRun) const {
    if (!m_bOpen || m_nSchema < 3) return {};
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("SELECT id, hash FROM events WHERE run = ? AND hash IS NOT NULL"
                             " ORDER BY id DESC LIMIT 1"));
    q.addBindValue(nRun);
    if (!q.exec() || !q.next()) return {};
    return {q.value(0).toLongLong(), q.value(1).toByteArray()};
}

// Takes the hash as hex, with surrounding spaces allowed. Input that does not decode to 32 bytes,
// or matches no record, gives 0. No record takes id 0, since AddRecord numbers from the head plus
// one.
qint64 CJournal::FindHead(const QString& strHex) const {
    const QByteArray hash = QByteArray::fromHex(strHex.trimmed().toLatin1());
    if (!m_bOpen || m_nSchema < 3 || hash.size() != 32) return 0;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("SELECT id FROM events WHERE hash = ?"));
    q.addBindValue(hash);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

// Returns the time of the run's last record. A run with no records falls back to its start time,
// and an unknown run gives -1.
qint64 CJournal::LastEventAt(qint64 nRun) const {
    if (!m_bOpen) return -1;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("SELECT max(at) FROM events WHERE run = ?"));
    q.addBindValue(nRun);
    if (q.exec() && q.next() && !q.value(0).isNull()) return q.value(0).toLongLong();
    const std::optional<JOURNAL_RUN> r = Run(nRun);
    return r ? r->m_msStarted : -1;
}

} // namespace torvex
