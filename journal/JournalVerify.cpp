// Verifying the journal: the chain of its records, its head, and the rows of
// the runs against what the records say.
#include "journal/Journal.h"
#include "journal/JournalChain.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <set>
#include <tuple>

namespace torvex {

namespace {

// Marks the verification broken and keeps the record number (0 when no single record is at fault)
// and the problem text. Returns v itself, so CJournal::Verify can return its result directly.
JOURNAL_VERIFICATION& Found(JOURNAL_VERIFICATION& v, qint64 nRecord, const QString& strProblem) {
    v.m_bIntact = false;
    v.m_nRecord = nRecord;
    v.m_strProblem = strProblem;
    return v;
}

// Entries and steps are kept from 0 and shown from 1: key (0, 2) of run 7 reads "run 7, entry 1,
// step 3".
QString StepName(qint64 nRun, const std::pair<qint64, qint64>& key) {
    return QStringLiteral("run %1, entry %2, step %3").arg(nRun).arg(key.first + 1).arg(key.second + 1);
}

// " WHERE <column> = <run>" when one run is checked.
QString OnlyRun(const char* pszColumn, qint64 nRun) {
    // A negative run leaves the query unfiltered, which checks the whole journal. OnlyRun("run",
    // 5) gives " WHERE run = 5".
    return nRun < 0 ? QString() : QStringLiteral(" WHERE %1 = %2").arg(QLatin1String(pszColumn)).arg(nRun);
}

// One verification of the journal, or of one run in it.
class CVerification {
public:
    // bStartedOnly: a run counts the steps it started only (layout 4 on);
    // before, every judgment its steps held.
    CVerification(const QSqlDatabase& db, qint64 nRun, bool bStartedOnly,
                  std::function<void(const QSqlQuery&)> fnReadError)
        : m_db(db), m_nRun(nRun), m_bStartedOnly(bStartedOnly), m_fnReadError(std::move(fnReadError)) {}

    // The checks run in this order and && stops at the first failure. Each later check depends on
    // state left by the ones before: FindStart sets where the chain is taken up, and CheckRecords
    // fills m_replay and the last id and hash that the head, run, data and step checks compare
    // against. m_bIntact is set only when all six pass; otherwise m_v holds the first problem
    // found.
    JOURNAL_VERIFICATION Run() {
        if (FindStart() && CheckRecords() && CheckHead() && CheckRuns() && CheckRunData() && CheckSteps())
            m_v.m_bIntact = true;
        return m_v;
    }

private:
    bool Fail(qint64 nRecord, const QString& strProblem) {
        Found(m_v, nRecord, strProblem);
        return false;
    }
    // The failed query goes to the callback first. The verification then fails at record 0 with
    // the database's error text, so the problem names no record.
    bool ReadFailed(const QSqlQuery& q) {
        m_fnReadError(q);
        return Fail(0, QStringLiteral("the journal cannot be read: %1").arg(q.lastError().text()));
    }

    // For one run, the record before its first: the chain is taken up there.
    bool FindStart() {
        // For the whole journal the chain starts at ChainStart() with m_nPrevious 0, as the
        // members are initialised.
        if (m_nRun < 0) return true;
        QSqlQuery q(m_db);
        // A run without records: only the head is checked, against the last record.
        q.prepare(QStringLiteral(
            "SELECT coalesce((SELECT max(id) FROM events WHERE id < (SELECT min(id) FROM events"
            " WHERE run = ?)), (SELECT CASE WHEN EXISTS(SELECT 1 FROM events WHERE run = ?)"
            " THEN 0 ELSE max(id) END FROM events), 0)"));
        // The two bind values fill the two "run = ?" placeholders. If run 4's first record is 120,
        // the result is 119. If the run's first record is also the journal's first, max(id) is
        // null and the CASE gives 0. If the run has no records, the CASE gives the last id, so
        // CheckRecords reads nothing and only the head is compared. An empty table gives 0.
        q.addBindValue(m_nRun);
        q.addBindValue(m_nRun);
        if (!q.exec() || !q.next()) return ReadFailed(q);
        m_nPrevious = q.value(0).toLongLong();
        // The stored hash of the record before is the link that the run's first record must chain
        // to. When there is none, m_previous keeps ChainStart().
        if (m_nPrevious > 0) {
            q = QSqlQuery(m_db);
            q.prepare(QStringLiteral("SELECT hash FROM events WHERE id = ?"));
            q.addBindValue(m_nPrevious);
            if (!q.exec()) return ReadFailed(q);
            if (!q.next()) return Fail(m_nPrevious, QStringLiteral("record %1 was removed").arg(m_nPrevious));
            m_previous = q.value(0).toByteArray();
        }
        return true;
    }

    // Every record follows the one before it and matches its hash: all of
    // them, or for one run those from its first on, chained to the hash the
    // record before holds.
    bool CheckRecords() {
        // Records are read once, in id order, so a forward-only query is enough.
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT %1 FROM events WHERE id > ? ORDER BY id")
                      .arg(QLatin1String(kRecordColumns)));
        q.addBindValue(m_nPrevious);
        if (!q.exec()) return ReadFailed(q);
        while (q.next()) {
            // Gaps are tested before hashes, so a missing record is reported as removed rather
            // than as a hash mismatch. With m_nPrevious 10, a next id of 12 gives "record 11 was
            // removed", and 15 gives "records 11 to 14 were removed".
            const JOURNAL_RECORD r = ReadRecord(q);
            // Records made before the chain may have left gaps in the numbers
            // (a transaction given up); from the chain on, every number is used.
            if (r.m_nId != m_nPrevious + 1 && !r.m_bBeforeChain)
                return Fail(m_nPrevious + 1,
                            r.m_nId == m_nPrevious + 2
                                ? QStringLiteral("record %1 was removed: record %2 follows record %3")
                                      .arg(m_nPrevious + 1)
                                      .arg(r.m_nId)
                                      .arg(m_nPrevious)
                                : QStringLiteral("records %1 to %2 were removed: record %3 follows record %4")
                                      .arg(m_nPrevious + 1)
                                      .arg(r.m_nId - 1)
                                      .arg(r.m_nId)
                                      .arg(m_nPrevious));
            // Each hash covers the previous record's hash. A changed field, a changed earlier hash
            // or a row put in between therefore fails at the first record it affects.
            if (!WellFormedRecord(q) || ChainHash(m_previous, r) != r.m_hash)
                return Fail(r.m_nId,
                            QStringLiteral("record %1 does not match its hash: it was changed or put in")
                                .arg(r.m_nId));
            // The replay rebuilds each run's row, data hashes and steps from the records in order.
            // CheckRuns, CheckRunData and CheckSteps compare the tables with it.
            if (!m_replay.Apply(r))
                return Fail(r.m_nId, QStringLiteral("record %1 cannot be read back").arg(r.m_nId));
            ++m_v.m_nRecords;
            if (r.m_bBeforeChain) ++m_v.m_nBeforeChain;
            // The link moves on only after the record has passed every check, so the next record
            // is chained to a verified hash.
            m_previous = r.m_hash;
            m_nPrevious = r.m_nId;
        }
        // lastError tells a read that stopped on an error apart from the end of the rows.
        if (q.lastError().isValid()) return ReadFailed(q);
        // The head reported is the last verified record and its hash. For a run without records,
        // it is the record FindStart found.
        m_v.m_head = {m_nPrevious, m_previous};
        return true;
    }

    // The head names the last record, so records removed from the end are found.
    bool CheckHead() {
        QSqlQuery q(m_db);
        // chain_head must hold exactly one row. The loop counts the rows and keeps the values of
        // the last one.
        if (!q.exec(QStringLiteral("SELECT last, hash FROM chain_head"))) return ReadFailed(q);
        int nRows = 0;
        qint64 nLast = -1;
        QByteArray hash;
        while (q.next()) {
            ++nRows;
            nLast = q.value(0).toLongLong();
            hash = q.value(1).toByteArray();
        }
        if (nRows != 1) return Fail(0, QStringLiteral("the chain head is missing or doubled"));
        // A head beyond the last record means records were cut from the end. If the journal ends
        // at 50 and the head names 53, the message is "records 51 to 53 were removed".
        if (nLast > m_nPrevious)
            return Fail(m_nPrevious + 1,
                        QStringLiteral("records %1 to %2 were removed: the journal ends at record %3 and its "
                                       "chain head names record %2")
                            .arg(m_nPrevious + 1)
                            .arg(nLast)
                            .arg(m_nPrevious));
        // A head that names an earlier record, or the same record with another hash, fails here.
        if (nLast != m_nPrevious || hash != m_previous)
            return Fail(nLast,
                        QStringLiteral("the chain head (record %1) does not match the last record (%2)")
                            .arg(nLast)
                            .arg(m_nPrevious));
        return true;
    }

    // What the records made of a run; nothing when they never began it.
    const RUN_STATE& StateOf(qint64 nId) const {
        // kNone has bStarted false. A row of a run the records never began then reads as put in,
        // and the replay's map is left unchanged.
        static const RUN_STATE kNone;
        const auto it = m_replay.Runs().find(nId);
        return it == m_replay.Runs().end() ? kNone : it->second;
    }
    // When one run is checked, the replay also holds the runs whose records follow its first. This
    // test keeps their absence from the filtered tables from reading as removal.
    bool Checked(qint64 nId) const { return m_nRun < 0 || nId == m_nRun; }
    // A run the records began whose row is not among those seen: 0 when none.
    qint64 UnseenRun(const std::set<qint64>& seen) const {
        for (const auto& [nId, s] : m_replay.Runs())
            if (s.bStarted && Checked(nId) && !seen.count(nId)) return nId;
        return 0;
    }

    // Each run's row is what its records made it, and no run the records began is gone.
    bool CheckRuns() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // Column 0 is id, then kRunColumns in order, then passed and failed; hence the offsets i +
        // 1, kRunColumnCount + 1 and kRunColumnCount + 2.
        if (!q.exec(QStringLiteral("SELECT id, %1, passed, failed FROM runs%2 ORDER BY id")
                        .arg(RunColumnList(), OnlyRun("id", m_nRun))))
            return ReadFailed(q);
        std::set<qint64> seen;
        while (q.next()) {
            const qint64 nId = q.value(0).toLongLong();
            seen.insert(nId);
            const RUN_STATE& s = StateOf(nId);
            if (!s.bStarted)
                return Fail(
                    0, QStringLiteral("run %1 has no record that began it: its row was put in").arg(nId));
            for (int i = 0; i < kRunColumnCount; ++i) {
                const QLatin1String name(kRunColumns[i]);
                if (!SameValue(s.row.value(name), q.value(i + 1)))
                    return Fail(0, QStringLiteral("run %1 differs from its records: %2").arg(nId).arg(name));
            }
            // Passed and failed are counted again from the replayed steps: judgment 2 counts as
            // passed, 1 as failed, and any other value as neither. From layout 4 on, a step never
            // started is skipped even if it holds a judgment.
            qint64 nPassed = 0, nFailed = 0;
            for (const auto& [key, step] : s.steps) {
                if (m_bStartedOnly && step.started.isNull()) continue;
                nPassed += step.judgment == 2;
                nFailed += step.judgment == 1;
            }
            if (!SameValue(nPassed, q.value(kRunColumnCount + 1)) ||
                !SameValue(nFailed, q.value(kRunColumnCount + 2)))
                return Fail(0, QStringLiteral("run %1 differs from its records: passed, failed").arg(nId));
        }
        if (q.lastError().isValid()) return ReadFailed(q);
        // This runs only after every row is read, so seen is complete. The failure names the
        // record that began the missing run.
        if (const qint64 nId = UnseenRun(seen))
            return Fail(StateOf(nId).nFirstRecord, QStringLiteral("run %1 was removed: record %2 began it")
                                                       .arg(nId)
                                                       .arg(StateOf(nId).nFirstRecord));
        return true;
    }

    // Each run's data are those its records hold the hashes of.
    bool CheckRunData() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(
                QStringLiteral("SELECT run, tests, property, source, equipment FROM run_data%1 ORDER BY run")
                    .arg(OnlyRun("run", m_nRun))))
            return ReadFailed(q);
        std::set<qint64> seen;
        while (q.next()) {
            const qint64 nId = q.value(0).toLongLong();
            seen.insert(nId);
            const RUN_STATE& s = StateOf(nId);
            if (!s.bStarted)
                return Fail(
                    0, QStringLiteral("the data of run %1 have no record that began them: put in").arg(nId));
            // Columns 1 to 4 are tests, property, source and equipment, looked up by
            // kRunDataNames[i]. Each must be a blob whose SHA-256 in hex equals the hash the
            // records hold. A NULL or non-blob value fails even when its bytes would match.
            for (int i = 0; i < 4; ++i)
                if (!IsBlob(q.value(i + 1)) ||
                    s.dataHashes.value(QLatin1String(kRunDataNames[i])).toString() !=
                        Sha256Hex(q.value(i + 1).toByteArray()))
                    return Fail(0, QStringLiteral("the %1 of run %2 differ from its records")
                                       .arg(QLatin1String(kRunDataNames[i]))
                                       .arg(nId));
        }
        if (q.lastError().isValid()) return ReadFailed(q);
        if (const qint64 nId = UnseenRun(seen))
            return Fail(StateOf(nId).nFirstRecord,
                        QStringLiteral("the data of run %1 were removed").arg(nId));
        return true;
    }

    // Each step's row is what its records made it, and none is gone.
    bool CheckSteps() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT run, entry, step, judgment, comment, started, ended FROM steps%1"
                                   " ORDER BY run, entry, step")
                        .arg(OnlyRun("run", m_nRun))))
            return ReadFailed(q);
        // Keyed by run, entry and step, so the loop after the rows can find replayed steps that
        // have no row.
        std::set<std::tuple<qint64, qint64, qint64>> seen;
        while (q.next()) {
            const qint64 nId = q.value(0).toLongLong();
            const std::pair<qint64, qint64> key{q.value(1).toLongLong(), q.value(2).toLongLong()};
            seen.insert({nId, key.first, key.second});
            const RUN_STATE& s = StateOf(nId);
            const auto it = s.steps.find(key);
            if (it == s.steps.end())
                return Fail(0, QStringLiteral("%1: no record made this step: its row was put in")
                                   .arg(StepName(nId, key)));
            STEP_ROW row;
            // A value StepRowOf cannot convert fails the same way as a row that differs.
            if (!StepRowOf(q.value(3), q.value(4), q.value(5), q.value(6), row) || !(row == it->second))
                return Fail(0, QStringLiteral("%1 differs from its records").arg(StepName(nId, key)));
        }
        if (q.lastError().isValid()) return ReadFailed(q);
        // Every replayed step of a checked run must have had a row. The failure carries no record
        // number.
        for (const auto& [nId, s] : m_replay.Runs())
            if (Checked(nId))
                for (const auto& [key, step] : s.steps)
                    if (!seen.count({nId, key.first, key.second}))
                        return Fail(0, QStringLiteral("%1 was removed").arg(StepName(nId, key)));
        return true;
    }

    const QSqlDatabase m_db;
    const qint64 m_nRun;
    const bool m_bStartedOnly;
    const std::function<void(const QSqlQuery&)> m_fnReadError;
    JOURNAL_VERIFICATION m_v;
    CJournalReplay m_replay;
    // Replaced by FindStart with the hash of the record before the run when one run is checked.
    QByteArray m_previous = ChainStart();
    qint64 m_nPrevious = 0;
};

} // namespace

// A negative nRun verifies the whole journal. m_bReadFailed is cleared first, and read errors are
// passed to ReadError through the callback. Layouts before 3 have no chain to check, and from
// layout 4 on a run counts only the steps it started.
JOURNAL_VERIFICATION CJournal::Verify(qint64 nRun) const {
    JOURNAL_VERIFICATION v;
    m_bReadFailed = false;
    if (!m_bOpen) return Found(v, 0, QStringLiteral("the journal is not open"));
    if (m_nSchema < 3)
        return Found(
            v, 0,
            QStringLiteral("the journal has no chain yet (layout %1): it is chained when the program "
                           "next writes to it")
                .arg(m_nSchema));
    return CVerification(QSqlDatabase::database(m_strConnection, false), nRun, m_nSchema >= 4,
                         [this](const QSqlQuery& q) { ReadError(q); })
        .Run();
}

} // namespace torvex
