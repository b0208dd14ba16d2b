// torvex history: the runs kept in the journal, one run's steps, and the report
// of a journalled run (torvex report --run).
#include "cli/Commands.h"

#include "files/TabCode.h"
#include "instrument/TorvexCntl.h"
#include "journal/Journal.h"
#include "journal/JournalExport.h"
#include "journal/JournalRun.h"
#include "model/ExecData.h"
#include "results/RecordListing.h"
#include "results/ReportWriter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <map>

namespace torvex {

namespace {

// Passed to ParseCommand, which prints it for --help.
const char* kUsage = "Usage: torvex history [--format tsv|csv|json]\n"
                     "       torvex history show ID [--amendments] [--format tsv|csv|json]\n"
                     "       torvex history verify [ID] [--head SHA256]\n"
                     "       torvex history export ID --format json\n"
                     "\n"
                     "Lists the runs the journal holds, newest first: id, started, ended (empty\n"
                     "while a run never ended), file, tab, model, outcome (completed, stopped,\n"
                     "error, lost, ended, or unfinished), steps_run, passed, failed.\n"
                     "`show ID` prints every step of one run: entry, step, judgment, comment,\n"
                     "when it last started and ended, then on stderr the run's chain head (its\n"
                     "last record and that record's SHA-256, as its report's properties hold it).\n"
                     "--amendments lists instead every judgment or comment changed after it was\n"
                     "recorded: record, at, who, kind, entry, step, the judgment and comment\n"
                     "before and after.\n"
                     "`verify` recomputes the journal's chain of records and checks the runs, their\n"
                     "data and steps against it (with ID, that run's rows); --head checks that\n"
                     "the record a report names is still the one it was.\n"
                     "`export` writes one run whole (its equipment, steps, amendments, records\n"
                     "and chain) as one JSON document.\n"
                     "\n"
                     "  --format FORM   tsv (the default): a header line, then a line per record;\n"
                     "                  tab, new line and backslash in a text as \\t, \\n, \\\\;\n"
                     "                  `show` writes the entry as - outside a sequence and the\n"
                     "                  judgment as the step list shows it. csv: the same header,\n"
                     "                  fields quoted where needed. json: one JSON object per line\n"
                     "                  (JSON Lines). In csv and json a missing value is empty or\n"
                     "                  null and the judgment is pass, fail or empty.\n"
                     "\n"
                     "The records are written as they are read, whatever the journal's size.\n"
                     "The journal is ~/.local/share/Kelvora/TORVEX_Pilot/journal.sqlite.\n"
                     "Exit codes: 0 done (verify: intact), 1 unknown run, journal unreadable or\n"
                     "output not written (verify: a record changed, put in or removed), 2 wrong\n"
                     "usage.\n";

const QCommandLineOption kAmendmentsOption(QStringLiteral("amendments"),
                                           QStringLiteral("List the amendments of the run's steps."));
const QCommandLineOption
    kHeadOption(QStringLiteral("head"),
                QStringLiteral("The chain head a report names, to check against the journal."),
                QStringLiteral("SHA256"));

// A negative time means none and gives an empty string. The local time is turned into a fixed
// offset of that zone, so the ISO text states the offset.
QString Time(qint64 ms) {
    if (ms < 0) return QString();
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

QString ModelName(uint32_t ulModel) {
    QString name;
    if (!CTorvexCntl::GetModelName(int32_t(ulModel), name)) name = QStringLiteral("TORVEX ???");
    return name;
}

// A run that never finished has no outcome, so it is named "unfinished".
QString OutcomeText(const JOURNAL_RUN& r) {
    return r.IsFinished() ? OutcomeName(r.m_nOutcome) : QStringLiteral("unfinished");
}

// One name per field, in the order WriteRun writes them. kStepKeys and kAmendmentKeys likewise
// follow ShowRun's and ShowAmendments' field order.
const std::vector<const char*> kRunKeys = {"id",    "started", "ended",     "file",   "tab",
                                           "model", "outcome", "steps_run", "passed", "failed"};
const std::vector<const char*> kStepKeys = {"entry", "step", "judgment", "comment", "started", "ended"};
const std::vector<const char*> kAmendmentKeys = {
    "record",         "at",           "who", "kind", "entry", "step", "judgment_before", "judgment_after",
    "comment_before", "comment_after"};

// A negative time is written as a missing value rather than as text.
void TimeField(CRecordListing& out, qint64 ms) {
    if (ms < 0)
        out.Null();
    else
        out.Text(Time(ms));
}

void WriteRun(CRecordListing& out, const JOURNAL_RUN& r) {
    out.Number(r.m_nId);
    TimeField(out, r.m_msStarted);
    TimeField(out, r.m_msEnded);
    out.Text(r.m_strFile);
    out.Text(RunTabName(r.m_nTab));
    out.Text(ModelName(r.m_ulModel));
    out.Text(OutcomeText(r));
    out.Number(r.m_nStepsRun);
    out.Number(r.m_nPassed);
    out.Number(r.m_nFailed);
    out.EndRecord();
}

// Opens the journal for reading; a missing journal holds no runs.
bool OpenJournal(CJournal& journal, bool& bMissing) {
    // A journal file that does not exist is not an error: the call succeeds with bMissing set, and
    // the listing prints only its header. Only a journal that exists but cannot be opened fails.
    bMissing = !QFileInfo::exists(CJournal::DefaultFolder() + "/" + CJournal::FileName());
    if (bMissing) return true;
    if (journal.OpenForReading()) return true;
    Err(QString("torvex: the journal cannot be read: %1\n").arg(journal.LastError()));
    return false;
}

// Rejects text that is not a number, and also 0 and negatives. So "12" gives 12, while "0", "-3"
// and "x" fail, which leaves 0 free to mean "no id" in VerifyJournal.
bool ParseId(const QString& text, qint64& nId) {
    bool ok = false;
    nId = text.toLongLong(&ok);
    return ok && nId > 0;
}

// A run with its steps, or an error told on stderr.
bool LoadRun(const QString& command, qint64 nId, CJournal& journal, JOURNAL_RUN& run,
             std::vector<JOURNAL_STEP>& steps) {
    // A missing journal is reported as "no run". A failed lookup is told apart as damage or
    // absence by ReadFailed.
    bool bMissing = false;
    if (!OpenJournal(journal, bMissing)) return false;
    const std::optional<JOURNAL_RUN> r = bMissing ? std::nullopt : journal.Run(nId);
    if (!r) {
        // A run that cannot be read is not a run that is not there.
        if (journal.ReadFailed())
            Err(QString("torvex %1: the journal is damaged: %2\n").arg(command, journal.LastError()));
        else
            Err(QString("torvex %1: no run %2 in the journal\n").arg(command).arg(nId));
        return false;
    }
    run = *r;
    steps = journal.Steps(nId);
    // Steps returns only a vector, so the read is checked afterwards to catch a damaged journal.
    if (journal.ReadFailed()) {
        Err(QString("torvex %1: the journal is damaged: %2\n").arg(command, journal.LastError()));
        return false;
    }
    return true;
}

// The run's amendments, oldest first.
int ShowAmendments(const CJournal& journal, const JOURNAL_RUN& run, int nFormat) {
    // The entry column is "-" in TSV outside a sequence and null in csv and json. Entries and
    // steps are stored from 0 and shown from 1, so step index 0 prints as 1.
    const bool bTable = nFormat == STEP_FORMAT_TSV;
    CRecordListing out(nFormat, kAmendmentKeys, WriteOut);
    out.WriteHeader();
    for (const JOURNAL_AMENDMENT& a : journal.Amendments(run.m_nId)) {
        if (!out.Ok()) break;
        out.Number(a.m_nRecord);
        TimeField(out, a.m_msAt);
        out.Text(a.m_strWho);
        out.Text(a.m_strKind);
        if (run.m_nTab == TAB_SEQUENCE)
            out.Number(qint64(a.m_nEntry) + 1);
        else if (bTable)
            out.Text(QStringLiteral("-"));
        else
            out.Null();
        out.Number(qint64(a.m_nStep) + 1);
        out.Text(JudgeWord(a.m_nJudgeBefore));
        out.Text(JudgeWord(a.m_nJudgeAfter));
        out.Text(a.m_strCommentBefore);
        out.Text(a.m_strCommentAfter);
        out.EndRecord();
    }
    return EXIT_OK;
}

// Written to stderr, so stdout holds only the step records.
void TellHead(const CJournal& journal, qint64 nId) {
    const JOURNAL_HEAD head = journal.RunHead(nId);
    if (head.IsValid())
        Err(QString("chain head of run %1: record %2, sha256 %3\n")
                .arg(nId)
                .arg(head.m_nRecord)
                .arg(HashText(head.m_hash)));
    else
        Err(QString("run %1 has no chained record yet\n").arg(nId));
}

// The journal keeps only the steps a run touched. RebuildTests rebuilds the full step lists, and
// the times map fills in started and ended per (entry, step). A step that was never touched gets
// -1, which is written as a missing time.
int ShowRun(qint64 nId, int nFormat, bool bAmendments) {
    CJournal journal;
    JOURNAL_RUN run;
    std::vector<JOURNAL_STEP> touched;
    if (!LoadRun("history", nId, journal, run, touched)) return EXIT_FAILED;
    if (bAmendments) return ShowAmendments(journal, run, nFormat);
    TellHead(journal, nId);
    std::vector<CSettingData> tests;
    if (!RebuildTests(run, touched, tests)) {
        Err(QString("torvex history: run %1 cannot be read back\n").arg(nId));
        return EXIT_FAILED;
    }
    std::map<std::pair<int, int>, const JOURNAL_STEP*> times;
    for (const JOURNAL_STEP& s : touched)
        times[{s.m_nEntry, s.m_nStep}] = &s;
    const bool bSequence = run.m_nTab == TAB_SEQUENCE;
    // TSV keeps the step list's words; the other forms are for programs.
    const bool bTable = nFormat == STEP_FORMAT_TSV;

    CRecordListing out(nFormat, kStepKeys, WriteOut);
    out.WriteHeader();
    // out.Ok() in both loop conditions stops writing at the first output failure.
    for (size_t e = 0; e < tests.size() && out.Ok(); ++e) {
        std::vector<CExecData>& list = tests[e].m_listExec;
        for (size_t i = 0; i < list.size() && out.Ok(); ++i) {
            const auto found = times.find({int(e), int(i)});
            CExecData& step = list[i];
            if (bSequence)
                out.Number(qint64(e) + 1);
            else if (bTable)
                out.Text(QStringLiteral("-"));
            else
                out.Null();
            out.Number(qint64(i) + 1);
            out.Text(bTable ? step.GetText(COL_JUDGE) : JudgeWord(step.m_nJudge));
            out.Text(step.m_strComment);
            TimeField(out, found == times.end() ? -1 : found->second->m_msStarted);
            TimeField(out, found == times.end() ? -1 : found->second->m_msEnded);
            out.EndRecord();
        }
    }
    return EXIT_OK;
}

// Recomputes the chain; with a head, checks that its record is still there as it was.
int VerifyJournal(qint64 nId, const QString& strHead) {
    CJournal journal;
    bool bMissing = false;
    if (!OpenJournal(journal, bMissing)) return EXIT_FAILED;
    if (bMissing) {
        Err("torvex history verify: there is no journal\n");
        return EXIT_FAILED;
    }
    if (nId > 0 && !journal.Run(nId)) {
        Err(journal.ReadFailed()
                ? QString("torvex history verify: the journal is damaged: %1\n").arg(journal.LastError())
                : QString("torvex history verify: no run %1 in the journal\n").arg(nId));
        return EXIT_FAILED;
    }
    const JOURNAL_VERIFICATION v = journal.Verify(nId > 0 ? nId : -1);
    if (!v.m_bIntact) {
        Out(QString("not intact: %1\n").arg(v.m_strProblem));
        return EXIT_FAILED;
    }
    if (!strHead.isEmpty()) {
        const qint64 nRecord = journal.FindHead(strHead);
        if (nRecord == 0) {
            Out(QString("not intact: no record has the chain head %1: the records up to it were changed or "
                        "removed\n")
                    .arg(strHead));
            return EXIT_FAILED;
        }
        Out(QString("the chain head %1 is record %2\n").arg(strHead.toLower()).arg(nRecord));
    }
    Out(QString("intact: %1 records, %2 of them made before the journal was chained (chained when it was "
                "brought up to date); head: record %3, sha256 %4\n")
            .arg(v.m_nRecords)
            .arg(v.m_nBeforeChain)
            .arg(v.m_head.m_nRecord)
            .arg(HashText(v.m_head.m_hash)));
    // Out can fail on a closed stdout, so the exit code reports any output error.
    return OutputError() ? EXIT_FAILED : EXIT_OK;
}

// On failure the reason is chosen in order: a damaged journal, then a run that exists but cannot
// be exported, then a run that is not there. Run is only consulted when the journal exists.
int ExportJson(qint64 nId) {
    CJournal journal;
    bool bMissing = false;
    if (!OpenJournal(journal, bMissing)) return EXIT_FAILED;
    const std::optional<QJsonObject> doc = bMissing ? std::nullopt : ExportRun(journal, nId);
    if (!doc) {
        if (journal.ReadFailed())
            Err(QString("torvex history: the journal is damaged: %1\n").arg(journal.LastError()));
        else if (!bMissing && journal.Run(nId))
            Err(QString("torvex history: run %1 cannot be read back\n").arg(nId));
        else
            Err(QString("torvex history: no run %1 in the journal\n").arg(nId));
        return EXIT_FAILED;
    }
    Out(QString::fromUtf8(QJsonDocument(*doc).toJson(QJsonDocument::Indented)));
    return OutputError() ? EXIT_FAILED : EXIT_OK;
}

} // namespace

// Dispatches on the first positional word: none lists the runs, while verify, show and export act
// on one id. The option pairings are checked before any work. Because the default format is TSV,
// `export 7` without --format json is a usage error, while `show 7 --amendments` reaches
// ShowRun(7, TSV, true).
int RunHistory(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption(kFormatOption);
    parser.addOption(kAmendmentsOption);
    parser.addOption(kHeadOption);
    if (const int nExit = ParseCommand("history", parser, args, kUsage); nExit != kGoOn) return nExit;
    int nFormat = STEP_FORMAT_TSV;
    if (!ReadStepFormat("history", parser, nFormat)) return EXIT_USAGE;
    const QStringList words = parser.positionalArguments();
    const QString word = words.isEmpty() ? QString() : words.first();
    if (parser.isSet(kAmendmentsOption) && word != "show")
        return UsageError("history", "--amendments goes with show");
    if (parser.isSet(kHeadOption) && word != "verify")
        return UsageError("history", "--head goes with verify");
    qint64 nId = 0;
    if (word == "verify") {
        if (words.size() > 2) return UsageError("history", "verify takes at most one run id");
        if (parser.isSet(kFormatOption)) return UsageError("history", "verify has no --format");
        if (words.size() == 2 && !ParseId(words[1], nId))
            return UsageError("history", QString("not a run id: %1").arg(words[1]));
        return VerifyJournal(nId, parser.value(kHeadOption).trimmed());
    }
    if (!words.isEmpty()) {
        if (word != "show" && word != "export")
            return UsageError("history", QString("unknown word %1").arg(word));
        if (words.size() != 2) return UsageError("history", QString("%1 takes one run id").arg(word));
        if (!ParseId(words[1], nId)) return UsageError("history", QString("not a run id: %1").arg(words[1]));
        if (word == "show") return ShowRun(nId, nFormat, parser.isSet(kAmendmentsOption));
        if (nFormat != STEP_FORMAT_JSON) return UsageError("history", "export writes --format json only");
        return ExportJson(nId);
    }
    CJournal journal;
    bool bMissing = false;
    if (!OpenJournal(journal, bMissing)) return EXIT_FAILED;
    CRecordListing out(nFormat, kRunKeys, WriteOut);
    out.WriteHeader();
    // The callback returns whether output still works. A false result from ForEachRun is reported
    // as an unreadable journal.
    if (!bMissing && !journal.ForEachRun(JOURNAL_FILTER(), [&out](const JOURNAL_RUN& r) {
            WriteRun(out, r);
            return out.Ok();
        })) {
        Err(QString("torvex history: the journal cannot be read: %1\n").arg(journal.LastError()));
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// torvex report --run ID --out OUT.xlsx: the report as it would have been
// written at the end of that run (and with the judgments given after it).
int RunJournalReport(const QString& idText, const QString& out) {
    // A missing --out is reported before the id is parsed.
    if (out.isEmpty()) return UsageError("report", "--out OUT.xlsx is missing");
    qint64 nId = 0;
    if (!ParseId(idText, nId)) return UsageError("report", QString("not a run id: %1").arg(idText));
    CJournal journal;
    JOURNAL_RUN run;
    std::vector<JOURNAL_STEP> steps;
    if (!LoadRun("report", nId, journal, run, steps)) return EXIT_FAILED;
    const std::optional<CReportData> data = ReportOfRun(run, steps);
    if (!data) {
        Err(QString("torvex report: run %1 cannot be read back\n").arg(nId));
        return EXIT_FAILED;
    }
    // A copy is made because the optional holds a const report, and TieReportToRun changes it.
    CReportData tied = *data;
    TieReportToRun(tied, journal, nId);
    return WriteReportTo(tied, out);
}

} // namespace torvex
