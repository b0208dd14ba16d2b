/*
 * Builds each record's fields into one string, hands the finished line to the write callback, then
 * clears the string. NextField opens every field: in JSON it writes the current field's key, with
 * a brace or comma before it; in CSV or tab form it puts a separator before each field but the
 * first. Fields must come in key order between EndRecord calls, which reset the count.
 */
#include "results/RecordListing.h"

namespace torvex {

CRecordListing::CRecordListing(int nFormat, std::vector<const char*> keys, CStepListing::WriteFn fnWrite)
    : m_nFormat(nFormat), m_keys(std::move(keys)), m_fnWrite(std::move(fnWrite)) {}

void CRecordListing::WriteHeader() {
    if (m_nFormat == STEP_FORMAT_JSON) return;
    for (const char* key : m_keys) {
        NextField();
        m_strRecord += key;
    }
    EndRecord();
}

void CRecordListing::NextField() {
    if (m_nFormat == STEP_FORMAT_JSON) {
        m_strRecord += m_nField == 0 ? "{\"" : ",\"";
        // A field past the last key gets the empty key "" instead of indexing beyond m_keys.
        m_strRecord += m_nField < m_keys.size() ? m_keys[m_nField] : "";
        m_strRecord += "\":";
    } else if (m_nField > 0) {
        m_strRecord += m_nFormat == STEP_FORMAT_CSV ? ',' : '\t';
    }
    ++m_nField;
}

void CRecordListing::Text(const QString& strText) {
    NextField();
    AppendListingField(m_nFormat, m_strRecord, strText.toStdString());
}

void CRecordListing::Number(qint64 nValue) {
    NextField();
    m_strRecord += std::to_string(nValue);
}

void CRecordListing::Null() {
    NextField();
    // Outside JSON a null is an empty field between its separators.
    if (m_nFormat == STEP_FORMAT_JSON) m_strRecord += "null";
}

void CRecordListing::EndRecord() {
    if (m_nFormat == STEP_FORMAT_JSON) m_strRecord += '}';
    m_strRecord += '\n';
    // Once a write fails, later records are still built and cleared but never handed on.
    if (!m_bFailed && !m_fnWrite(m_strRecord.data(), m_strRecord.size())) m_bFailed = true;
    m_strRecord.clear();
    m_nField = 0;
}

} // namespace torvex
