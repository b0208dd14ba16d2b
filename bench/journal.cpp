// The run journal: one judgment journalled and synced, in a small run and in
// one of 100,000 steps, against a bare fdatasync of the same folder (the floor
// any durable write meets) and against the same judgment written as a journal
// without the chain wrote it (the step's row and one plain event, in one synced
// transaction), and listing 10,000 runs.
#include "Median.h"

#include "config/TestProperty.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "journal/Journal.h"
#include "journal/JournalRun.h"
#include "model/ExecData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using namespace torvex;

namespace {

double Ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// Processor time of this thread, in ms: on a machine shared with other work
// the wall time of a short computation says more about the others.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The lab run's steps, and 10,000 runs in all copied from the first, in a few
// statements on a connection of its own.
bool FillJournal(const QString& strPath, qint64 lab) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(strPath);
        db.open();
        QSqlQuery q(db);
        q.exec("PRAGMA busy_timeout=5000");
        ok =
            q.exec("BEGIN") &&
            q.exec(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)"
                       " INSERT INTO steps(run, entry, step, judgment, started, ended)"
                       " SELECT %1, i / 1000, i % 1000, 1 + i % 2, i, i + 1 FROM n")
                       .arg(lab)) &&
            q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9998)"
                   " INSERT INTO runs(started, ended, outcome, tab, file, model, instrument, version,"
                   " report_start, process, steps_run, passed, failed) "
                   "SELECT started + i * 60000, started + i * 60000 + 30000, 'completed', tab,"
                   " '/lab/test_' || i || '.tvx', model, instrument, version, report_start, process, 3, 2, 1"
                   " FROM runs, n WHERE id = 1") &&
            q.exec(
                QStringLiteral("INSERT INTO run_data(run, tests, property, source) SELECT id, d.tests,"
                               " d.property, d.source FROM runs, run_data AS d WHERE id > %1 AND d.run = 1")
                    .arg(lab)) &&
            // Where the write without the chain puts its events (ids of its own).
            q.exec(
                "CREATE TABLE plain_events(id INTEGER PRIMARY KEY, run INTEGER NOT NULL, at INTEGER NOT NULL,"
                " kind TEXT NOT NULL, entry INTEGER, step INTEGER, judgment INTEGER, text TEXT)") &&
            q.exec("COMMIT");
        if (!ok) fprintf(stderr, "cannot fill the journal: %s\n", qPrintable(q.lastError().text()));
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("fill");
    return ok;
}

// The judgments' times, each round the three writes and the reference.
struct JUDGMENT_TIMES {
    std::vector<double> sync, judged, judgedLab, unchained, judgedCpu, unchainedCpu;
};

// Interleaved, so that all three meet the same load of a shared disk.
bool MeasureJudgments(CJournal& journal, qint64 run, qint64 lab, const QTemporaryDir& dir, int nRounds,
                      JUDGMENT_TIMES& times) {
    // A judgment as the journal wrote it before its records were chained, on
    // a connection set up as the journal's own.
    QSqlDatabase plainDb = QSqlDatabase::addDatabase("QSQLITE", "plain");
    plainDb.setDatabaseName(journal.Path());
    plainDb.open();
    QSqlQuery plain(plainDb);
    for (const char* pragma :
         {"PRAGMA busy_timeout=5000", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"})
        plain.exec(QString::fromLatin1(pragma));
    const auto writePlain = [&](qint64 nRun, const JOURNAL_STEP& s) {
        QSqlQuery step(plainDb), event(plainDb);
        step.prepare("INSERT INTO steps(run, entry, step, judgment, comment) VALUES(?, ?, ?, ?, ?) "
                     "ON CONFLICT(run, entry, step) DO UPDATE SET judgment = excluded.judgment,"
                     " comment = excluded.comment");
        for (const QVariant& v : {QVariant(nRun), QVariant(s.m_nEntry), QVariant(s.m_nStep),
                                  QVariant(s.m_nJudge), QVariant(s.m_strComment)})
            step.addBindValue(v);
        event.prepare("INSERT INTO plain_events(run, at, kind, entry, step, judgment, text)"
                      " VALUES(?, ?, 'judgment', ?, ?, ?, ?)");
        for (const QVariant& v :
             {QVariant(nRun), QVariant(QDateTime::currentMSecsSinceEpoch()), QVariant(s.m_nEntry),
              QVariant(s.m_nStep), QVariant(s.m_nJudge), QVariant(s.m_strComment)})
            event.addBindValue(v);
        return plain.exec("BEGIN IMMEDIATE") && step.exec() && event.exec() && plain.exec("COMMIT");
    };

    // The reference: 100 bytes appended and fdatasync'ed.
    auto& [sync, judged, judgedLab, unchained, judgedCpu, unchainedCpu] = times;
    const QByteArray path = QFile::encodeName(dir.filePath("sync.bin"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const char bytes[100] = {};
    for (int i = 0; i < nRounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (::write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes) || ::fdatasync(fd) != 0) return false;
        sync.push_back(Ms(t));
        const JOURNAL_STEP step{0, i % 10, i % 2 ? JUDGE_PASS : JUDGE_FAIL,
                                QStringLiteral("コメント %1").arg(i)};
        for (auto [nRun, pTimes] : {std::pair{run, &judged}, std::pair{lab, &judgedLab}}) {
            t.restart();
            const double cpu = CpuMs();
            if (!journal.SetSteps(nRun, {step}, QStringLiteral("judgment"))) return false;
            if (nRun == run) judgedCpu.push_back(CpuMs() - cpu);
            pTimes->push_back(Ms(t));
        }
        t.restart();
        const double cpu = CpuMs();
        if (!writePlain(run, JOURNAL_STEP{0, 10 + i % 10, step.m_nJudge, step.m_strComment})) {
            fprintf(stderr, "cannot write without the chain: %s\n", qPrintable(plain.lastError().text()));
            return false;
        }
        unchainedCpu.push_back(CpuMs() - cpu);
        unchained.push_back(Ms(t));
    }
    ::close(fd);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // On the disk the journal lives on: the user's data folder.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(base);
    QTemporaryDir dir(base + "/torvex-bench-XXXXXX");
    if (!dir.isValid()) {
        fprintf(stderr, "cannot make a folder under %s\n", qPrintable(base));
        return 1;
    }
    const int nRounds = 200;

    CTorvexDoc doc;
    doc.SetRecentFilesKept(false);
    doc.SetMachine(MODEL_K2, 0);
    doc.NewDocument();
    CTestProperty property;
    CJournal journal;
    if (!journal.Open(dir.path())) {
        fprintf(stderr, "cannot open the journal: %s\n", qPrintable(journal.LastError()));
        return 1;
    }
    // A run of 10 steps and one of a lab's size: 100 tests of 1000 steps, all run.
    const qint64 run =
        journal.BeginRun(DescribeRun(doc, TAB_MANUAL, property, MODEL_K2, QStringLiteral("bench")), {});
    const qint64 lab =
        journal.BeginRun(DescribeRun(doc, TAB_SEQUENCE, property, MODEL_K2, QStringLiteral("bench")), {});
    if (!FillJournal(journal.Path(), lab)) return 1;

    JUDGMENT_TIMES times;
    if (!MeasureJudgments(journal, run, lab, dir, nRounds, times)) return 1;
    const auto& [sync, judged, judgedLab, unchained, judgedCpu, unchainedCpu] = times;

    // 10,000 runs in all, copied from the first in one statement on a connection of its own.
    std::vector<double> listed, listedCpu;
    size_t nListed = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = CpuMs();
        nListed = journal.ListRuns().size();
        listedCpu.push_back(CpuMs() - cpu);
        listed.push_back(Ms(t));
    }

    const double mSync = Median(sync), mJudged = Median(judged), mList = Median(listed);
    printf("fdatasync of 100 bytes (reference)     median %7.3f ms\n", mSync);
    printf("one judgment journalled, synced        median %7.3f ms  (%.2f x the reference; target 1 ms)\n",
           mJudged, mJudged / mSync);
    printf("  the same in a run of 100,000 steps   median %7.3f ms  (%.2f x the reference)\n",
           Median(judgedLab), Median(judgedLab) / mSync);
    printf("  the same written without the chain   median %7.3f ms  (the chained one: %.2f x this; processor"
           " time %.3f ms against %.3f ms)\n",
           Median(unchained), mJudged / Median(unchained), Median(judgedCpu), Median(unchainedCpu));
    printf("listing %zu runs                     median %7.3f ms  (target 100 ms; processor time %.3f ms)\n",
           nListed, mList, Median(listedCpu));
    return 0;
}
