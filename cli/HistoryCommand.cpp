// torvex history: the runs kept in the journal, one run's steps, and the report
// of a journalled run (torvex report --run).
#include "cli/Commands.h"

#include "files/TabCode.h"
#include "instrument/TorvexCntl.h"
#include "journal/Journal.h"
#include "journal/JournalRun.h"
#include "model/ExecData.h"
#include "results/RecordListing.h"
#include "results/ReportWriter.h"

#include <QDateTime>
#include <QFileInfo>
#include <map>

namespace torvex {

namespace {

const char* kUsage = "Usage: torvex history [--format tsv|csv|json]\n"
                     "       torvex history show ID [--format tsv|csv|json]\n"
                     "\n"
                     "Lists the runs the journal holds, newest first: id, started, ended (empty\n"
                     "while a run never ended), file, tab, model, outcome (completed, stopped,\n"
                     "error, lost, ended, or unfinished), steps_run, passed, failed.\n"
                     "`show ID` prints every step of one run: entry, step, judgment, comment,\n"
                     "when it last started and ended.\n"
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
                     "Exit codes: 0 done, 1 unknown run, journal unreadable or output not\n"
                     "written, 2 wrong usage.\n";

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

QString OutcomeText(const JOURNAL_RUN& r) {
    return r.IsFinished() ? OutcomeName(r.m_nOutcome) : QStringLiteral("unfinished");
}

const std::vector<const char*> kRunKeys = {"id",    "started", "ended",     "file",   "tab",
                                           "model", "outcome", "steps_run", "passed", "failed"};
const std::vector<const char*> kStepKeys = {"entry", "step", "judgment", "comment", "started", "ended"};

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
    bMissing = !QFileInfo::exists(CJournal::DefaultFolder() + "/" + CJournal::FileName());
    if (bMissing) return true;
    if (journal.OpenForReading()) return true;
    Err(QString("torvex: the journal cannot be read: %1\n").arg(journal.LastError()));
    return false;
}

bool ParseId(const QString& text, qint64& nId) {
    bool ok = false;
    nId = text.toLongLong(&ok);
    return ok && nId > 0;
}

// A run with its steps, or an error told on stderr.
bool LoadRun(const QString& command, qint64 nId, CJournal& journal, JOURNAL_RUN& run,
             std::vector<JOURNAL_STEP>& steps) {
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
    if (journal.ReadFailed()) {
        Err(QString("torvex %1: the journal is damaged: %2\n").arg(command, journal.LastError()));
        return false;
    }
    return true;
}

int ShowRun(qint64 nId, int nFormat) {
    CJournal journal;
    JOURNAL_RUN run;
    std::vector<JOURNAL_STEP> touched;
    if (!LoadRun("history", nId, journal, run, touched)) return EXIT_FAILED;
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

} // namespace

int RunHistory(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption(kFormatOption);
    if (const int nExit = ParseCommand("history", parser, args, kUsage); nExit != kGoOn) return nExit;
    int nFormat = STEP_FORMAT_TSV;
    if (!ReadStepFormat("history", parser, nFormat)) return EXIT_USAGE;
    const QStringList words = parser.positionalArguments();
    if (!words.isEmpty()) {
        if (words.first() != "show")
            return UsageError("history", QString("unknown word %1").arg(words.first()));
        if (words.size() != 2) return UsageError("history", "show takes one run id");
        qint64 nId = 0;
        if (!ParseId(words[1], nId)) return UsageError("history", QString("not a run id: %1").arg(words[1]));
        return ShowRun(nId, nFormat);
    }
    CJournal journal;
    bool bMissing = false;
    if (!OpenJournal(journal, bMissing)) return EXIT_FAILED;
    CRecordListing out(nFormat, kRunKeys, WriteOut);
    out.WriteHeader();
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
    return WriteReportTo(*data, out);
}

} // namespace torvex
