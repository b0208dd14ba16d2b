#pragma once

#include "results/StepListing.h"

#include <QString>
#include <string>
#include <vector>

namespace torvex {

// Records of named fields in the listing forms of CStepListing (TSV, CSV: a
// header line of the names, then a line per record; JSON: JSON Lines, one
// object per record), each handed on as soon as it ends, so that a listing of
// any length is written in flat memory.
class CRecordListing {
public:
    CRecordListing(int nFormat, std::vector<const char*> keys, CStepListing::WriteFn fnWrite);

    // The header line (none for JSON Lines).
    void WriteHeader();
    // The fields of one record, in key order; EndRecord() hands it on.
    void Text(const QString& strText);
    void Number(qint64 nValue);
    void Null();
    void EndRecord();
    // False once any write failed.
    bool Ok() const { return !m_bFailed; }

private:
    void NextField();

    int m_nFormat;
    std::vector<const char*> m_keys;
    CStepListing::WriteFn m_fnWrite;
    std::string m_strRecord;
    size_t m_nField = 0;
    bool m_bFailed = false;
};

} // namespace torvex
