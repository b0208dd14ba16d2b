#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QSqlQuery;

namespace torvex {

// How a journalled run ended. Unfinished runs have no outcome yet.
enum JournalOutcome : int32_t {
    OUTCOME_COMPLETED = 0, // every step ran to its end
    OUTCOME_STOPPED = 1,   // the operator stopped it
    OUTCOME_ERROR = 2,     // an instrument error ended it
    OUTCOME_LOST = 3,      // the instrument stopped answering
    OUTCOME_ENDED = 4,     // the program ended while it was open (or died and was found later)
};

// "completed", "stopped", "error", "lost", "ended"; the words the journal
// stores and the command line prints.
QString OutcomeName(int32_t nOutcome);
// The outcome of a stored word; -1 for any other word.
int32_t OutcomeFromName(const QString& strName);

// What is known of a run when its first step starts.
struct JOURNAL_RUN_START {
    int32_t m_nTab = 1;           // 0 STANDARD, 1 MANUAL, 2 SEQUENCE
    QString m_strFile;            // the data or sequence file (empty when none)
    QByteArray m_source;          // the condition or sequence as its file would hold it
    QByteArray m_tests;           // name and level of every test, see DescribeRun
    uint32_t m_ulModel = 0;       // instrument model type
    QString m_strInstrument;      // how the instrument was reached
    QString m_strVersion;         // the program's version
    QByteArray m_property;        // test information, see PropertyToJson
    QByteArray m_equipment;       // who ran it with what, see EquipmentToJson
    QString m_strWho;             // the operator
    qint64 m_timeReportStart = 0; // the start time its report shows, seconds since 1970
    qint64 m_nProcess = 0;        // the process making the run
};

// One step's state in a run: its judgment and comment, and when it last ran.
// Entries and steps count from 0; outside a sequence the entry is 0.
struct JOURNAL_STEP {
    int32_t m_nEntry = 0;
    int32_t m_nStep = 0;
    int32_t m_nJudge = 0;
    QString m_strComment;
    qint64 m_msStarted = -1; // milliseconds since 1970, -1 when it never ran
    qint64 m_msEnded = -1;
};

// One event of a run as the caller makes it (entry and step −1 where none).
struct JOURNAL_EVENT {
    qint64 msAt = 0;
    QString strKind;
    int32_t nEntry = -1;
    int32_t nStep = -1;
    QString strText;
};

// A run as the journal holds it.
struct JOURNAL_RUN {
    qint64 m_nId = -1;
    qint64 m_msStarted = 0;
    qint64 m_msEnded = -1; // -1 while unfinished
    int32_t m_nOutcome = -1;
    int32_t m_nTab = 1;
    QString m_strFile;
    uint32_t m_ulModel = 0;
    int32_t m_nStepsRun = 0;
    int32_t m_nPassed = 0;
    int32_t m_nFailed = 0;
    // Only filled by Run(), not by ListRuns():
    QByteArray m_source;
    QByteArray m_tests;
    QString m_strInstrument;
    QString m_strVersion;
    QByteArray m_property;
    QByteArray m_equipment; // empty for runs made before it was recorded
    qint64 m_timeReportStart = 0;

    bool IsFinished() const { return m_msEnded >= 0; }
};

// One record of the journal: an event of a run as it was written, chained to
// the record before it by its SHA-256 (see JournalChain.h). Null fields are
// null variants.
struct JOURNAL_RECORD {
    qint64 m_nId = 0;
    qint64 m_nRun = 0; // 0 for a record of the journal itself
    qint64 m_msAt = 0;
    QString m_strKind;
    QVariant m_entry, m_step, m_judgment; // integers
    QVariant m_text, m_who;               // texts
    QVariant m_wasJudgment, m_wasText;    // what an amended step held before
    QVariant m_data;                      // JSON text of a start, an end or a snapshot
    bool m_bBeforeChain = false;          // made before the journal was chained, chained when it was migrated
    QByteArray m_hash;                    // SHA-256 as stored
};

// A judgment or comment changed after a value had been recorded for its step.
struct JOURNAL_AMENDMENT {
    qint64 m_nRecord = 0;
    qint64 m_msAt = 0;
    QString m_strWho;
    QString m_strKind; // "judgment" (one step), "batch" (all judgments), "comments" (all deleted)
    int32_t m_nEntry = 0;
    int32_t m_nStep = 0;
    int32_t m_nJudgeBefore = 0;
    int32_t m_nJudgeAfter = 0;
    QString m_strCommentBefore;
    QString m_strCommentAfter;
};

// The last record of a run, or of the journal: what a report or an auditor
// compares with.
struct JOURNAL_HEAD {
    qint64 m_nRecord = 0;
    QByteArray m_hash;
    bool IsValid() const { return m_nRecord > 0; }
};

// What verifying the journal found.
struct JOURNAL_VERIFICATION {
    bool m_bIntact = false;
    qint64 m_nRecords = 0;     // records checked
    qint64 m_nBeforeChain = 0; // of them made before the chain (chained at migration)
    qint64 m_nRecord = 0;      // the first record found changed, inserted or removed (0 when a row)
    QString m_strProblem;      // what was found, in English; empty when intact
    JOURNAL_HEAD m_head;       // the journal's last record
};

// What the history lists; empty fields filter nothing.
struct JOURNAL_FILTER {
    qint64 m_msFrom = -1;    // started at or after
    qint64 m_msUntil = -1;   // started before
    QString m_strFileText;   // part of the file path, any case
    int32_t m_nOutcome = -2; // -2 any, -1 unfinished, else that outcome
};

// The run journal: every run, every step start and end, every judgment and
// comment, pauses, errors and how the run ended, in an SQLite database (one
// transaction per event, write-ahead log, synced at every commit), so nothing
// acknowledged on screen is lost when the program dies.
//
// A journal that cannot be opened or written never stops anything: the calls
// return false and problem() is emitted once with a text for the operator; a
// file that is not a database is renamed aside and a new journal started.
class CJournal : public QObject {
    Q_OBJECT
public:
    explicit CJournal(QObject* pParent = nullptr);
    ~CJournal() override;

    // <data folder>/Kelvora/TORVEX_Pilot: the desktop program's own data folder,
    // which the command line shares.
    static QString DefaultFolder();
    static QString FileName() { return QStringLiteral("journal.sqlite"); }
    // Loads the database driver (Qt's SQLite plugin and SQLite itself) without
    // opening anything, so that the first Open() finds it ready.
    static void LoadDriver();

    // Opens (creating when missing) the journal in a folder. False, with
    // problem() emitted, when it cannot be used.
    bool Open(const QString& strFolder = DefaultFolder());
    // Only reads: never creates, never moves a file aside (history, reports).
    bool OpenForReading(const QString& strFolder = DefaultFolder());
    bool IsOpen() const { return m_bOpen; }
    QString Path() const { return m_strPath; }
    // The last failure, for the command line.
    QString LastError() const { return m_strLastError; }
    // Where a broken file was moved to by Open(), or empty.
    QString KeptAside() const { return m_strKeptAside; }
    // The last read failed on the journal itself (a damaged page, say), not
    // for want of what it looked for.
    bool ReadFailed() const { return m_bReadFailed; }
    // A failure is told again (the journal has worked since the last one).
    void ResetWarning() { m_bWarned = false; }
    // For the deterministic simulation of a run: asked before every write;
    // true makes the write fail as a locked or full journal does.
    void SetWriteFault(std::function<bool()> fnFault) { m_fnWriteFault = std::move(fnFault); }

    // Writing; each call is one transaction. Calls for run id -1 do nothing.
    // The steps given to BeginRun are those with a judgment or comment already.
    qint64 BeginRun(const JOURNAL_RUN_START& start, const std::vector<JOURNAL_STEP>& steps,
                    qint64 msAt = QDateTime::currentMSecsSinceEpoch());
    bool StepStarted(qint64 nRun, int32_t nEntry, int32_t nStep,
                     qint64 msAt = QDateTime::currentMSecsSinceEpoch());
    bool StepEnded(qint64 nRun, int32_t nEntry, int32_t nStep, int32_t nJudge,
                   qint64 msAt = QDateTime::currentMSecsSinceEpoch());
    // Judgments and comments set by the operator (strKind: "judgment", "batch",
    // "comments"), all given steps in one transaction. Each step that changes
    // gets a record of its own; a step that already had a value recorded keeps
    // it in that record (an amendment), so nothing is overwritten unseen.
    bool SetSteps(qint64 nRun, const std::vector<JOURNAL_STEP>& steps, const QString& strKind,
                  const QString& strWho = QString(), qint64 msAt = QDateTime::currentMSecsSinceEpoch());
    // A note in the run's record: "pause", "resume", "between", "continue", "error",
    // "recovered", "calibration-override".
    bool Note(qint64 nRun, const QString& strKind, const QString& strDetail = QString(),
              qint64 msAt = QDateTime::currentMSecsSinceEpoch(), const QString& strWho = QString());
    // Events of a run (what the EUT monitor saw), all in one transaction.
    bool AddEvents(qint64 nRun, const std::vector<JOURNAL_EVENT>& events);
    // A run that had ended goes on (a run brought back after a crash, started again).
    bool ReopenRun(qint64 nRun, qint64 msAt = QDateTime::currentMSecsSinceEpoch());
    // Test information as it stands at the end (the report of the run uses it).
    bool EndRun(qint64 nRun, int32_t nOutcome, const QByteArray& property = QByteArray(),
                qint64 msAt = QDateTime::currentMSecsSinceEpoch());

    // Reading.
    std::vector<JOURNAL_RUN> ListRuns(const JOURNAL_FILTER& filter = JOURNAL_FILTER()) const;
    // The same runs one at a time as they are read, in flat memory whatever the
    // journal's size; fn returns false to stop. False when the query failed.
    bool ForEachRun(const JOURNAL_FILTER& filter, const std::function<bool(const JOURNAL_RUN&)>& fn) const;
    std::optional<JOURNAL_RUN> Run(qint64 nRun) const;
    // The steps the run touched (judged, commented or run), by entry and step.
    std::vector<JOURNAL_STEP> Steps(qint64 nRun) const;
    // Runs never ended, oldest first.
    std::vector<qint64> UnfinishedRuns() const;
    // Unfinished runs whose process is gone (it died): those a start-up offers
    // to bring back. A run another program is still making is not among them;
    // a process that is dying (a zombie, or writing its core) is gone.
    std::vector<qint64> AbandonedRuns() const;
    // When the run's last event was journalled (its start when none followed);
    // -1 when there is no such run.
    qint64 LastEventAt(qint64 nRun) const;
    // The run's records in order, one at a time; fn returns false to stop.
    bool ForEachRecord(qint64 nRun, const std::function<bool(const JOURNAL_RECORD&)>& fn) const;
    // The amendments of a run's steps, oldest first.
    std::vector<JOURNAL_AMENDMENT> Amendments(qint64 nRun) const;
    // The run's last record; invalid when it has none chained (a journal not
    // yet migrated, only read).
    JOURNAL_HEAD RunHead(qint64 nRun) const;

    // Recomputes the chain of every record and checks the runs, their data and
    // their steps against what the records say; with nRun, that run's rows and
    // the chain from its first record on (from the hash the record before
    // it holds) to the head.
    JOURNAL_VERIFICATION Verify(qint64 nRun = -1) const;
    // The record whose hash this is (hexadecimal, any case); 0 when none.
    qint64 FindHead(const QString& strHex) const;

signals:
    // The journal cannot be kept (emitted once until it works again).
    void problem(const QString& strMessage);

private:
    bool OpenAt(const QString& strFolder, bool bWrite);
    bool Prepare(bool bWrite);
    // The tables hold this program's layout (or none yet); false with the reason.
    bool LayoutIsOurs();
    // Reopens a journal that was open before or failed to open; false when it still cannot be used.
    bool EnsureOpen();
    // A read query failed: remembered for the caller.
    void ReadError(const QSqlQuery& q) const;
    bool Fail(const QString& strMessage, const QString& strDetail);
    bool WriteFailed();
    bool Exec(const QString& strSql);
    // A prepared query; its error kept as the last one.
    bool Exec(QSqlQuery& q);
    bool Transaction(const std::function<bool()>& fnBody);
    bool StoreSteps(qint64 nRun, const std::vector<JOURNAL_STEP>& steps);
    bool AddEvent(qint64 nRun, qint64 msAt, const QString& strKind, int32_t nEntry, int32_t nStep,
                  int32_t nJudge, const QString& strText);
    // Chains a record to the last one and writes it (inside a transaction).
    bool AddRecord(JOURNAL_RECORD& r);
    // Stores the head the transaction's records moved (before its commit).
    bool StoreHead();
    // Brings a journal of layout 2 up to 3: chains the records made before,
    // and records what each run held then.
    bool MigrateToChain();
    bool ExecAll(const char* const* ppSql, size_t nCount);
    void Close();

    QString m_strConnection;
    QString m_strPath;
    mutable QString m_strLastError;
    QString m_strKeptAside;
    bool m_bOpen = false;
    bool m_bWarned = false;
    mutable bool m_bReadFailed = false;
    bool m_bForeign = false; // the open file is another program's database
    std::function<bool()> m_fnWriteFault;
    int m_nSchema = 0; // the layout of the open journal (its user_version)
    // The chain's head while a transaction writes records (loaded at its first
    // record, stored at its commit).
    JOURNAL_HEAD m_head;
    bool m_bHeadLoaded = false;
    bool m_bHeadMoved = false;
};

} // namespace torvex
