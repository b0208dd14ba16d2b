/*
 * Turns one run of the journal into a single JSON document and stamps a report with the run's
 * chain head. ExportRun reads the run, its step rows, amendments and records from CJournal, and
 * rebuilds the tests from the stored source so every step is listed, not only the ones touched. It
 * then adds the head and the verification result; a failed read or rebuild yields nothing.
 * TimeOrNull, Embedded and RecordJson shape the individual values.
 */
#include "journal/JournalExport.h"

#include "journal/JournalChain.h"
#include "journal/JournalRun.h"
#include "model/ExecData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <map>

namespace torvex {

namespace {

// A negative time means "not set" and becomes null. Otherwise the time is written in UTC with
// milliseconds, so 1500 gives a point 1.5 seconds past the epoch.
QJsonValue TimeOrNull(qint64 ms) {
    return ms < 0 ? QJsonValue(QJsonValue::Null)
                  : QJsonValue(QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(Qt::ISODateWithMs));
}

// A stored JSON text as its value; null when empty, the text itself when it is not JSON.
QJsonValue Embedded(const QByteArray& json) {
    if (json.isEmpty()) return QJsonValue::Null;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // A JSON array also fails isObject(), so an array is kept as its raw text and not embedded.
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QString::fromUtf8(json));
}

QJsonObject RecordJson(const JOURNAL_RECORD& r) {
    // The run id is left out, since the document is about one run.
    return QJsonObject{
        {"id", r.m_nId},
        {"at", TimeOrNull(r.m_msAt)},
        {"kind", r.m_strKind},
        {"entry", JsonOfColumn(r.m_entry)},
        {"step", JsonOfColumn(r.m_step)},
        {"judgment", JsonOfColumn(r.m_judgment)},
        {"text", JsonOfColumn(r.m_text)},
        {"who", JsonOfColumn(r.m_who)},
        {"was_judgment", JsonOfColumn(r.m_wasJudgment)},
        {"was_text", JsonOfColumn(r.m_wasText)},
        {"data", r.m_data.isNull() ? QJsonValue(QJsonValue::Null) : Embedded(r.m_data.toString().toUtf8())},
        {"before_chain", r.m_bBeforeChain},
        {"sha256", HashText(r.m_hash)}};
}

} // namespace

QString HashText(const QByteArray& hash) {
    return QString::fromLatin1(hash.toHex());
}

void TieReportToRun(CReportData& data, const CJournal& journal, qint64 nRun) {
    // A run id of zero or below skips the lookup and yields an invalid head, so the report is left
    // untouched.
    const JOURNAL_HEAD head = nRun > 0 ? journal.RunHead(nRun) : JOURNAL_HEAD();
    if (!head.IsValid()) return;
    data.m_nJournalRun = nRun;
    data.m_nJournalRecord = head.m_nRecord;
    data.m_strJournalHead = HashText(head.m_hash);
}

std::optional<QJsonObject> ExportRun(const CJournal& journal, qint64 nRun) {
    const std::optional<JOURNAL_RUN> run = journal.Run(nRun);
    if (!run) return std::nullopt;
    const std::vector<JOURNAL_STEP> touched = journal.Steps(nRun);
    // Steps() signals failure through ReadFailed() rather than its return value, so an empty list
    // alone cannot be trusted.
    if (journal.ReadFailed()) return std::nullopt;
    std::vector<CSettingData> tests;
    if (!RebuildTests(*run, touched, tests)) return std::nullopt;

    // Keys are zero-based entry and step indices, the same as the positions in the rebuilt tests.
    std::map<std::pair<int, int>, const JOURNAL_STEP*> times;
    for (const JOURNAL_STEP& s : touched)
        times[{s.m_nEntry, s.m_nStep}] = &s;
    QJsonArray steps;
    for (size_t e = 0; e < tests.size(); ++e)
        for (size_t i = 0; i < tests[e].m_listExec.size(); ++i) {
            const CExecData& step = tests[e].m_listExec[i];
            const auto found = times.find({int(e), int(i)});
            // Entry and step numbers are written one-based, so the first step of the first test is
            // entry 1, step 1. A step with no journal row gets null times.
            steps.append(
                QJsonObject{{"entry", qint64(e) + 1},
                            {"step", qint64(i) + 1},
                            {"judgment", JudgeWord(step.m_nJudge)},
                            {"comment", step.m_strComment},
                            {"started", TimeOrNull(found == times.end() ? -1 : found->second->m_msStarted)},
                            {"ended", TimeOrNull(found == times.end() ? -1 : found->second->m_msEnded)}});
        }

    QJsonArray amendments;
    // Amendment positions are also shifted from zero-based to one-based.
    for (const JOURNAL_AMENDMENT& a : journal.Amendments(nRun))
        amendments.append(QJsonObject{{"record", a.m_nRecord},
                                      {"at", TimeOrNull(a.m_msAt)},
                                      {"who", a.m_strWho},
                                      {"kind", a.m_strKind},
                                      {"entry", a.m_nEntry + 1},
                                      {"step", a.m_nStep + 1},
                                      {"judgment_before", JudgeWord(a.m_nJudgeBefore)},
                                      {"judgment_after", JudgeWord(a.m_nJudgeAfter)},
                                      {"comment_before", a.m_strCommentBefore},
                                      {"comment_after", a.m_strCommentAfter}});

    QJsonArray records;
    // The callback returns true for every record. A false result from ForEachRecord discards the
    // whole export.
    if (!journal.ForEachRecord(nRun, [&records](const JOURNAL_RECORD& r) {
            records.append(RecordJson(r));
            return true;
        }))
        return std::nullopt;

    const JOURNAL_HEAD head = journal.RunHead(nRun);
    const JOURNAL_VERIFICATION v = journal.Verify(nRun);
    // problem is given only when the chain is not intact, and is null otherwise.
    QJsonObject chain{{"head", head.IsValid() ? QJsonValue(QJsonObject{{"record", head.m_nRecord},
                                                                       {"sha256", HashText(head.m_hash)}})
                                              : QJsonValue(QJsonValue::Null)},
                      {"intact", v.m_bIntact},
                      {"problem", v.m_bIntact ? QJsonValue(QJsonValue::Null) : QJsonValue(v.m_strProblem)},
                      {"records_before_chain", v.m_nBeforeChain}};

    QJsonObject runObject{{"id", run->m_nId},
                          {"started", TimeOrNull(run->m_msStarted)},
                          {"ended", TimeOrNull(run->m_msEnded)},
                          {"outcome", run->IsFinished() ? QJsonValue(OutcomeName(run->m_nOutcome))
                                                        : QJsonValue(QStringLiteral("unfinished"))},
                          {"file", run->m_strFile},
                          {"tab", RunTabName(run->m_nTab)},
                          {"instrument", run->m_strInstrument},
                          {"version", run->m_strVersion},
                          {"steps_run", run->m_nStepsRun},
                          {"passed", run->m_nPassed},
                          {"failed", run->m_nFailed}};
    return QJsonObject{{"run", runObject},
                       {"equipment", Embedded(run->m_equipment)},
                       {"test_information", Embedded(run->m_property)},
                       {"steps", steps},
                       {"amendments", amendments},
                       {"records", records},
                       {"chain", chain}};
}

} // namespace torvex
