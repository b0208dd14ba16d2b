#pragma once

#include "journal/Journal.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

class QSqlQuery;
#include <map>
#include <utility>

namespace torvex {

// The tamper evidence of the journal. Every record carries a SHA-256 over the
// hash of the record before it and its own canonical form, so a record changed,
// inserted or removed breaks the chain from there on; the runs, their data and
// their steps are what the records say they are, so a row changed behind the
// records' back is found by replaying them.

// The canonical form of a record: its fields in the order id, run, at, kind,
// entry, step, judgment, text, who, was_judgment, was_text, data, before_chain,
// each written as a type tag and its value: "n;" for null, "i" and the decimal
// integer and ";", "t" and the number of bytes, ":", the UTF-8 text and ";".
QByteArray CanonicalRecord(const JOURNAL_RECORD& r);
// SHA-256 of the previous record's hash (32 zero bytes before the first
// record) followed by the record's canonical form.
QByteArray ChainHash(const QByteArray& previous, const JOURNAL_RECORD& r);
// The hash the first record is chained to.
QByteArray ChainStart();
// SHA-256 as lower-case hexadecimal.
QString Sha256Hex(const QByteArray& bytes);

// The record columns in the order of the canonical form, then the hash.
extern const char kRecordColumns[];
// A record from a query that selected kRecordColumns.
JOURNAL_RECORD ReadRecord(const QSqlQuery& q);
// Whether the columns the canonical form does not tag by type hold what the
// program writes there: id, run and at integers, kind a text, before_chain 0
// or 1, the hash a blob. Anything else was put there by hand.
bool WellFormedRecord(const QSqlQuery& q);
// Whether a run's data column holds a blob, as the program writes it.
bool IsBlob(const QVariant& v);
// A record of a run with every optional field null.
JOURNAL_RECORD NewRecord(qint64 nRun, qint64 msAt, const QString& strKind);

// Null variants of the journal's column types.
QVariant NullInteger();
QVariant NullText();
// A value, or null when negative (integers) or null (texts).
QVariant IntegerOrNull(qint64 n);
QVariant TextOrNull(const QString& s);

// The blobs of a run's data, by the names the records use.
struct RUN_DATA_ROW {
    QByteArray tests, property, source, equipment;
};
const char* const kRunDataNames[] = {"tests", "property", "source", "equipment"};
QByteArray RunDataField(const RUN_DATA_ROW& d, int nIndex);

// One step as its row holds it.
struct STEP_ROW {
    qint64 judgment = 0;
    QString comment;
    QVariant started, ended; // integers or null
    bool operator==(const STEP_ROW& o) const;
};

// A column's value as JSON: null, an integer or a text.
QJsonValue JsonOfColumn(const QVariant& v);
// Whether a column's value is the JSON value the records hold (null, an
// integer or a text, each only as itself).
bool SameValue(const QJsonValue& expected, const QVariant& actual);
// A step row's columns from actual values; false when one is not of its type.
bool StepRowOf(const QVariant& judgment, const QVariant& comment, const QVariant& started,
               const QVariant& ended, STEP_ROW& row);

// The columns of the runs table the records describe, as an SQL list.
QString RunColumnList();

// A run's rows as its records say they must be.
struct RUN_STATE {
    bool bStarted = false;   // a start or a snapshot made its row
    qint64 nFirstRecord = 0; // the record that did
    QJsonObject row;         // the runs columns but passed and failed
    QJsonObject dataHashes;  // SHA-256 of each data blob, by name
    std::map<std::pair<qint64, qint64>, STEP_ROW> steps;
};

// The columns of the runs table the records describe, in order.
extern const char* const kRunColumns[];
extern const int kRunColumnCount;

// Replays the chained records one at a time into the state of every run.
class CJournalReplay {
public:
    // False when a record's data cannot be read (a damaged start or snapshot).
    bool Apply(const JOURNAL_RECORD& r);
    const std::map<qint64, RUN_STATE>& Runs() const { return m_runs; }

private:
    std::map<qint64, RUN_STATE> m_runs;
};

// The data of a start record: the run's row, the hashes of its data and the
// steps that carried a judgment or comment into it.
QString StartData(const JOURNAL_RUN_START& start, const std::vector<JOURNAL_STEP>& carried);

} // namespace torvex
