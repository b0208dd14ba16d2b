// Verifying the journal: the chain of its records, its head, and the rows of
// the runs against what the records say.
#include "journal/Journal.h"
#include "journal/JournalChain.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <set>

namespace torvex {

namespace {

JOURNAL_VERIFICATION& Found(JOURNAL_VERIFICATION& v, qint64 nRecord, const QString& strProblem) {
    v.m_bIntact = false;
    v.m_nRecord = nRecord;
    v.m_strProblem = strProblem;
    return v;
}

QString StepName(qint64 nRun, const std::pair<qint64, qint64>& key) {
    return QStringLiteral("run %1, entry %2, step %3").arg(nRun).arg(key.first + 1).arg(key.second + 1);
}

// " WHERE <column> = <run>" when one run is checked.
QString OnlyRun(const char* pszColumn, qint64 nRun) {
    return nRun < 0 ? QString() : QStringLiteral(" WHERE %1 = %2").arg(QLatin1String(pszColumn)).arg(nRun);
}

} // namespace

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
    const QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    const auto readFailed = [&](const QSqlQuery& q) -> JOURNAL_VERIFICATION& {
        ReadError(q);
        return Found(v, 0, QStringLiteral("the journal cannot be read: %1").arg(q.lastError().text()));
    };

    // Every record follows the one before it and matches its hash: all of
    // them, or for one run those from its first on, chained to the hash the
    // record before holds.
    CJournalReplay replay;
    QByteArray previous = ChainStart();
    qint64 nPrevious = 0;
    if (nRun >= 0) {
        QSqlQuery q(db);
        // A run without records: only the head is checked, against the last record.
        q.prepare(QStringLiteral(
            "SELECT coalesce((SELECT max(id) FROM events WHERE id < (SELECT min(id) FROM events"
            " WHERE run = ?)), (SELECT CASE WHEN EXISTS(SELECT 1 FROM events WHERE run = ?)"
            " THEN 0 ELSE max(id) END FROM events), 0)"));
        q.addBindValue(nRun);
        q.addBindValue(nRun);
        if (!q.exec() || !q.next()) return readFailed(q);
        nPrevious = q.value(0).toLongLong();
        if (nPrevious > 0) {
            q = QSqlQuery(db);
            q.prepare(QStringLiteral("SELECT hash FROM events WHERE id = ?"));
            q.addBindValue(nPrevious);
            if (!q.exec()) return readFailed(q);
            if (!q.next()) return Found(v, nPrevious, QStringLiteral("record %1 was removed").arg(nPrevious));
            previous = q.value(0).toByteArray();
        }
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT %1 FROM events WHERE id > ? ORDER BY id")
                      .arg(QLatin1String(kRecordColumns)));
        q.addBindValue(nPrevious);
        if (!q.exec()) return readFailed(q);
        while (q.next()) {
            const JOURNAL_RECORD r = ReadRecord(q);
            // Records made before the chain may have left gaps in the numbers
            // (a transaction given up); from the chain on, every number is used.
            if (r.m_nId != nPrevious + 1 && !r.m_bBeforeChain)
                return Found(
                    v, nPrevious + 1,
                    r.m_nId == nPrevious + 2
                        ? QStringLiteral("record %1 was removed: record %2 follows record %3")
                              .arg(nPrevious + 1)
                              .arg(r.m_nId)
                              .arg(nPrevious)
                        : QStringLiteral("records %1 to %2 were removed: record %3 follows record %4")
                              .arg(nPrevious + 1)
                              .arg(r.m_nId - 1)
                              .arg(r.m_nId)
                              .arg(nPrevious));
            if (!WellFormedRecord(q) || ChainHash(previous, r) != r.m_hash)
                return Found(v, r.m_nId,
                             QStringLiteral("record %1 does not match its hash: it was changed or put in")
                                 .arg(r.m_nId));
            if (!replay.Apply(r))
                return Found(v, r.m_nId, QStringLiteral("record %1 cannot be read back").arg(r.m_nId));
            ++v.m_nRecords;
            if (r.m_bBeforeChain) ++v.m_nBeforeChain;
            previous = r.m_hash;
            nPrevious = r.m_nId;
        }
        if (q.lastError().isValid()) return readFailed(q);
    }
    v.m_head = {nPrevious, previous};

    // The head names the last record, so records removed from the end are found.
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT last, hash FROM chain_head"))) return readFailed(q);
        int nRows = 0;
        qint64 nLast = -1;
        QByteArray hash;
        while (q.next()) {
            ++nRows;
            nLast = q.value(0).toLongLong();
            hash = q.value(1).toByteArray();
        }
        if (nRows != 1) return Found(v, 0, QStringLiteral("the chain head is missing or doubled"));
        if (nLast > nPrevious)
            return Found(
                v, nPrevious + 1,
                QStringLiteral("records %1 to %2 were removed: the journal ends at record %3 and its "
                               "chain head names record %2")
                    .arg(nPrevious + 1)
                    .arg(nLast)
                    .arg(nPrevious));
        if (nLast != nPrevious || hash != previous)
            return Found(v, nLast,
                         QStringLiteral("the chain head (record %1) does not match the last record (%2)")
                             .arg(nLast)
                             .arg(nPrevious));
    }

    // The rows are what the records made them.
    const std::map<qint64, RUN_STATE>& runs = replay.Runs();
    static const RUN_STATE kNone;
    const auto stateOf = [&](qint64 nId) -> const RUN_STATE& {
        const auto it = runs.find(nId);
        return it == runs.end() ? kNone : it->second;
    };
    const auto checked = [&](qint64 nId) { return nRun < 0 || nId == nRun; };
    // A run the records began whose row is not among those seen: 0 when none.
    const auto unseenRun = [&](const std::set<qint64>& seen) -> qint64 {
        for (const auto& [nId, s] : runs)
            if (s.bStarted && checked(nId) && !seen.count(nId)) return nId;
        return 0;
    };
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, %1, passed, failed FROM runs%2 ORDER BY id")
                        .arg(RunColumnList(), OnlyRun("id", nRun))))
            return readFailed(q);
        std::set<qint64> seen;
        while (q.next()) {
            const qint64 nId = q.value(0).toLongLong();
            seen.insert(nId);
            const RUN_STATE& s = stateOf(nId);
            if (!s.bStarted)
                return Found(
                    v, 0, QStringLiteral("run %1 has no record that began it: its row was put in").arg(nId));
            for (int i = 0; i < kRunColumnCount; ++i) {
                const QLatin1String name(kRunColumns[i]);
                if (!SameValue(s.row.value(name), q.value(i + 1)))
                    return Found(v, 0,
                                 QStringLiteral("run %1 differs from its records: %2").arg(nId).arg(name));
            }
            qint64 nPassed = 0, nFailed = 0;
            for (const auto& [key, step] : s.steps) {
                nPassed += step.judgment == 2;
                nFailed += step.judgment == 1;
            }
            if (!SameValue(nPassed, q.value(kRunColumnCount + 1)) ||
                !SameValue(nFailed, q.value(kRunColumnCount + 2)))
                return Found(v, 0,
                             QStringLiteral("run %1 differs from its records: passed, failed").arg(nId));
        }
        if (q.lastError().isValid()) return readFailed(q);
        if (const qint64 nId = unseenRun(seen))
            return Found(v, stateOf(nId).nFirstRecord,
                         QStringLiteral("run %1 was removed: record %2 began it")
                             .arg(nId)
                             .arg(stateOf(nId).nFirstRecord));
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(
                QStringLiteral("SELECT run, tests, property, source, equipment FROM run_data%1 ORDER BY run")
                    .arg(OnlyRun("run", nRun))))
            return readFailed(q);
        std::set<qint64> seen;
        while (q.next()) {
            const qint64 nId = q.value(0).toLongLong();
            seen.insert(nId);
            const RUN_STATE& s = stateOf(nId);
            if (!s.bStarted)
                return Found(
                    v, 0,
                    QStringLiteral("the data of run %1 have no record that began them: put in").arg(nId));
            for (int i = 0; i < 4; ++i)
                if (!IsBlob(q.value(i + 1)) ||
                    s.dataHashes.value(QLatin1String(kRunDataNames[i])).toString() !=
                        Sha256Hex(q.value(i + 1).toByteArray()))
                    return Found(v, 0,
                                 QStringLiteral("the %1 of run %2 differ from its records")
                                     .arg(QLatin1String(kRunDataNames[i]))
                                     .arg(nId));
        }
        if (q.lastError().isValid()) return readFailed(q);
        if (const qint64 nId = unseenRun(seen))
            return Found(v, stateOf(nId).nFirstRecord,
                         QStringLiteral("the data of run %1 were removed").arg(nId));
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT run, entry, step, judgment, comment, started, ended FROM steps%1"
                                   " ORDER BY run, entry, step")
                        .arg(OnlyRun("run", nRun))))
            return readFailed(q);
        std::set<std::tuple<qint64, qint64, qint64>> seen;
        while (q.next()) {
            const qint64 nId = q.value(0).toLongLong();
            const std::pair<qint64, qint64> key{q.value(1).toLongLong(), q.value(2).toLongLong()};
            seen.insert({nId, key.first, key.second});
            const RUN_STATE& s = stateOf(nId);
            const auto it = s.steps.find(key);
            if (it == s.steps.end())
                return Found(v, 0,
                             QStringLiteral("%1: no record made this step: its row was put in")
                                 .arg(StepName(nId, key)));
            STEP_ROW row;
            if (!StepRowOf(q.value(3), q.value(4), q.value(5), q.value(6), row) || !(row == it->second))
                return Found(v, 0, QStringLiteral("%1 differs from its records").arg(StepName(nId, key)));
        }
        if (q.lastError().isValid()) return readFailed(q);
        for (const auto& [nId, s] : runs)
            if (checked(nId))
                for (const auto& [key, step] : s.steps)
                    if (!seen.count({nId, key.first, key.second}))
                        return Found(v, 0, QStringLiteral("%1 was removed").arg(StepName(nId, key)));
    }
    v.m_bIntact = true;
    return v;
}

} // namespace torvex
