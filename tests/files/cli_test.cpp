/*
 * Runs the command-line program as a child process on files made by the library's own writers, and
 * checks its exit code, standard output and standard error. The steps command is checked in
 * several forms: its default tab-separated table, the json, csv and tsv forms, and the sequence
 * layout with an entry column. Resave is checked to give back what the library reads. A table of
 * bad command lines and bad files fixes the exit code and the start of each message. Exit code 0
 * is success, 1 a file that cannot be read or used, 2 a bad command line, and 3 the oversized
 * condition in the table.
 */
#include "FilesTestUtil.h"
#include "support/TorvexProcess.h"

#include "files/DataFile.h"
#include "model/StepExpansion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace torvex {

namespace {

// Writes the condition with the data-file writer into the temporary folder and returns the full
// path, so a caller can pass it straight to the program.
QString WriteData(const QTemporaryDir& dir, const QString& name, const CSettingData& c) {
    CArchiveWriter w;
    WriteDataFile(c, w);
    WriteBytes(dir.filePath(name), w.Buffer());
    return dir.filePath(name);
}

} // namespace

TEST(Cli, StepsOfDataAndSequenceFiles) {
    QTemporaryDir dir;
    CSettingData c;
    c.m_ulMachineType = MODEL_K2;
    c.m_ulPola = 3; // two steps: "+" and "-"
    const QString tvx = WriteData(dir, "two.tvx", c);

    // No --model is given here and the K2 file is read. The K1 sequence below needs --model K1,
    // and a K2 file read as K1 is refused further down.
    TORVEX_RUN r = RunTorvex({"steps", tvx});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two steps, the empty rest after the last '\n'
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("No.\tテストレベル\t極性\t")));
    // The header has 23 tab-separated columns; its first three and its last heading are fixed
    // here.
    EXPECT_EQ(lines[0].split('\t').size(), 23);
    EXPECT_EQ(lines[0].split('\t').last(), QString::fromUtf8("外部トリガ入力"));
    EXPECT_EQ(lines[1].split('\t').value(0), "1");
    EXPECT_EQ(lines[1].split('\t').value(2), "+");
    EXPECT_EQ(lines[2].split('\t').value(2), "-");
    // Lines end in '\n' alone, with no "\r\n" pair.
    EXPECT_FALSE(r.out.contains('\r'));

    SequenceEntries entries;
    // Two entries hold 1 and 3 stored steps. The table then has a header, 1 + 3 = 4 step rows and
    // the empty rest after the last newline: six pieces after the split.
    for (int n : {1, 3}) {
        entries.push_back(std::make_unique<CSettingData>());
        entries.back()->m_ulMachineType = MODEL_K1;
        entries.back()->m_listExec.resize(size_t(n));
    }
    CArchiveWriter w;
    WriteSequenceFile(entries, w);
    WriteBytes(dir.filePath("s.tvxs"), w.Buffer());
    r = RunTorvex({"steps", dir.filePath("s.tvxs"), "--model", "K1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 6);
    // Each sequence row starts with the entry number from 1, then the step number within that
    // entry. Row 4 is therefore the third step of entry 2.
    EXPECT_TRUE(lines[0].startsWith("Entry\tNo.\t"));
    EXPECT_TRUE(lines[1].startsWith("1\t1\t"));
    EXPECT_TRUE(lines[4].startsWith("2\t3\t"));
}

TEST(Cli, ExitCodesAndMessages) {
    QTemporaryDir dir;
    CSettingData big;
    big.m_ulMachineType = MODEL_K2;
    // This condition expands to more steps than the program accepts, which is the case that exits
    // with 3. Its file's first 200 bytes make the truncated file below.
    big.m_valVolt = {VALUE_SWEEP, 200, 200, 5000, 10, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    big.m_ulPola = 3;
    big.m_valFreq = {VALUE_VARIABLE, 5000, 0, 0, 0, {1, 1, 1, 0, 0}, {5000, 10000, 20000, 0, 0}};
    const QString bigFile = WriteData(dir, "big.tvx", big);
    // The literal is split in two because a hex escape takes in every hex digit that follows, so
    // "\x03abc" would be one escape. The length 4 keeps all four bytes.
    WriteBytes(dir.filePath("junk.tvx"), QByteArray("\x03"
                                                    "abc",
                                                    4));
    WriteBytes(dir.filePath("cut.tvx"), ReadBytes(bigFile).left(200));
    WriteBytes(dir.filePath("empty.tvx"), QByteArray());
    const QString empty = dir.filePath("empty.tvx");
    // Each case gives the arguments, the expected exit code and the expected start of standard
    // error. An empty err checks the code alone.
    struct Case {
        QStringList args;
        int code;
        QString err; // start of stderr
    } cases[] = {
        {{"steps", bigFile},
         3,
         "現在のステップ数は2886ステップです。\nステップ数が1000以下となるように設定を変更してください。\n"},
        {{"steps", bigFile, "--model", "K1"},
         1,
         "アプリケーション起動時の試験器モデルとデータのモデルが一致しません\n"},
        {{"steps", dir.filePath("junk.tvx")},
         1,
         "TORVEX用リモートコントロールソフトのデータではありません\n"},
        {{"steps", dir.filePath("cut.tvx")}, 1, "予期しないファイル形式です。\n"},
        {{"steps", dir.filePath("none.tvx")}, 1, "torvex steps: no such file"},
        {{"steps", dir.path()}, 1, "torvex steps: " + dir.path() + " is a folder, not a file"},
        {{"steps", "/dev/null"}, 1, "torvex steps: /dev/null is not a regular file"},
        {{"report", dir.path(), "--out", dir.filePath("r.xlsx")},
         1,
         "torvex report: " + dir.path() + " is a folder"},
        {{"resave", dir.filePath("none.tvx"), dir.filePath("out.tvx")}, 1, "torvex resave: no such file"},
        // An empty file holds no condition: nothing is made up from it.
        {{"steps", empty}, 1, "torvex steps: " + empty + " is empty: it holds no test condition"},
        {{"resave", empty, dir.filePath("out.tvx")}, 1, "torvex resave: " + empty + " is empty"},
        {{"report", empty, "--out", dir.filePath("r.xlsx")}, 1, "torvex report: " + empty + " is empty"},
        {{"steps", bigFile, "--model", "K3"}, 2, "torvex steps: unknown model"},
        {{"steps"}, 2, "torvex steps: expects one FILE"},
        {{"resave", bigFile}, 2, "torvex resave: expects IN and OUT"},
        {{"resave", dir.filePath("junk.tvx"), dir.filePath("out.tvx")}, 1, "TORVEX用"},
        {{"resave", bigFile, dir.path() + "/no/such/folder/out.tvx"}, 1, ""},
        {{"steps", "--help"}, 0, ""},
        {{"resave", "--version"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        TORVEX_RUN r = RunTorvex(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(c.err.isEmpty() || r.err.startsWith(c.err)) << r.err.toStdString();
        // A usage error (code 2) prints exactly one line on standard error.
        if (c.code == 2) {
            EXPECT_EQ(r.err.count('\n'), 1);
        }
    }
    // No failing resave case leaves the output file behind, including the one whose input is junk.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.tvx")));

    // A file of the other model names the option that reads it.
    for (const QStringList& args :
         {QStringList{"steps", bigFile, "--model", "K1"},
          QStringList{"report", bigFile, "--model", "K1", "--out", dir.filePath("r.xlsx")}}) {
        const TORVEX_RUN r = RunTorvex(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("the file was made for the other model; try --model K2"))
            << r.err.toStdString();
    }

    // A name that is not UTF-8 is named as such, not "no such file".
    const QByteArray raw = QFile::encodeName(dir.path()) + "/\xff.tvx";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The shell rebuilds the same name with printf's octal \377, so the byte reaches the program's
    // argv as it is. $0 is the program and $1 is the folder.
    const TORVEX_RUN r = RunProgram(
        "/bin/sh",
        {"-c", "exec \"$0\" steps \"$(printf '%s/\\377.tvx' \"$1\")\"", kTorvexProgram, dir.path()},
        QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not valid UTF-8")) << r.err.toStdString();

    // So is a file that may not be read, with the reason.
    if (::geteuid() != 0) {
        const QString locked = WriteData(dir, "locked.tvx", big);
        // An empty permission set makes the file unreadable to its owner. The message must give
        // the path and then a reason after ": ".
        QFile::setPermissions(locked, QFileDevice::Permissions());
        const TORVEX_RUN l = RunTorvex({"steps", locked});
        EXPECT_EQ(l.exitCode, 1);
        EXPECT_TRUE(l.err.startsWith("torvex steps: cannot read " + locked + ": ")) << l.err.toStdString();
    }
}

TEST(Cli, ResaveWritesWhatTheProgramSaves) {
    QTemporaryDir dir;
    CSettingData c;
    c.m_ulMachineType = MODEL_K2;
    c.m_ulPola = 3;
    c.m_listExec.resize(1); // stored steps that are not the expansion
    const QString in = WriteData(dir, "in.tvx", c);
    // Resave of a data file writes the condition again with its fresh expansion. Here that is two
    // steps for the two polarities, not the one step stored in the input.
    ASSERT_EQ(RunTorvex({"resave", in, dir.filePath("out.tvx")}).exitCode, 0);
    CArchiveReader ar(ReadBytes(dir.filePath("out.tvx")));
    CSettingData read;
    std::vector<CExecData> steps;
    ASSERT_EQ(ReadDataFile(ar, MODEL_K2, read, steps), READ_OK);
    EXPECT_TRUE(read.SameBlockFields(c));
    EXPECT_EQ(steps.size(), 2u); // its own expansion

    SequenceEntries entries;
    entries.push_back(std::make_unique<CSettingData>());
    entries.back()->m_ulMachineType = MODEL_K2;
    entries.back()->m_strTestName = QString::fromUtf8("試験");
    entries.back()->m_listExec.resize(4);
    CArchiveWriter w;
    WriteSequenceFile(entries, w);
    WriteBytes(dir.filePath("in.tvxs"), w.Buffer());
    // The sequence entry keeps its four stored steps, and the output equals the input byte for
    // byte.
    ASSERT_EQ(RunTorvex({"resave", dir.filePath("in.tvxs"), dir.filePath("out.tvxs")}).exitCode, 0);
    // Steps read get the current model type, which the file does not carry.
    EXPECT_EQ(ReadBytes(dir.filePath("out.tvxs")), w.Buffer());
}

// The English forms carry the same steps as numbers in the record's units, one
// record per step; a name with separators or quotes stays one field.
TEST(Cli, StepsInEveryFormat) {
    QTemporaryDir dir;
    SequenceEntries entries;
    // The second name holds a comma, a space, quotes and a tab, which test the quoting of csv and
    // the escaping of tsv.
    for (const char* name : {"plain", "a,b \"c\"\td"}) {
        entries.push_back(std::make_unique<CSettingData>());
        CSettingData& c = *entries.back();
        c.m_ulMachineType = MODEL_K2;
        c.m_strTestName = QString::fromUtf8(name);
        c.m_listExec.resize(2);
        // Only step 2 of each entry gets frequency, burst, line sync and angle; step 1 keeps the
        // defaults.
        c.m_listExec[1].m_lFreq = 12345;
        c.m_listExec[1].m_lBurstDura = 125;
        c.m_listExec[1].m_nSync = 1;
        c.m_listExec[1].m_lAngle = 90;
    }
    // The last entry's first step is continuous, which leaves its pulse and burst fields empty.
    entries.back()->m_listExec[0].m_bContinuous = 1;
    CArchiveWriter w;
    WriteSequenceFile(entries, w);
    WriteBytes(dir.filePath("s.tvxs"), w.Buffer());
    const QString file = dir.filePath("s.tvxs");

    // These are the 19 field names in output order. Each json record carries all of them, and the
    // csv and tsv headers are exactly these names joined.
    const QStringList keys = {"entry",
                              "test_name",
                              "step",
                              "polarity",
                              "voltage_v",
                              "frequency_hz",
                              "pulse_count",
                              "burst_duration_us",
                              "burst_period_ms",
                              "test_time_s",
                              "output",
                              "output_detail",
                              "lines",
                              "line_sync",
                              "phase_angle_deg",
                              "alternating_polarity",
                              "continuous",
                              "modulated",
                              "external_trigger"};

    // json prints one object per line with no header, so four steps give five pieces after the
    // split.
    TORVEX_RUN r = RunTorvex({"steps", file, "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 5); // four steps, then the empty rest
    QList<QJsonObject> records;
    for (int i = 0; i < 4; ++i) {
        QJsonParseError error;
        const QJsonDocument d = QJsonDocument::fromJson(lines[i].toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
        records << d.object();
        EXPECT_EQ(records.back().keys().size(), keys.size());
    }
    EXPECT_EQ(records[1].value("entry").toInt(), 1);
    EXPECT_EQ(records[1].value("step").toInt(), 2);
    EXPECT_EQ(records[1].value("test_name").toString(), "plain");
    EXPECT_EQ(records[1].value("frequency_hz").toInt(), 12345);
    EXPECT_EQ(records[1].value("burst_duration_us").toInt(), 125);
    EXPECT_EQ(records[1].value("phase_angle_deg").toInt(), 90);
    EXPECT_EQ(records[1].value("line_sync").toString(), QString::fromUtf8("同期"));
    EXPECT_EQ(records[1].value("lines").toString(), "L, N , PE");
    EXPECT_EQ(records[1].value("continuous").toBool(true), false);
    EXPECT_TRUE(records[0].value("phase_angle_deg").isNull()); // not line-synchronised
    EXPECT_EQ(records[2].value("entry").toInt(), 2);
    EXPECT_EQ(records[2].value("test_name").toString(), QString::fromUtf8("a,b \"c\"\td"));
    EXPECT_TRUE(records[2].value("continuous").toBool());
    // A continuous step has no pulse count or burst values. They are null in json and empty fields
    // in csv.
    EXPECT_TRUE(records[2].value("pulse_count").isNull());
    EXPECT_TRUE(records[2].value("burst_duration_us").isNull());
    EXPECT_TRUE(records[2].value("burst_period_ms").isNull());

    // csv and tsv add a header line, so the split gives six pieces.
    r = RunTorvex({"steps", file, "--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], keys.join(','));
    // Values are in the record's units, such as 500 V, 12345 Hz, 125 us and 60 s. A field holding
    // a comma is quoted.
    EXPECT_EQ(
        lines[2],
        QString::fromUtf8(
            "1,plain,2,-,500,12345,75,125,300,60,CDN,単相,\"L, N , PE\",同期,90,false,false,false,false"));
    // csv doubles each quote inside a quoted field and keeps the tab as it is.
    EXPECT_TRUE(lines[3].startsWith("2,\"a,b \"\"c\"\"\td\",1,-,500,5000,,,,60,")) << lines[3].toStdString();

    // The joined --format=tsv form is accepted as well as the two-argument form.
    r = RunTorvex({"steps", file, "--format=tsv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], keys.join('\t'));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(lines[i].split('\t').size(), keys.size()) << lines[i].toStdString();
    // tsv has no quoting. The tab in the name is written as backslash-t while quotes and commas
    // stay, so every row still splits into exactly 19 fields.
    EXPECT_TRUE(lines[3].startsWith("2\ta,b \"c\"\\td\t1\t")) << lines[3].toStdString();

    // An unknown format is a usage error: code 2, with nothing on standard output.
    r = RunTorvex({"steps", file, "--format", "xml"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("torvex steps: unknown format")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// A sequence file is checked whole before its first step is printed: a file cut
// short prints nothing on standard output, only the message on standard error.
TEST(Cli, StepsOfABrokenSequenceFilePrintNothing) {
    QTemporaryDir dir;
    SequenceEntries entries;
    for (int i = 0; i < 3; ++i) {
        entries.push_back(std::make_unique<CSettingData>());
        entries.back()->m_ulMachineType = MODEL_K2;
        entries.back()->m_listExec.resize(200);
    }
    CArchiveWriter w;
    WriteSequenceFile(entries, w);
    // Cutting the last 30 bytes leaves the earlier entries whole. Any printing done before the end
    // is checked would therefore show up on standard output.
    WriteBytes(dir.filePath("cut.tvxs"), w.Buffer().left(w.Buffer().size() - 30));
    // The empty string runs the default table format with no --format option.
    for (const char* format : {"", "json", "csv"}) {
        QStringList args = {"steps", dir.filePath("cut.tvxs")};
        if (*format) args << "--format" << format;
        const TORVEX_RUN r = RunTorvex(args);
        EXPECT_EQ(r.exitCode, 1) << format;
        EXPECT_TRUE(r.out.isEmpty()) << format;
        EXPECT_EQ(r.err, QString::fromUtf8("予期しないファイル形式です。\n"));
    }
}

} // namespace torvex
