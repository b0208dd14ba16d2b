// The journal as a record an auditor can stand behind: amendments beside the
// originals, a chain of hashes that finds every change made behind the
// program's back, and journals of older layouts chained honestly.
#include "config/TestProperty.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "instrument/TorvexCntl.h"
#include "journal/Journal.h"
#include "journal/JournalExport.h"
#include "journal/JournalRun.h"
#include "model/ExecData.h"
#include "results/ReportWriter.h"
#include "support/QuietDoc.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace torvex {

namespace {

const QString kExamples = QStringLiteral(TORVEX_TEST_DATA_DIR "/../examples/");

class ChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_doc.doc.SetTab(TAB_MANUAL);
        ASSERT_TRUE(m_doc.doc.ReadDocument(kExamples + "three_steps.tvx"));
        ASSERT_TRUE(m_doc.doc.ReadSequenceFile(kExamples + "two_tests.tvxs"));
        m_property.m_strOperator = QStringLiteral("山田");
    }
    QString Folder() const { return m_dir.path() + "/data"; }
    QString Path() const { return Folder() + "/" + CJournal::FileName(); }

    // Two runs: one ended with a judgment amended after it and its comments
    // deleted, one a sequence left open with a note.
    void MakeRuns(CJournal& journal) {
        JOURNAL_RUN_START start = DescribeRun(m_doc.doc, TAB_MANUAL, m_property, MODEL_K2, "sim");
        start.m_strWho = QStringLiteral("山田");
        start.m_equipment = QByteArray(R"({"operator":"山田"})");
        const qint64 a = journal.BeginRun(start, {JOURNAL_STEP{0, 2, 0, QStringLiteral("前から")}}, 1000);
        ASSERT_GT(a, 0);
        ASSERT_TRUE(journal.StepStarted(a, 0, 0, 1100));
        ASSERT_TRUE(journal.StepEnded(a, 0, 0, JUDGE_PASS, 1200));
        ASSERT_TRUE(journal.SetSteps(a, {JOURNAL_STEP{0, 0, JUDGE_PASS, QStringLiteral("ノイズ")}},
                                     "judgment", "山田", 1250));
        ASSERT_TRUE(journal.StepStarted(a, 0, 1, 1300));
        ASSERT_TRUE(journal.StepEnded(a, 0, 1, JUDGE_NONE, 1400));
        ASSERT_TRUE(journal.EndRun(a, OUTCOME_STOPPED, QByteArray(R"({"m_strOperator":"山田"})"), 1500));
        ASSERT_TRUE(journal.SetSteps(a, {JOURNAL_STEP{0, 0, JUDGE_FAIL, QStringLiteral("ノイズ")}},
                                     "judgment", "佐藤", 2000));
        ASSERT_TRUE(journal.SetSteps(a,
                                     {JOURNAL_STEP{0, 0, JUDGE_FAIL, {}}, JOURNAL_STEP{0, 1, JUDGE_NONE, {}},
                                      JOURNAL_STEP{0, 2, JUDGE_NONE, {}}},
                                     "comments", "佐藤", 2100));
        const qint64 b =
            journal.BeginRun(DescribeRun(m_doc.doc, TAB_SEQUENCE, m_property, MODEL_K2, "sim"), {}, 3000);
        ASSERT_GT(b, 0);
        ASSERT_TRUE(journal.StepStarted(b, 1, 0, 3100));
        ASSERT_TRUE(journal.Note(b, "pause", {}, 3200));
    }

    QTemporaryDir m_dir;
    QUIET_DOC m_doc;
    CTestProperty m_property;
};

// Runs sqlite3's shell on the journal; what it printed.
QString Sqlite(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// A judgment or comment changed after it was recorded keeps what it was, when
// and by whom; the steps hold the value as it stands now, and the export holds both.
TEST_F(ChainTest, AmendmentsKeepTheOriginalBesideTheNewValue) {
    CJournal journal;
    ASSERT_TRUE(journal.Open(Folder()));
    MakeRuns(journal);
    const std::vector<JOURNAL_AMENDMENT> amended = journal.Amendments(1);
    struct {
        const char* kind;
        int step;
        int before, after;
        const char* commentBefore;
        const char* who;
        qint64 at;
    } const expected[] = {
        {"judgment", 0, JUDGE_PASS, JUDGE_PASS, "", "山田", 1250}, // the comment written after the step ended
        {"judgment", 0, JUDGE_PASS, JUDGE_FAIL, "ノイズ", "佐藤", 2000},
        {"comments", 0, JUDGE_FAIL, JUDGE_FAIL, "ノイズ", "佐藤", 2100},
        {"comments", 2, JUDGE_NONE, JUDGE_NONE, "前から", "佐藤", 2100},
    };
    ASSERT_EQ(amended.size(), std::size(expected));
    for (size_t i = 0; i < amended.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(amended[i].m_strKind, QLatin1String(expected[i].kind));
        EXPECT_EQ(amended[i].m_nStep, expected[i].step);
        EXPECT_EQ(amended[i].m_nJudgeBefore, expected[i].before);
        EXPECT_EQ(amended[i].m_nJudgeAfter, expected[i].after);
        EXPECT_EQ(amended[i].m_strCommentBefore, QString::fromUtf8(expected[i].commentBefore));
        EXPECT_EQ(amended[i].m_strWho, QString::fromUtf8(expected[i].who));
        EXPECT_EQ(amended[i].m_msAt, expected[i].at);
    }
    const std::vector<JOURNAL_STEP> now = journal.Steps(1);
    ASSERT_GE(now.size(), 1u);
    EXPECT_EQ(now[0].m_nJudge, JUDGE_FAIL);
    EXPECT_EQ(now[0].m_strComment, QString());
    // A step given no new value (step 1 had no comment) gets no record.
    EXPECT_EQ(journal.ListRuns(JOURNAL_FILTER())[1].m_nFailed, 1);

    const std::optional<QJsonObject> doc = ExportRun(journal, 1);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->value("amendments").toArray().size(), qsizetype(std::size(expected)));
    EXPECT_EQ(doc->value("equipment").toObject().value("operator").toString(), QStringLiteral("山田"));
    EXPECT_EQ(doc->value("steps").toArray().at(0).toObject().value("judgment").toString(),
              QStringLiteral("fail"));
    EXPECT_TRUE(doc->value("chain").toObject().value("intact").toBool());
    const QJsonArray records = doc->value("records").toArray();
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(doc->value("chain").toObject().value("head").toObject().value("sha256"),
              records.last().toObject().value("sha256"));
}

// A report of a journalled run names the run and its chain head in the
// workbook's custom properties; no cell, sheet or style changes for it.
TEST_F(ChainTest, AReportNamesItsChainHeadOutsideItsCells) {
    CJournal journal;
    ASSERT_TRUE(journal.Open(Folder()));
    MakeRuns(journal);
    const std::optional<JOURNAL_RUN> run = journal.Run(1);
    ASSERT_TRUE(run.has_value());
    const std::optional<CReportData> plain = ReportOfRun(*run, journal.Steps(1));
    ASSERT_TRUE(plain.has_value());
    CReportData tied = *plain;
    TieReportToRun(tied, journal, 1);
    const JOURNAL_HEAD head = journal.RunHead(1);
    EXPECT_EQ(tied.m_nJournalRecord, head.m_nRecord);
    EXPECT_EQ(tied.m_strJournalHead, HashText(head.m_hash));
    const QString a = m_dir.path() + "/plain.xlsx", b = m_dir.path() + "/tied.xlsx";
    ASSERT_TRUE(WriteReport(*plain, a));
    ASSERT_TRUE(WriteReport(tied, b));
    const char* script = "import sys, zipfile\n"
                         "a, b = (zipfile.ZipFile(p) for p in sys.argv[1:3])\n"
                         "for n in b.namelist():\n"
                         "    if n != 'docProps/core.xml' and (n not in a.namelist() or a.read(n) != "
                         "b.read(n)): print('part', n)\n"
                         "print(b.read('docProps/custom.xml').decode())\n";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", QString::fromLatin1(script), a, b});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList changed = out.split('\n').filter(QRegularExpression("^part "));
    EXPECT_EQ(changed,
              QStringList({"part [Content_Types].xml", "part _rels/.rels", "part docProps/custom.xml"}))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String(kJournalHeadProperty)));
    EXPECT_TRUE(out.contains(HashText(head.m_hash)));
}

// Every kind of change made behind the program's back is found and, where a
// record was touched, named; the untouched journal verifies clean.
TEST_F(ChainTest, ChangesBehindTheProgramsBackAreFound) {
    {
        CJournal journal;
        ASSERT_TRUE(journal.Open(Folder()));
        MakeRuns(journal);
        const JOURNAL_VERIFICATION v = journal.Verify();
        ASSERT_TRUE(v.m_bIntact) << v.m_strProblem.toStdString();
        EXPECT_EQ(v.m_nBeforeChain, 0);
        EXPECT_EQ(v.m_head.m_nRecord, v.m_nRecords);
    }
    const QString pristine = m_dir.path() + "/pristine.sqlite";
    ASSERT_TRUE(QFile::copy(Path(), pristine));
    struct {
        const char* sql;
        qint64 record; // the record named; 0: a row, no record
    } const cases[] = {
        {"UPDATE events SET text = 'ok' WHERE id = 4", 4},
        {"UPDATE events SET judgment = 2 WHERE kind = 'judgment' AND was_judgment = 2", 8},
        {"UPDATE events SET who = 'someone' WHERE id = 1", 1},
        {"UPDATE events SET was_text = '' WHERE id = 8", 8},
        {"DELETE FROM events WHERE id = 6", 6},
        {"INSERT INTO events(id, run, at, kind) VALUES(100, 1, 1300, 'judgment')", 0},
        {"DELETE FROM events WHERE id >= 11; UPDATE chain_head SET last = 10", 10},
        {"DELETE FROM events WHERE id >= 11", 11},
        {"UPDATE steps SET judgment = 2 WHERE run = 1 AND step = 0", 0},
        {"UPDATE steps SET comment = 'x' WHERE run = 1 AND step = 1", 0},
        {"DELETE FROM steps WHERE run = 2", 0},
        {"INSERT INTO steps(run, entry, step) VALUES(1, 0, 9)", 0},
        {"UPDATE runs SET outcome = 'completed' WHERE id = 1", 0},
        {"UPDATE runs SET passed = 1 WHERE id = 1", 0},
        {"UPDATE run_data SET source = x'00' WHERE run = 2", 0},
        {"UPDATE run_data SET equipment = '{}' WHERE run = 1", 0},
        {"DELETE FROM runs WHERE id = 2", 0},
        {"UPDATE events SET at = at + 1 WHERE id = 2; UPDATE events SET hash = zeroblob(32) WHERE id = 2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_TRUE(QFile::remove(Path()));
        ASSERT_TRUE(QFile::copy(pristine, Path()));
        Sqlite(Path(), QString::fromLatin1(c.sql));
        CJournal journal;
        ASSERT_TRUE(journal.OpenForReading(Folder()));
        const JOURNAL_VERIFICATION v = journal.Verify();
        EXPECT_FALSE(v.m_bIntact);
        EXPECT_FALSE(v.m_strProblem.isEmpty());
        if (c.record > 0) {
            EXPECT_EQ(v.m_nRecord, c.record) << v.m_strProblem.toStdString();
        }
    }
}

// A thousand random edits, insertions and deletions made with sqlite3's
// shell, each on a fresh copy of the journal: every one is found.
TEST_F(ChainTest, RandomEditsWithTheSqliteShellAreAllFound) {
    {
        CJournal journal;
        ASSERT_TRUE(journal.Open(Folder()));
        MakeRuns(journal);
        MakeRuns(journal);
    }
    const QString pristine = m_dir.path() + "/pristine.sqlite";
    ASSERT_TRUE(QFile::copy(Path(), pristine));
    struct TABLE {
        const char* name;
        const char* key; // selects one row by its rowid or key
        QStringList columns;
    };
    const TABLE tables[] = {
        {"events",
         "id",
         {"run", "at", "kind", "entry", "step", "judgment", "text", "who", "was_judgment", "was_text", "data",
          "before_chain", "hash"}},
        {"runs",
         "id",
         {"started", "ended", "outcome", "tab", "file", "model", "steps_run", "passed", "failed",
          "report_start", "process", "instrument", "version"}},
        {"run_data", "run", {"tests", "property", "source", "equipment"}},
        {"steps", "run || ',' || entry || ',' || step", {"judgment", "comment", "started", "ended"}},
        {"chain_head", "id", {"last", "hash"}},
    };
    const QStringList values = {"NULL", "0",   "1",     "2",           "-1",
                                "''",   "'x'", "x'00'", "'completed'", "zeroblob(32)"};
    QRandomGenerator random(62);
    int nEdits = 0, nFound = 0;
    QStringList missed;
    std::vector<QStringList> keysOf;
    for (const TABLE& t : tables)
        keysOf.push_back(Sqlite(pristine, QStringLiteral("SELECT %1 FROM %2").arg(t.key, t.name))
                             .split('\n', Qt::SkipEmptyParts));
    while (nEdits < 1000) {
        const int nTable = random.bounded(int(std::size(tables)));
        const TABLE& t = tables[nTable];
        const QStringList& keys = keysOf[size_t(nTable)];
        if (keys.isEmpty()) continue;
        const QString key = keys[random.bounded(int(keys.size()))];
        const QString where = QStringLiteral("%1 = '%2'").arg(t.key, key);
        QString sql;
        switch (random.bounded(3)) {
        case 0: { // a field changed to another value
            const QString column = t.columns[random.bounded(int(t.columns.size()))];
            const QString value = values[random.bounded(int(values.size()))];
            sql = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 AND %2 IS NOT %3")
                      .arg(t.name, column, value, where);
            break;
        }
        case 1: // a row removed
            sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(t.name, where);
            break;
        default: // a row put in: a copy of one with another key
            if (QLatin1String(t.name) == QLatin1String("events"))
                sql = QStringLiteral("INSERT INTO events SELECT id + 1000, %1 FROM events WHERE %2")
                          .arg(t.columns.join(", "), where);
            else if (QLatin1String(t.name) == QLatin1String("steps"))
                sql = QStringLiteral(
                          "INSERT INTO steps SELECT run, entry, step + 100, judgment, comment, started,"
                          " ended FROM steps WHERE %1")
                          .arg(where);
            else if (QLatin1String(t.name) == QLatin1String("runs"))
                sql = QStringLiteral("INSERT INTO runs SELECT id + 100, %1 FROM runs WHERE %2")
                          .arg(t.columns.join(", "), where);
            else
                continue;
        }
        ASSERT_TRUE(QFile::remove(Path()));
        ASSERT_TRUE(QFile::copy(pristine, Path()));
        // Only an edit that changed something counts.
        if (Sqlite(Path(), sql + QStringLiteral("; SELECT changes()")) != QLatin1String("1")) continue;
        ++nEdits;
        CJournal journal;
        ASSERT_TRUE(journal.OpenForReading(Folder()));
        if (!journal.Verify().m_bIntact)
            ++nFound;
        else
            missed << sql;
    }
    EXPECT_EQ(nFound, nEdits) << missed.join('\n').toStdString();
    ASSERT_TRUE(QFile::remove(Path()));
    ASSERT_TRUE(QFile::copy(pristine, Path()));
    CJournal journal;
    ASSERT_TRUE(journal.OpenForReading(Folder()));
    EXPECT_TRUE(journal.Verify().m_bIntact);
}

// A journal of the layout before the chain: its records are chained when it
// is first written, marked as made before the chain; what each run held then
// is recorded, so a later change to an old record or row is found too.
TEST_F(ChainTest, AnOlderJournalIsChainedAndSaysWhatCameBefore) {
    {
        CJournal journal;
        ASSERT_TRUE(journal.Open(Folder()));
        MakeRuns(journal);
    }
    // The same journal as the layout before the chain would have left it.
    Sqlite(Path(),
           "DELETE FROM events WHERE kind = 'judgment' OR kind = 'comments';"
           "ALTER TABLE events DROP COLUMN who; ALTER TABLE events DROP COLUMN was_judgment;"
           "ALTER TABLE events DROP COLUMN was_text; ALTER TABLE events DROP COLUMN data;"
           "ALTER TABLE events DROP COLUMN before_chain; ALTER TABLE events DROP COLUMN hash;"
           "ALTER TABLE run_data DROP COLUMN equipment; DROP TABLE chain_head; PRAGMA user_version = 2");
    const int nOld = Sqlite(Path(), "SELECT count(*) FROM events").toInt();
    ASSERT_GT(nOld, 0);
    {
        CJournal reader;
        ASSERT_TRUE(reader.OpenForReading(Folder()));
        EXPECT_FALSE(reader.Verify().m_bIntact); // nothing to verify yet, and it says so
        EXPECT_EQ(reader.ListRuns().size(), 2u);
    }
    const char* const rows = "SELECT * FROM runs ORDER BY id; SELECT * FROM steps ORDER BY run, entry, step;"
                             " SELECT run, hex(tests), hex(property), hex(source) FROM run_data ORDER BY run";
    const QString before = Sqlite(Path(), rows);
    {
        CJournal journal;
        ASSERT_TRUE(journal.Open(Folder()));
        EXPECT_EQ(Sqlite(Path(), rows), before); // the migration changes no row of a run
        const JOURNAL_VERIFICATION v = journal.Verify();
        ASSERT_TRUE(v.m_bIntact) << v.m_strProblem.toStdString();
        EXPECT_EQ(v.m_nBeforeChain, nOld);
        // The run goes on after the migration, and is verified with the rest.
        ASSERT_TRUE(journal.SetSteps(1, {JOURNAL_STEP{0, 1, JUDGE_PASS, {}}}, "judgment", "佐藤", 5000));
        ASSERT_TRUE(journal.Verify().m_bIntact);
        EXPECT_EQ(journal.Amendments(1).size(), 1u);
    }
    EXPECT_EQ(Sqlite(Path(), "SELECT count(*) FROM events WHERE before_chain = 1").toInt(), nOld);
    EXPECT_EQ(Sqlite(Path(), "SELECT count(*) FROM events WHERE kind = 'snapshot'").toInt(), 2);
    for (const char* sql :
         {"UPDATE events SET at = 1 WHERE id = 1", "UPDATE steps SET comment = 'x' WHERE run = 2"}) {
        SCOPED_TRACE(sql);
        const QString copy = m_dir.path() + "/copy";
        QDir().mkpath(copy);
        QFile::remove(copy + "/" + CJournal::FileName());
        ASSERT_TRUE(QFile::copy(Path(), copy + "/" + CJournal::FileName()));
        Sqlite(copy + "/" + CJournal::FileName(), sql);
        CJournal journal;
        ASSERT_TRUE(journal.OpenForReading(copy));
        EXPECT_FALSE(journal.Verify().m_bIntact);
    }
}

} // namespace torvex

namespace torvex {

// A run that takes up a test judged before counts the steps it ran: the
// judgments carried in stay in its steps and its report, but count for the run
// that gave them, also when amended later. A journal of the layout that
// counted them is read as it was, verified by its own rule and recounted when
// next written.
TEST_F(ChainTest, ARunCountsTheStepsItRan) {
    const auto counts = [](const CJournal& journal) {
        const JOURNAL_RUN run = journal.ListRuns().front();
        return std::make_tuple(run.m_nStepsRun, run.m_nPassed, run.m_nFailed);
    };
    {
        CJournal journal;
        ASSERT_TRUE(journal.Open(Folder()));
        const JOURNAL_RUN_START start = DescribeRun(m_doc.doc, TAB_MANUAL, m_property, MODEL_K2, "sim");
        const qint64 run = journal.BeginRun(
            start, {JOURNAL_STEP{0, 0, JUDGE_PASS, {}}, JOURNAL_STEP{0, 1, JUDGE_FAIL, {}}}, 1000);
        ASSERT_GT(run, 0);
        EXPECT_EQ(counts(journal), std::make_tuple(0, 0, 0));
        ASSERT_TRUE(journal.StepStarted(run, 0, 2, 1100));
        ASSERT_TRUE(journal.StepEnded(run, 0, 2, JUDGE_PASS, 1200));
        ASSERT_TRUE(journal.SetSteps(run, {JOURNAL_STEP{0, 1, JUDGE_PASS, {}}}, "judgment", "山田", 1300));
        EXPECT_EQ(counts(journal), std::make_tuple(1, 1, 0));
        // A carried step run again is the run's own from its start.
        ASSERT_TRUE(journal.StepStarted(run, 0, 0, 1400));
        EXPECT_EQ(counts(journal), std::make_tuple(2, 1, 0));
        ASSERT_TRUE(journal.StepEnded(run, 0, 0, JUDGE_FAIL, 1500));
        ASSERT_TRUE(journal.EndRun(run, OUTCOME_COMPLETED, {}, 1600));
        EXPECT_EQ(counts(journal), std::make_tuple(2, 1, 1));
        EXPECT_EQ(journal.Steps(run).size(), 3u);
        ASSERT_TRUE(journal.Verify().m_bIntact) << journal.Verify().m_strProblem.toStdString();
    }
    // The same journal as the layout before would have left it.
    Sqlite(Path(),
           "DROP TRIGGER steps_counted; DROP TRIGGER steps_recounted;"
           "CREATE TRIGGER steps_counted AFTER INSERT ON steps BEGIN"
           " UPDATE runs SET passed = passed + (NEW.judgment = 2),"
           " failed = failed + (NEW.judgment = 1) WHERE id = NEW.run; END;"
           "CREATE TRIGGER steps_recounted AFTER UPDATE OF judgment ON steps BEGIN"
           " UPDATE runs SET passed = passed + (NEW.judgment = 2) - (OLD.judgment = 2),"
           " failed = failed + (NEW.judgment = 1) - (OLD.judgment = 1) WHERE id = NEW.run; END;"
           "UPDATE runs SET passed = (SELECT count(*) FROM steps WHERE run = runs.id AND judgment = 2),"
           " failed = (SELECT count(*) FROM steps WHERE run = runs.id AND judgment = 1);"
           "PRAGMA user_version = 3");
    {
        CJournal reader;
        ASSERT_TRUE(reader.OpenForReading(Folder()));
        EXPECT_EQ(counts(reader), std::make_tuple(2, 2, 1));
        EXPECT_TRUE(reader.Verify().m_bIntact) << reader.Verify().m_strProblem.toStdString();
    }
    CJournal journal;
    ASSERT_TRUE(journal.Open(Folder()));
    EXPECT_EQ(Sqlite(Path(), "PRAGMA user_version"), QStringLiteral("4"));
    EXPECT_EQ(counts(journal), std::make_tuple(2, 1, 1));
    EXPECT_TRUE(journal.Verify().m_bIntact) << journal.Verify().m_strProblem.toStdString();
    ASSERT_TRUE(journal.SetSteps(1, {JOURNAL_STEP{0, 0, JUDGE_PASS, {}}}, "judgment", "佐藤", 2000));
    EXPECT_EQ(counts(journal), std::make_tuple(2, 2, 0));
    EXPECT_TRUE(journal.Verify().m_bIntact);
}

} // namespace torvex
