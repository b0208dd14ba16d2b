#include "config/CalibrationGate.h"
#include "config/CalibrationSetting.h"
#include "journal/Journal.h"
#include "results/ReportReader.h"
#include "support/TorvexProcess.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace torvex {

namespace {

const QString kExamples = QStringLiteral(TORVEX_TEST_DATA_DIR "/../examples/");

// JSON Lines: one object a line, nothing else.
QList<QJsonObject> JsonLines(const QString& out) {
    QList<QJsonObject> objects;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_TRUE(doc.isObject()) << line.toStdString() << ": " << error.errorString().toStdString();
        objects << doc.object();
    }
    return objects;
}

// Exit code of `torvex ARGS > /dev/full`.
int ExitIntoFullDisk(const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(kTorvexProgram, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

} // namespace

// A run killed outright after two completed steps: both judgments are in the
// journal, in its history and in the report written from it.
TEST(CliJournal, KilledRunKeepsItsJudgments) {
    QTemporaryDir logs;
    QProcess p;
    // 10 s steps at a time scale of 5: two seconds each, time enough to kill
    // the run between the second and the third step's end.
    p.start(kTorvexProgram, {"run", kExamples + "three_steps.tvx", "--simulate", "--time-scale", "5", "--yes",
                             "--log-folder", logs.path()});
    ASSERT_TRUE(p.waitForStarted());
    QString out;
    for (int i = 0; i < 600 && out.count(QStringLiteral("end\t")) < 2; ++i) {
        p.waitForReadyRead(50);
        out += QString::fromUtf8(p.readAllStandardOutput());
    }
    ASSERT_EQ(out.count(QStringLiteral("\t合格\n")), 2) << out.toStdString();
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_FALSE(out.contains("summary:"));

    const TORVEX_RUN list = RunTorvex({"history", "--format", "json"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QList<QJsonObject> runs = JsonLines(list.out);
    ASSERT_EQ(runs.size(), 1) << list.out.toStdString();
    const QJsonObject run = runs[0];
    EXPECT_TRUE(run["ended"].isNull());
    EXPECT_EQ(run["outcome"].toString(), "unfinished");
    EXPECT_EQ(run["tab"].toString(), "MANUAL");
    EXPECT_EQ(run["passed"].toInt(), 2);
    EXPECT_TRUE(run["file"].toString().endsWith("three_steps.tvx"));
    const QString id = QString::number(run["id"].toInteger());

    const TORVEX_RUN show = RunTorvex({"history", "show", id});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    const QStringList lines = show.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << show.out.toStdString(); // a header and three steps
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("-\t1\t合格\t")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("-\t2\t合格\t")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("-\t3\t------\t"))); // running when killed

    const TORVEX_RUN json = RunTorvex({"history", "show", id, "--format", "json"});
    const QList<QJsonObject> steps = JsonLines(json.out);
    ASSERT_EQ(steps.size(), 3);
    EXPECT_TRUE(steps[1]["entry"].isNull());
    EXPECT_EQ(steps[1]["step"].toInt(), 2);
    EXPECT_EQ(steps[1]["judgment"].toString(), "pass");
    EXPECT_FALSE(steps[1]["ended"].isNull());
    EXPECT_TRUE(steps[2]["ended"].isNull());

    // The same records in CSV: a header, then a line each.
    const TORVEX_RUN csv = RunTorvex({"history", "--format", "csv"});
    EXPECT_EQ(csv.out.section('\n', 0, 0), "id,started,ended,file,tab,model,outcome,steps_run,passed,failed");
    EXPECT_TRUE(csv.out.section('\n', 1, 1).startsWith(id + ',')) << csv.out.toStdString();
    const TORVEX_RUN showCsv = RunTorvex({"history", "show", id, "--format", "csv"});
    EXPECT_TRUE(showCsv.out.startsWith("entry,step,judgment,comment,started,ended\n,1,pass,,"))
        << showCsv.out.toStdString();

    // Output that cannot be written is a failure, whichever the form.
    for (const QStringList& args : {QStringList{"history"}, QStringList{"history", "--format", "json"},
                                    QStringList{"history", "show", id}})
        EXPECT_EQ(ExitIntoFullDisk(args), 1) << args.join(' ').toStdString();

    const QString report = logs.path() + "/killed.xlsx";
    const TORVEX_RUN written = RunTorvex({"report", "--run", id, "--out", report});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    const REPORT_BOOK book = ReadReportBook(report);
    ASSERT_TRUE(book.m_bRead) << book.m_strError.toStdString();
    EXPECT_EQ(book.Text(1, "B11"), QStringLiteral("合格"));
    EXPECT_EQ(book.Text(1, "B12"), QStringLiteral("合格"));
    EXPECT_EQ(book.Text(1, "B13"), QStringLiteral("------"));
    EXPECT_EQ(book.Text(1, "B6"), QStringLiteral("------"));
}

// What an auditor does with a run: the journal verifies, the run exports
// whole with who ran it with what, and its report names the chain head the
// journal still holds; a record removed from the end is then found.
TEST(CliJournal, AnAuditorChecksARunAgainstItsReport) {
    QTemporaryDir logs;
    const QString report = logs.path() + "/run.xlsx";
    const TORVEX_RUN run = RunTorvex({"run", kExamples + "three_steps.tvx", "--simulate", "--time-scale",
                                      "50", "--yes", "--log-folder", logs.path(), "--report", report});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const TORVEX_RUN verify = RunTorvex({"history", "verify"});
    EXPECT_EQ(verify.exitCode, 0) << verify.out.toStdString() << verify.err.toStdString();
    EXPECT_TRUE(verify.out.startsWith("intact: ")) << verify.out.toStdString();

    const TORVEX_RUN exported = RunTorvex({"history", "export", "1", "--format", "json"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(exported.out.toUtf8()).object();
    const QJsonObject equipment = doc["equipment"].toObject();
    EXPECT_FALSE(equipment["operator"].toString().isEmpty());
    EXPECT_FALSE(equipment["program"].toObject()["build"].toString().isEmpty());
    EXPECT_FALSE(equipment["instrument"].toObject()["identity"].toString().isEmpty())
        << exported.out.toStdString();
    EXPECT_FALSE(equipment["port"].toObject()["path"].toString().isEmpty());
    EXPECT_EQ(equipment["sourceSha256"].toString().size(), 64);
    EXPECT_EQ(doc["steps"].toArray().size(), 3);
    EXPECT_TRUE(doc["chain"].toObject()["intact"].toBool());
    const QString head = doc["chain"].toObject()["head"].toObject()["sha256"].toString();
    ASSERT_EQ(head.size(), 64);

    // The head the report carries is the run's head in the journal.
    QProcess props;
    props.start("/usr/bin/python3", {"-c",
                                     "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
                                     ".read('docProps/custom.xml').decode())",
                                     report});
    ASSERT_TRUE(props.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(props.readAllStandardOutput()).contains(head));
    const TORVEX_RUN show = RunTorvex({"history", "show", "1"});
    EXPECT_TRUE(show.err.contains(head)) << show.err.toStdString();
    EXPECT_EQ(RunTorvex({"history", "verify", "1", "--head", head.toUpper()}).exitCode, 0);

    // The run's last record and the head removed together: the rest still
    // chains, but the report's head is no longer there.
    const QString journal = CJournal::DefaultFolder() + "/" + CJournal::FileName();
    QProcess sqlite;
    sqlite.start("sqlite3", {journal, "DELETE FROM events WHERE id = (SELECT max(id) FROM events);"
                                      " UPDATE chain_head SET last = (SELECT max(id) FROM events),"
                                      " hash = (SELECT hash FROM events ORDER BY id DESC LIMIT 1)"});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    const TORVEX_RUN cut = RunTorvex({"history", "verify", "--head", head});
    EXPECT_EQ(cut.exitCode, 1) << cut.out.toStdString();
    EXPECT_TRUE(cut.out.startsWith("not intact: ")) << cut.out.toStdString();
}

// With the calibration gate on and the due date passed, START is refused
// unless a reason is given; the journal keeps the reason and what the
// calibration was. Gate off, the same run starts without a question.
TEST(CliJournal, ACalibrationPastItsDateStartsOnlyWithAReason) {
    CCalibrationSetting().SaveNextDate(2020, 1, 31);
    QTemporaryDir logs;
    const QStringList args = {"run",          kExamples + "three_steps.tvx",
                              "--simulate",   "--time-scale",
                              "50",           "--yes",
                              "--log-folder", logs.path()};
    const auto lastRun = [] {
        const QList<QJsonObject> runs = JsonLines(RunTorvex({"history", "--format", "json"}).out);
        return runs.isEmpty() ? QJsonObject() : runs.first();
    };

    const TORVEX_RUN open = RunTorvex(args);
    EXPECT_EQ(open.exitCode, 0) << open.out.toStdString();
    EXPECT_FALSE(open.out.contains("question: " + QStringLiteral("校正予定日")));

    CCalibrationGate::SetEnabled(true);
    const TORVEX_RUN refused = RunTorvex(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains("refused (no --calibration-reason given)")) << refused.out.toStdString();
    EXPECT_TRUE(refused.out.contains("not started")) << refused.out.toStdString();
    EXPECT_EQ(lastRun()["id"].toInteger(), 1); // no run was journalled

    const TORVEX_RUN reason = RunTorvex(args + QStringList{"--calibration-reason", "校正業者の引取り待ち"});
    EXPECT_EQ(reason.exitCode, 0) << reason.out.toStdString();
    const qint64 id = lastRun()["id"].toInteger();
    EXPECT_EQ(id, 2);
    const QJsonObject doc =
        QJsonDocument::fromJson(
            RunTorvex({"history", "export", QString::number(id), "--format", "json"}).out.toUtf8())
            .object();
    const QJsonObject calibration = doc["equipment"].toObject()["calibration"].toObject();
    EXPECT_EQ(calibration["due"].toString(), "2020-01-31");
    EXPECT_TRUE(calibration["passed"].toBool());
    EXPECT_TRUE(calibration["refusesStart"].toBool());
    EXPECT_EQ(calibration["reason"].toString(), QStringLiteral("校正業者の引取り待ち"));
    bool bNoted = false;
    for (const QJsonValue& r : doc["records"].toArray())
        bNoted |= r["kind"].toString() == "calibration-override" &&
                  r["text"].toString() == QStringLiteral("校正業者の引取り待ち") &&
                  !r["who"].toString().isEmpty();
    EXPECT_TRUE(bNoted) << QJsonDocument(doc["records"].toArray()).toJson().toStdString();
    EXPECT_EQ(RunTorvex({"run", "x.tvx", "--simulate", "--calibration-reason", " "}).exitCode, 2);
}

// Exit codes of the journal's commands.
TEST(CliJournal, ExitCodes) {
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{"history"}, 0},                                 // no journal yet: no runs
        {{"history", "show", "7"}, 1},                    // unknown run
        {{"report", "--run", "7", "--out", "x.xlsx"}, 1}, // unknown run
        {{"history", "--format", "xml"}, 2},
        {{"history", "show"}, 2},
        {{"history", "show", "abc"}, 2},
        {{"report", "--run", "1"}, 2}, // no --out
        {{"history", "verify"}, 1},    // no journal to verify
        {{"history", "export", "7", "--format", "json"}, 1},
        {{"history", "export", "7"}, 2}, // JSON only
        {{"history", "verify", "abc"}, 2},
        {{"history", "--amendments"}, 2},
        {{"history", "show", "1", "--head", "00"}, 2},
    };
    for (const auto& c : cases) {
        const TORVEX_RUN r = RunTorvex(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    }
}

} // namespace torvex
