/*
 * Builds the tamper-evident hash chain over journal records and replays records into the state
 * each run should have. CanonicalRecord writes every field of a record as a tagged byte string,
 * and ChainHash hashes it together with the previous record's hash, starting from ChainStart's 32
 * zero bytes. ReadRecord and WellFormedRecord read rows selected in kRecordColumns order. The null
 * and typed-value helpers keep column values in the shapes that Put, JsonOfColumn and SameValue
 * compare. CJournalReplay::Apply folds records into one RUN_STATE per run so stored rows can be
 * checked against them, and StartData writes the JSON that a start record carries and Apply reads
 * back.
 */
#include "journal/JournalChain.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace torvex {

namespace {

// Whether a bound or read value stands for SQL NULL; a null QString or
// QByteArray is bound as NULL by the driver, so it counts as one here too.
bool IsNullValue(const QVariant& v) {
    // An invalid variant, or one built from a type with no value such as NullInteger(), is null at
    // once.
    if (v.isNull()) return true;
    if (v.typeId() == QMetaType::QString) return v.toString().isNull();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().isNull();
    return false;
}

// Bool counts as an integer, so true and false are written and compared as 1 and 0.
bool IsInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Each value ends with ';', and text and bytes carry their length, so no value can run into the
// next. For example, null gives "n;", 42 gives "i42;", and the text "ab" gives "t2:ab;".
void Put(QByteArray& out, const QVariant& v) {
    if (IsNullValue(v)) {
        out += "n;";
    } else if (IsInteger(v)) {
        out += 'i';
        out += QByteArray::number(v.toLongLong());
        out += ';';
    } else {
        // Text as UTF-8; anything else (a blob, a real put there by hand) by its bytes, tagged apart.
        const bool bText = v.typeId() == QMetaType::QString;
        const QByteArray bytes = bText ? v.toString().toUtf8() : v.toByteArray();
        out += bText ? 't' : (v.typeId() == QMetaType::Double ? 'r' : 'b');
        // The length is in bytes, not characters: a one-character text whose UTF-8 form takes two
        // bytes is written as "t2:" followed by those bytes.
        out += QByteArray::number(bytes.size());
        out += ':';
        out += bytes;
        out += ';';
    }
}

// Reads a step's started or ended time from a start or snapshot entry. A missing element
// (undefined) becomes a null integer, so a four-element entry as StartData writes one leaves both
// times null.
QVariant VariantOf(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return NullInteger();
    return QVariant(qlonglong(v.toInteger()));
}

} // namespace

const char* const kRunColumns[] = {"started",   "ended",        "outcome", "tab",        "file",   "model",
                                   "steps_run", "report_start", "process", "instrument", "version"};
const int kRunColumnCount = int(sizeof kRunColumns / sizeof kRunColumns[0]);

// Only three shapes come out: null, an integer, or the value's text. A Double or a blob is
// therefore rendered through toString().
QJsonValue JsonOfColumn(const QVariant& v) {
    if (IsNullValue(v)) return QJsonValue(QJsonValue::Null);
    if (IsInteger(v)) return QJsonValue(v.toLongLong());
    return QJsonValue(v.toString());
}

// The types must match, as well as the values: the text "5" never equals the JSON number 5, and a
// null column matches only a JSON null or a missing value.
bool SameValue(const QJsonValue& expected, const QVariant& actual) {
    if (expected.isNull() || expected.isUndefined()) return IsNullValue(actual);
    if (IsNullValue(actual)) return false;
    if (expected.isString())
        return actual.typeId() == QMetaType::QString && actual.toString() == expected.toString();
    return expected.isDouble() && IsInteger(actual) && actual.toLongLong() == expected.toInteger();
}

bool StepRowOf(const QVariant& judgment, const QVariant& comment, const QVariant& started,
               const QVariant& ended, STEP_ROW& row) {
    // The comment must be a real QString variant, so a null comment read from the database is also
    // refused when its type is not text.
    if (!IsInteger(judgment) || comment.typeId() != QMetaType::QString) return false;
    for (const QVariant* p : {&started, &ended})
        if (!IsNullValue(*p) && !IsInteger(*p)) return false;
    // started and ended are kept as the original variants, so a null stays null and is not turned
    // into 0.
    row = STEP_ROW{judgment.toLongLong(), comment.toString(), started, ended};
    return true;
}

// Follows kRunColumns order, for example "started, ended, outcome, ...", so a SELECT built from it
// yields values in the same order as the array.
QString RunColumnList() {
    QStringList names;
    for (int i = 0; i < kRunColumnCount; ++i)
        names << QLatin1String(kRunColumns[i]);
    return names.join(QStringLiteral(", "));
}

QByteArray CanonicalRecord(const JOURNAL_RECORD& r) {
    QByteArray out;
    // The reserve only sizes the buffer ahead of time, with room for the tags and a typical data
    // text. Output is the same when the guess is wrong.
    out.reserve(96 + r.m_strKind.size() + (r.m_data.isNull() ? 0 : 256));
    // The field order here is the hash input. Reordering, adding or retagging a field changes
    // every chain hash, so existing chains would no longer verify.
    Put(out, qlonglong(r.m_nId));
    Put(out, qlonglong(r.m_nRun));
    Put(out, qlonglong(r.m_msAt));
    Put(out, r.m_strKind);
    for (const QVariant* p : {&r.m_entry, &r.m_step, &r.m_judgment, &r.m_text, &r.m_who, &r.m_wasJudgment,
                              &r.m_wasText, &r.m_data})
        Put(out, *p);
    // before_chain is written as the integer 0 or 1, matching the check in WellFormedRecord.
    Put(out, qlonglong(r.m_bBeforeChain ? 1 : 0));
    return out;
}

QByteArray ChainStart() {
    return QByteArray(32, '\0');
}

// The previous hash comes first, so changing any earlier record changes every later hash. The
// result is 32 raw bytes, the input for the next record.
QByteArray ChainHash(const QByteArray& previous, const JOURNAL_RECORD& r) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(previous);
    h.addData(CanonicalRecord(r));
    return h.result();
}

QString Sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A null variant that still has an integer type, so Put and IsNullValue treat it as NULL while the
// column keeps its integer type.
QVariant NullInteger() {
    return QVariant(QMetaType::fromType<qlonglong>());
}

QVariant NullText() {
    return QVariant(QMetaType::fromType<QString>());
}

// Any negative number stands for "no value". For example, -1 gives null, and 0 stays 0.
QVariant IntegerOrNull(qint64 n) {
    return n < 0 ? NullInteger() : QVariant(qlonglong(n));
}

QVariant TextOrNull(const QString& s) {
    return s.isNull() ? NullText() : QVariant(s);
}

// Index 0 to 3 follows kRunDataNames. Any other index also returns the equipment blob.
QByteArray RunDataField(const RUN_DATA_ROW& d, int nIndex) {
    switch (nIndex) {
    case 0:
        return d.tests;
    case 1:
        return d.property;
    case 2:
        return d.source;
    default:
        return d.equipment;
    }
}

// The record columns in the order of the canonical form, then the hash.
const char kRecordColumns[] =
    "id, run, at, kind, entry, step, judgment, text, who, was_judgment, was_text, data, before_chain, hash";

// Column positions 0 to 13 follow kRecordColumns, so the query must select exactly that list in
// that order.
JOURNAL_RECORD ReadRecord(const QSqlQuery& q) {
    JOURNAL_RECORD r;
    r.m_nId = q.value(0).toLongLong();
    r.m_nRun = q.value(1).toLongLong();
    r.m_msAt = q.value(2).toLongLong();
    r.m_strKind = q.value(3).toString();
    r.m_entry = q.value(4);
    r.m_step = q.value(5);
    r.m_judgment = q.value(6);
    r.m_text = q.value(7);
    r.m_who = q.value(8);
    r.m_wasJudgment = q.value(9);
    r.m_wasText = q.value(10);
    r.m_data = q.value(11);
    // Any non-zero value reads as true. WellFormedRecord is the check that rejects values other
    // than 0 or 1.
    r.m_bBeforeChain = q.value(12).toLongLong() != 0;
    r.m_hash = q.value(13).toByteArray();
    return r;
}

// The columns Put tags by type can hold anything and still hash faithfully. These remaining
// columns are converted on read, so a wrong type would silently become 0 or empty text.
bool WellFormedRecord(const QSqlQuery& q) {
    const QVariant before = q.value(12);
    return IsInteger(q.value(0)) && IsInteger(q.value(1)) && IsInteger(q.value(2)) &&
           q.value(3).typeId() == QMetaType::QString && IsInteger(before) &&
           (before.toLongLong() == 0 || before.toLongLong() == 1) && IsBlob(q.value(13));
}

bool IsBlob(const QVariant& v) {
    return v.typeId() == QMetaType::QByteArray && !v.isNull();
}

JOURNAL_RECORD NewRecord(qint64 nRun, qint64 msAt, const QString& strKind) {
    JOURNAL_RECORD r;
    r.m_nRun = nRun;
    r.m_msAt = msAt;
    r.m_strKind = strKind;
    // The integer and text fields get null variants of their column types, so an unset field
    // hashes as "n;" and binds as NULL.
    r.m_entry = r.m_step = r.m_judgment = r.m_wasJudgment = NullInteger();
    r.m_text = r.m_who = r.m_wasText = r.m_data = NullText();
    return r;
}

bool STEP_ROW::operator==(const STEP_ROW& o) const {
    // The times are compared by their null state first and by value only when both are non-null,
    // so null never equals 0.
    return judgment == o.judgment && comment == o.comment && IsNullValue(started) == IsNullValue(o.started) &&
           IsNullValue(ended) == IsNullValue(o.ended) &&
           (IsNullValue(started) || started.toLongLong() == o.started.toLongLong()) &&
           (IsNullValue(ended) || ended.toLongLong() == o.ended.toLongLong());
}

QString StartData(const JOURNAL_RUN_START& start, const std::vector<JOURNAL_STEP>& carried) {
    // Null strings are written as empty text, so these keys always hold a string in the start
    // data.
    const auto orEmpty = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    QJsonObject row{{"tab", start.m_nTab},
                    {"file", orEmpty(start.m_strFile)},
                    {"model", qint64(start.m_ulModel)},
                    {"report_start", start.m_timeReportStart},
                    {"process", start.m_nProcess},
                    {"instrument", orEmpty(start.m_strInstrument)},
                    {"version", orEmpty(start.m_strVersion)}};
    const RUN_DATA_ROW d{start.m_tests, start.m_property, start.m_source, start.m_equipment};
    QJsonObject hashes;
    // Only a SHA-256 of each data blob goes into the record. Apply keeps these under the same
    // names so each blob can be checked against its hash.
    for (int i = 0; i < 4; ++i)
        hashes.insert(QLatin1String(kRunDataNames[i]), Sha256Hex(RunDataField(d, i)));
    QJsonArray steps;
    for (const JOURNAL_STEP& s : carried)
        steps.append(QJsonArray{s.m_nEntry, s.m_nStep, s.m_nJudge, orEmpty(s.m_strComment)});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"row", row}, {"data", hashes}, {"steps", steps}})
                                 .toJson(QJsonDocument::Compact));
}

bool CJournalReplay::Apply(const JOURNAL_RECORD& r) {
    // What was written before the chain is not replayed: a snapshot made at the
    // migration stands for it.
    if (r.m_bBeforeChain || r.m_nRun <= 0) return true;
    // The run's state is created on first use, even for a record kind this method does not handle.
    RUN_STATE& run = m_runs[r.m_nRun];
    const auto stepOf = [&]() -> STEP_ROW* {
        // A record with no entry or no step changes no step row. A step the run has not seen yet
        // is created with judgment 0, empty comment and null times.
        if (r.m_entry.isNull() || r.m_step.isNull()) return nullptr;
        const auto key = std::make_pair(qint64(r.m_entry.toLongLong()), qint64(r.m_step.toLongLong()));
        auto it = run.steps.find(key);
        if (it == run.steps.end())
            it = run.steps.emplace(key, STEP_ROW{0, QStringLiteral(""), NullInteger(), NullInteger()}).first;
        return &it->second;
    };
    const QString& kind = r.m_strKind;
    if (kind == QLatin1String("start") || kind == QLatin1String("snapshot")) {
        const QJsonDocument doc = QJsonDocument::fromJson(r.m_data.toString().toUtf8());
        if (!doc.isObject()) return false;
        const QJsonObject o = doc.object();
        // A start or snapshot replaces everything known about the run, including its steps, with
        // what its data holds.
        run = RUN_STATE();
        run.bStarted = true;
        run.nFirstRecord = r.m_nId;
        run.row = o.value("row").toObject();
        run.dataHashes = o.value("data").toObject();
        if (kind == QLatin1String("start")) {
            // A start record fixes started from its own time and resets the end fields. A snapshot
            // keeps the row exactly as it was captured.
            run.row.insert("started", r.m_msAt);
            run.row.insert("ended", QJsonValue::Null);
            run.row.insert("outcome", QJsonValue::Null);
            run.row.insert("steps_run", 0);
        }
        for (const QJsonValue& v : o.value("steps").toArray()) {
            const QJsonArray a = v.toArray();
            run.steps[{a.at(0).toInteger(), a.at(1).toInteger()}] =
                STEP_ROW{a.at(2).toInteger(), a.at(3).toString(), VariantOf(a.at(4)), VariantOf(a.at(5))};
        }
    } else if (kind == QLatin1String("step-start")) {
        if (STEP_ROW* s = stepOf()) {
            s->judgment = 0;
            s->started = qlonglong(r.m_msAt);
            s->ended = NullInteger();
        }
        // steps_run grows by one for every step-start, including one without a step. It is read as
        // 0 when the row has no steps_run yet.
        run.row.insert("steps_run", run.row.value("steps_run").toInteger() + 1);
    } else if (kind == QLatin1String("step-end")) {
        if (STEP_ROW* s = stepOf()) {
            s->judgment = r.m_judgment.toLongLong();
            s->ended = qlonglong(r.m_msAt);
        }
    } else if (kind == QLatin1String("judgment") || kind == QLatin1String("batch") ||
               kind == QLatin1String("comments")) {
        if (STEP_ROW* s = stepOf()) {
            s->judgment = r.m_judgment.toLongLong();
            s->comment = r.m_text.toString();
        }
    } else if (kind == QLatin1String("reopen")) {
        run.row.insert("ended", QJsonValue::Null);
        run.row.insert("outcome", QJsonValue::Null);
    } else if (kind == QLatin1String("end")) {
        // outcome takes the record's text, or null when the text is null.
        run.row.insert("ended", r.m_msAt);
        run.row.insert("outcome", JsonOfColumn(r.m_text));
        const QJsonDocument doc = QJsonDocument::fromJson(r.m_data.toString().toUtf8());
        const QJsonValue property = doc.object().value("property");
        // An end record can carry a new hash of the test information, which replaces the one from
        // the start.
        if (property.isString()) run.dataHashes.insert("property", property);
    }
    return true;
}

} // namespace torvex
