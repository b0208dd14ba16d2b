/*
 * Writes step records through a caller's write function as a tab-separated table with Japanese
 * captions, or as TSV, CSV or JSON Lines under English keys. CStepListing builds output in one
 * growable buffer through Room() and Put(). Hand() passes the buffer on once it reaches kChunk, or
 * after every record when unbuffered. Within a record, each field first calls NextField(), which
 * puts the separator or, for JSON, the key opening taken from a table indexed by m_nField;
 * EndRecord() closes the record and resets that count. Callers go WriteHeader(), then WriteStep()
 * per step, then Finish(); after one failed write, later output is dropped.
 */
#include "results/StepListing.h"

#include <algorithm>
#include <charconv>

namespace torvex {

namespace {

// Output is handed on in chunks of about this size.
constexpr size_t kChunk = 64 * 1024;

// Whether the format writes a text as it is (JSON inside its quotes): most
// texts need no escape or quoting. A plain scan: find_first_of would look each
// byte up in the set through memchr.
bool IsPlain(int nFormat, const std::string& text) {
    // The default case serves both TSV and the table form. For example, "a,b" is not plain in CSV
    // but is plain in TSV.
    switch (nFormat) {
    case STEP_FORMAT_JSON:
        return std::none_of(text.begin(), text.end(),
                            [](char c) { return uint8_t(c) < 0x20 || c == '"' || c == '\\'; });
    case STEP_FORMAT_CSV:
        return std::none_of(text.begin(), text.end(),
                            [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    default:
        return std::none_of(text.begin(), text.end(),
                            [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\\'; });
    }
}

// The text of a JSON string, without its quotes.
void AppendJsonEscaped(std::string& out, const std::string& text) {
    // Bytes from 0x80 up, which are UTF-8 sequences, pass unchanged because the test casts to
    // uint8_t.
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uint8_t(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(uint8_t(c) >> 4) & 0xF];
                out += hex[uint8_t(c) & 0xF];
            } else {
                out += c;
            }
        }
    }
}

// A tab-separated field: the separators and the backslash as C escapes.
void AppendTsvEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
}

// The opening of a JSON field ({"key": or ,"key":): a step has some twenty.
struct JsonOpening {
    // The fixed size lets NextField() copy a constant-length block; nSize is the opening's real
    // length.
    char text[32];
    size_t nSize;
};

// The openings of the fields in record order, then the judgment's.
std::vector<JsonOpening> MakeJsonOpenings() {
    std::vector<JsonOpening> list;
    const std::vector<const char*>& keys = StepListingKeys();
    // The loop runs one past the keys and adds the judgment's opening: the 19 keys give 20
    // openings. Index 0 gives {"entry":, 9 bytes.
    for (size_t i = 0; i <= keys.size(); ++i) {
        const std::string text =
            std::string(i == 0 ? "{\"" : ",\"") + (i < keys.size() ? keys[i] : kJudgmentKey) + "\":";
        JsonOpening opening{};
        // Checked in every build: NextField() counts nSize bytes past a copy of
        // sizeof text, so a longer opening would put stray bytes in the output.
        if (text.size() > sizeof opening.text) qFatal("JSON key too long: %s", text.c_str());
        // Any bytes past the text stay zero from the value-initialised opening.
        text.copy(opening.text, sizeof opening.text);
        opening.nSize = text.size();
        list.push_back(opening);
    }
    return list;
}

// The field of a text that is not plain in the format (see IsPlain), without
// its separator.
void AppendQuoted(int nFormat, std::string& out, const std::string& text) {
    switch (nFormat) {
    case STEP_FORMAT_JSON:
        out += '"';
        AppendJsonEscaped(out, text);
        out += '"';
        break;
    case STEP_FORMAT_CSV:
        // CSV doubles every quote inside the field, so a"b becomes "a""b".
        out += '"';
        for (const char c : text) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
        break;
    default:
        // TSV and table fields are escaped but never quoted.
        AppendTsvEscaped(out, text);
        break;
    }
}

} // namespace

void AppendListingField(int nFormat, std::string& out, const std::string& text) {
    // A plain text needs only the quotes in JSON and goes in as it is in TSV and CSV.
    if (!IsPlain(nFormat, text)) return AppendQuoted(nFormat, out, text);
    if (nFormat != STEP_FORMAT_JSON) {
        out += text;
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

bool StepFormatFromName(const QString& strName, int& nFormat) {
    // Names are matched exactly, so "CSV" and "table" are refused. nFormat is left unchanged on
    // false.
    if (strName == QLatin1String("tsv"))
        nFormat = STEP_FORMAT_TSV;
    else if (strName == QLatin1String("csv"))
        nFormat = STEP_FORMAT_CSV;
    else if (strName == QLatin1String("json"))
        nFormat = STEP_FORMAT_JSON;
    else
        return false;
    return true;
}

const std::vector<const char*>& StepListingKeys() {
    // The order must match the field order of WriteStep(), because NextField() picks the JSON
    // openings by position in this list.
    static const std::vector<const char*> keys = {"entry",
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
    return keys;
}

// The buffer gets 4096 bytes of slack past a chunk, so a record that starts just under kChunk
// usually fits without Grow(). A judgment is never written in the table form.
CStepListing::CStepListing(int nFormat, bool bSequence, WriteFn fnWrite, bool bJudged)
    : m_nFormat(nFormat), m_bSequence(bSequence), m_fnWrite(std::move(fnWrite)),
      m_pBuffer(new char[kChunk + 4096]), m_nCapacity(kChunk + 4096),
      m_bJudged(bJudged && nFormat != STEP_FORMAT_TABLE) {}

CStepListing::~CStepListing() = default;

void CStepListing::Grow(size_t nSize) {
    // The buffer at least doubles. From 69632 bytes it goes to 139264, or to m_nUsed + nSize when
    // that is larger.
    const size_t nCapacity = std::max(2 * m_nCapacity, m_nUsed + nSize);
    std::unique_ptr<char[]> pBuffer(new char[nCapacity]);
    std::memcpy(pBuffer.get(), m_pBuffer.get(), m_nUsed);
    m_pBuffer = std::move(pBuffer);
    m_nCapacity = nCapacity;
}

void CStepListing::PutNumber(long lValue) {
    // 24 bytes hold any 64-bit long in decimal (at most 20 characters with the sign). m_nUsed is
    // set from the end pointer that to_chars returns.
    char* p = Room(24);
    m_nUsed = size_t(std::to_chars(p, p + 24, lValue).ptr - m_pBuffer.get());
}

void CStepListing::Hand() {
    // A failure is sticky: buffers after it are discarded but still emptied, and Finish() reports
    // it.
    if (m_nUsed > 0 && !m_bFailed && !m_fnWrite(m_pBuffer.get(), m_nUsed)) m_bFailed = true;
    m_nUsed = 0;
}

void CStepListing::WriteHeader() {
    if (m_nFormat == STEP_FORMAT_JSON) return;
    if (m_nFormat == STEP_FORMAT_TABLE) {
        m_strText.clear();
        if (m_bSequence) m_strText += "Entry\t";
        m_strText += "No.";
        // The caption columns 1..COL_TRIGGER are the same columns WriteStep() fills in the table
        // form.
        for (int col = 1; col <= COL_TRIGGER; ++col) {
            m_strText += '\t';
            AppendUtf8(m_strText, CExecData::Caption(col));
        }
        m_strText += '\n';
        Put(m_strText);
        return;
    }
    const char cSeparator = m_nFormat == STEP_FORMAT_CSV ? ',' : '\t';
    bool bFirst = true;
    for (const char* key : StepListingKeys()) {
        if (!bFirst) Put(cSeparator);
        Put(key, std::strlen(key));
        bFirst = false;
    }
    // The judgment comes before the extra keys, in the same order WriteStep() writes them.
    if (m_bJudged) {
        Put(cSeparator);
        Put(kJudgmentKey, std::strlen(kJudgmentKey));
    }
    for (const char* key : m_extraKeys) {
        Put(cSeparator);
        Put(key, std::strlen(key));
    }
    Put('\n');
    // Unless the listing is unbuffered, the header waits in the buffer with the first records.
    if (m_bUnbuffered) Hand();
}

void CStepListing::NextField() {
    switch (m_nFormat) {
    case STEP_FORMAT_JSON: {
        static const std::vector<JsonOpening> openings = MakeJsonOpenings();
        // A copy of fixed size, the length counted after it.
        const JsonOpening& opening = openings[std::min(size_t(m_nField), openings.size() - 1)];
        // All 32 bytes are copied but m_nUsed advances only by nSize; the trailing bytes are
        // overwritten by whatever is put next.
        std::memcpy(Room(sizeof opening.text), opening.text, sizeof opening.text);
        m_nUsed += opening.nSize;
        break;
    }
    case STEP_FORMAT_CSV:
        // There is a separator before every field but the first.
        if (m_nField > 0) Put(',');
        break;
    default:
        if (m_nField > 0) Put('\t');
        break;
    }
    ++m_nField;
}

void CStepListing::Number(long lValue) {
    NextField();
    PutNumber(lValue);
}

void CStepListing::Null() {
    NextField();
    // In TSV and CSV a null is an empty field, which is just its separator.
    if (m_nFormat == STEP_FORMAT_JSON) Put("null", 4);
}

void CStepListing::Flag(bool b) {
    NextField();
    if (b)
        Put("true", 4);
    else
        Put("false", 5);
}

void CStepListing::Text() {
    if (m_strText.empty()) return Null();
    NextField();
    PutField(m_strText);
}

void CStepListing::PutField(const std::string& strText) {
    if (!IsPlain(m_nFormat, strText)) {
        std::string strField;
        AppendQuoted(m_nFormat, strField, strText);
        return Put(strField);
    }
    if (m_nFormat != STEP_FORMAT_JSON) return Put(strText);
    // A plain JSON text is written straight into the buffer between quotes, with no temporary
    // string.
    char* p = Room(strText.size() + 2);
    *p = '"';
    std::memcpy(p + 1, strText.data(), strText.size());
    p[strText.size() + 1] = '"';
    m_nUsed += strText.size() + 2;
}

void CStepListing::EndRecord() {
    // Resetting m_nField makes the next record's first opening start with "{".
    if (m_nFormat == STEP_FORMAT_JSON) Put('}');
    Put('\n');
    m_nField = 0;
    // The buffer is handed on only once it reaches kChunk, so a chunk can be slightly over 64 KiB.
    if (m_bUnbuffered || m_nUsed >= kChunk) Hand();
}

void CStepListing::ExtraField(const LISTING_FIELD& field) {
    if (m_nFormat == STEP_FORMAT_JSON) {
        // An extra field writes its own key, unescaped, instead of using the openings table, and
        // does not advance m_nField.
        Put(",\"", 2);
        Put(field.pszKey, std::strlen(field.pszKey));
        Put("\":", 2);
    } else {
        Put(m_nFormat == STEP_FORMAT_CSV ? ',' : '\t');
    }
    switch (field.eKind) {
    case LISTING_FIELD::NUMBER:
        PutNumber(field.lValue);
        break;
    case LISTING_FIELD::JSON_VALUE:
        // JSON_VALUE is put verbatim, so it must already be valid in the format being written.
        Put(field.strValue);
        break;
    case LISTING_FIELD::TEXT:
        if (!field.strValue.empty())
            PutField(field.strValue);
        else if (m_nFormat == STEP_FORMAT_JSON)
            Put("null", 4);
        break;
    }
}

void CStepListing::WriteStep(int nEntry, const QString& strTestName, int nStep, const CExecData& original,
                             const std::vector<LISTING_FIELD>& extra) {
    CExecData step = original; // asking for a text may repair a code: not in the caller's copy
    if (m_nFormat == STEP_FORMAT_TABLE) {
        // The table row has the entry number (sequence only), the step number, then the step
        // list's texts.
        if (m_bSequence) {
            PutNumber(nEntry);
            Put('\t');
        }
        PutNumber(nStep);
        // The texts are made in a string of their own, and go in at once.
        m_strText.clear();
        for (int col = 1; col <= COL_TRIGGER; ++col) {
            m_strText += '\t';
            step.AppendText(col, m_strText);
        }
        Put(m_strText);
        EndRecord();
        return;
    }
    const auto text = [&](int nCol) {
        m_strText.clear();
        step.AppendText(nCol, m_strText);
        Text();
    };
    Number(nEntry);
    // A test's steps come one after another: its name's field is made once.
    if (strTestName != m_strName) {
        m_strName = strTestName;
        m_strText.clear();
        AppendUtf8(m_strText, strTestName);
        m_strNameField.clear();
        if (!m_strText.empty()) AppendListingField(m_nFormat, m_strNameField, m_strText);
    }
    if (m_strNameField.empty()) {
        Null();
    } else {
        NextField();
        Put(m_strNameField);
    }
    Number(nStep);
    text(COL_POLA);
    Number(step.m_lVolt);
    Number(step.m_lFreq);
    // A continuous output has no pulse count, burst duration or period.
    for (const int32_t lValue : {step.m_lPulseCount, step.m_lBurstDura, step.m_lBurstPeriod}) {
        if (step.m_bContinuous)
            Null();
        else
            Number(lValue);
    }
    Number(step.m_lTestTime);
    text(COL_OUTPUT_PORT); // repairs the port code the next fields depend on
    text(COL_OUTPUT_DETAIL);
    text(COL_INJ_LINE);
    text(COL_SYNC);
    // The angle counts only for a line-synchronised CDN output (the step list shows "------" otherwise).
    if (step.m_nOutputPort == 0 && step.m_nSync == 1)
        Number(step.m_lAngle);
    else
        Null();
    Flag(step.m_bAlternative != 0);
    Flag(step.m_bContinuous != 0);
    Flag(step.m_bModulated != 0);
    Flag(step.m_bTrigger != 0);
    if (m_bJudged) {
        // Any judgment other than pass or fail leaves the text empty, which Text() writes as null.
        m_strText = step.m_nJudge == JUDGE_PASS ? "pass" : step.m_nJudge == JUDGE_FAIL ? "fail" : "";
        Text();
    }
    // The extras are written after the judgment, each with its own separator, and should match
    // SetExtraKeys().
    for (const LISTING_FIELD& field : extra)
        ExtraField(field);
    EndRecord();
}

bool CStepListing::Finish() {
    // The rest of the buffer is handed on even when it is below a chunk. The result is false if
    // any earlier write failed.
    Hand();
    return !m_bFailed;
}

} // namespace torvex
