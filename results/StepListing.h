#pragma once

#include "model/ExecData.h"

#include <QString>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace torvex {

// The forms a list of steps is written in, one record per step.
//  - STEP_FORMAT_TABLE: the step list's own texts under its Japanese captions,
//    tab-separated ("Entry" first for a sequence, then "No.").
//  - STEP_FORMAT_TSV, STEP_FORMAT_CSV, STEP_FORMAT_JSON: the fields of
//    StepListingKeys() under those English names; numbers as numbers in the
//    record's own units, texts as the step list shows them, null (an empty
//    field in TSV and CSV) where a step has no such value, flags as true or
//    false. JSON is JSON Lines: one object per step, no header. CSV quotes a
//    field holding a comma, a quote or a line break (RFC 4180, "\n" line ends);
//    TSV writes a tab, a line break or a backslash inside a field as \t, \n, \r
//    or \\.
enum : int { STEP_FORMAT_TABLE = 0, STEP_FORMAT_TSV = 1, STEP_FORMAT_CSV = 2, STEP_FORMAT_JSON = 3 };

// "tsv", "csv" or "json"; false for any other name.
bool StepFormatFromName(const QString& strName, int& nFormat);

// A text's field in an English format (TSV, CSV or JSON), quoted or escaped as
// the format wants it, without its separator.
void AppendListingField(int nFormat, std::string& out, const std::string& text);

// The English field names, in record order.
const std::vector<const char*>& StepListingKeys();
// The field a record of a run adds after them: "pass", "fail", or null for a
// step that ended unjudged.
constexpr const char* kJudgmentKey = "judgment";

// A field a run's record adds after its judgment: a text (null when empty), a
// number, or a JSON value written as it is (for JSON records only).
struct LISTING_FIELD {
    enum Kind { TEXT, NUMBER, JSON_VALUE };
    const char* pszKey = "";
    Kind eKind = TEXT;
    std::string strValue; // TEXT (UTF-8), JSON_VALUE
    long lValue = 0;      // NUMBER
};

// Writes step records in UTF-8 through fnWrite, in chunks: nothing of the whole
// list is held, whatever its length.
class CStepListing {
public:
    // Takes a chunk of output; false when it could not be written.
    using WriteFn = std::function<bool(const char* pData, size_t nSize)>;

    // bSequence: the table form gets its "Entry" column. bJudged: every record
    // ends with the step's judgment (the English forms only).
    CStepListing(int nFormat, bool bSequence, WriteFn fnWrite, bool bJudged = false);
    ~CStepListing();
    CStepListing(const CStepListing&) = delete;
    CStepListing& operator=(const CStepListing&) = delete;

    // The header line (none for JSON Lines).
    void WriteHeader();
    // The keys of fields every record adds after the judgment (header lines name them).
    void SetExtraKeys(std::vector<const char*> keys) { m_extraKeys = std::move(keys); }
    // One step: its test (entry from 1, and the test's name) and its number in
    // the test (from 1); extra: the fields of SetExtraKeys, in their order.
    void WriteStep(int nEntry, const QString& strTestName, int nStep, const CExecData& step,
                   const std::vector<LISTING_FIELD>& extra = {});
    // Hands on what is still buffered; false when any write failed.
    bool Finish();
    // Every record so far is handed on at once instead of in chunks, for
    // output that is read as it comes (a run's steps).
    void SetUnbuffered(bool b) { m_bUnbuffered = b; }

private:
    // Room for nSize more bytes at the end of the buffer, which grows only for
    // a record longer than a chunk.
    char* Room(size_t nSize) {
        if (m_nCapacity - m_nUsed < nSize) Grow(nSize);
        return m_pBuffer.get() + m_nUsed;
    }
    void Grow(size_t nSize);
    void Put(const char* pData, size_t nSize) {
        std::memcpy(Room(nSize), pData, nSize);
        m_nUsed += nSize;
    }
    void Put(const std::string& str) { Put(str.data(), str.size()); }
    void Put(char c) {
        *Room(1) = c;
        ++m_nUsed;
    }
    void PutNumber(long lValue);
    // Hands the buffer on and empties it.
    void Hand();

    // The separator, or the key in JSON, of the record's next field.
    void NextField();
    void Number(long lValue);
    void Null();
    void Flag(bool b);
    // m_strText, quoted as the format wants it; null when empty.
    void Text();
    // The field of a text as Text() writes it, without its separator.
    void PutField(const std::string& strText);
    void EndRecord();
    void ExtraField(const LISTING_FIELD& field);

    int m_nFormat;
    std::vector<const char*> m_extraKeys;
    bool m_bSequence;
    WriteFn m_fnWrite;
    std::unique_ptr<char[]> m_pBuffer;
    size_t m_nCapacity = 0;
    size_t m_nUsed = 0;
    std::string m_strText; // one field's text, reused
    // The last test name and its field: a test's steps come one after another.
    // Both start empty, which is the empty name's field (null).
    QString m_strName;
    std::string m_strNameField;
    int m_nField = 0;
    bool m_bFailed = false;
    bool m_bJudged = false;
    bool m_bUnbuffered = false;
};

} // namespace torvex
