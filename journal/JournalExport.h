#pragma once

#include "journal/Journal.h"

#include <QJsonObject>
#include <optional>

namespace torvex {

class CReportData;

// The whole record of one run as one JSON document, for a lab's records
// system: the run, who ran it with what, its test information, every step as
// it stands now, the amendments, its journal records with their hashes, and
// whether the chain verifies. Nothing when the run is not there or cannot be
// read back (the journal's LastError() says why when it was a read).
std::optional<QJsonObject> ExportRun(const CJournal& journal, qint64 nRun);

// Names the run and its chain head in a report of it (its document
// properties); nothing when the run has no chained record.
void TieReportToRun(CReportData& data, const CJournal& journal, qint64 nRun);

// A chain hash as the program shows it: lower-case hexadecimal.
QString HashText(const QByteArray& hash);

} // namespace torvex
