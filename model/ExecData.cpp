/*
 * Turns one step's parameters into the texts of its columns, writing UTF-8 into a std::string so
 * that long listings build no QString per cell. AppendNumber and AppendThousandths produce by hand
 * the same digits printf would, and AppendFrequencyText picks between them by the frequency's
 * size. CExecData::AppendText switches on the column number, first repairing an out-of-range code
 * in the step itself, then looking its text up through per-thread caches keyed by table and value.
 * GetText wraps AppendText, except for the comment, which it returns as stored.
 */
#include "model/ExecData.h"

#include "model/CodeTable.h"

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace torvex {

// The leading ASCII run is copied one char per unit, and only the rest goes through toUtf8: for
// "AB電", i stops at 2, "AB" is copied and "電" is converted.
void AppendUtf8(std::string& out, QStringView str) {
    // Most texts are ASCII: copied as they are.
    const qsizetype n = str.size();
    const char16_t* p = str.utf16();
    qsizetype i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    const size_t nAt = out.size();
    out.resize(nAt + size_t(i));
    for (qsizetype j = 0; j < i; ++j)
        out[nAt + size_t(j)] = char(p[j]);
    if (i < n) {
        const QByteArray rest = str.mid(i).toUtf8();
        out.append(rest.constData(), size_t(rest.size()));
    }
}

void AppendNumber(std::string& out, long lValue, int nMinDigits) {
    // As printf's "%.<nMinDigits>ld" writes it, the digits going in at once:
    // numbers are written by the million.
    char digits[24];
    // The magnitude is taken in unsigned arithmetic, so the most negative long also gets its
    // digits; -7 with nMinDigits 2 gives "-07".
    const unsigned long u =
        lValue < 0 ? 0UL - static_cast<unsigned long>(lValue) : static_cast<unsigned long>(lValue);
    const int n = int(std::to_chars(digits, digits + sizeof digits, u).ptr - digits);
    if (lValue < 0) out += '-';
    if (nMinDigits > n) out.append(size_t(nMinDigits - n), '0');
    out.append(digits, size_t(n));
}

// For 1237 with 2 decimals: nUnit 10, q 123, r 7; 2·7 > 10 rounds q up to 124, written "1.24".
void AppendThousandths(std::string& out, int64_t lValue, int nDecimals) {
    const double dValue = double(lValue) / 1000.0;
    // Beyond what a double holds exactly, printf itself has the last word.
    if (nDecimals < 1 || nDecimals > 3 || lValue > (int64_t(1) << 52) || lValue < -(int64_t(1) << 52)) {
        // With 1 to 3 decimals, the longest %f text a double can give fits in 400 chars; the copy
        // is still capped at the buffer's last usable char.
        char text[400];
        const int n = std::snprintf(text, sizeof text, "%.*f", nDecimals, dValue);
        if (n > 0) out.append(text, size_t(std::min<int>(n, int(sizeof text) - 1)));
        return;
    }
    // printf rounds the double's exact binary value to nearest, a tie to even.
    // Off a decimal tie the digits alone decide; on one (the dropped digits
    // read 5, 50) the double lies a hair above or below it, or on it exactly.
    const int64_t nUnit = nDecimals == 1 ? 100 : nDecimals == 2 ? 10 : 1;
    const int64_t nScale = nDecimals == 1 ? 10 : nDecimals == 2 ? 100 : 1000;
    const int64_t u = lValue < 0 ? -lValue : lValue;
    int64_t q = u / nUnit;
    const int64_t r = u % nUnit;
    // A remainder above half rounds up, one below half is dropped, and only an exact half (r 5 of
    // 10) needs the double's own value.
    if (2 * r > nUnit) {
        ++q;
    } else if (r != 0 && 2 * r == nUnit) {
        // The sign of the double's distance from the tie, exact through one rounding.
        const double dAbove = std::fma(std::fabs(dValue), 1000.0, -double(u));
        // The fma finds whether the double lies above the decimal tie (round up), below it (keep
        // q), or on it, where an odd q rounds up to reach an even last digit as printf does.
        if (dAbove > 0 || (dAbove == 0 && (q & 1))) ++q;
    }
    if (lValue < 0) out += '-';
    // q holds the value in units of the last decimal: q 124 with nScale 100 is written as "1",
    // then "." and then "24" padded to nDecimals digits.
    AppendNumber(out, long(q / nScale));
    out += '.';
    AppendNumber(out, long(q % nScale), nDecimals);
}

// 12345 Hz gives "12" (truncated to whole thousands), 5000 gives "5.0" and 500 gives "0.50".
void AppendFrequencyText(std::string& out, int64_t lHz) {
    if (lHz >= 10000) return AppendNumber(out, int(lHz / 1000));
    if (lHz >= 1000) return AppendThousandths(out, lHz, 1);
    AppendThousandths(out, lHz, 2);
}

QString FrequencyText(int64_t lHz) {
    std::string text;
    AppendFrequencyText(text, lHz);
    // Only digits, '-' and '.' are ever written, so a Latin-1 read is enough.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString CExecData::Caption(int nCol) {
    static const char* const captions[COL_COUNT] = {
        QT_TRANSLATE_NOOP("ExecData", "テストレベル"),  QT_TRANSLATE_NOOP("ExecData", "極性"),
        QT_TRANSLATE_NOOP("ExecData", "電圧[V]"),       QT_TRANSLATE_NOOP("ExecData", "周波数[kHz]"),
        QT_TRANSLATE_NOOP("ExecData", "ﾊﾟﾙｽ数[個]"),    QT_TRANSLATE_NOOP("ExecData", "ﾊﾞｰｽﾄ期間[ms]"),
        QT_TRANSLATE_NOOP("ExecData", "ﾊﾞｰｽﾄ周期[ms]"), QT_TRANSLATE_NOOP("ExecData", "試験時間"),
        QT_TRANSLATE_NOOP("ExecData", "試験時間"),      QT_TRANSLATE_NOOP("ExecData", "試験時間"),
        QT_TRANSLATE_NOOP("ExecData", "出力"),          QT_TRANSLATE_NOOP("ExecData", "出力詳細"),
        QT_TRANSLATE_NOOP("ExecData", "印加相"),        QT_TRANSLATE_NOOP("ExecData", "印加相スイープ"),
        QT_TRANSLATE_NOOP("ExecData", "ライン同期"),    QT_TRANSLATE_NOOP("ExecData", "位相角[°]"),
        QT_TRANSLATE_NOOP("ExecData", "判定"),          QT_TRANSLATE_NOOP("ExecData", "コメント"),
        QT_TRANSLATE_NOOP("ExecData", "極性反転"),      QT_TRANSLATE_NOOP("ExecData", "パルス連続出力"),
        QT_TRANSLATE_NOOP("ExecData", "周波数変調"),    QT_TRANSLATE_NOOP("ExecData", "外部トリガ入力"),
        QT_TRANSLATE_NOOP("ExecData", "試験名")};
    // Column numbers start at 1, so captions[nCol - 1] is read; 23 (COL_TEST_NAME) is the last one
    // accepted.
    if (nCol < 1 || nCol > COL_COUNT) return {};
    return QCoreApplication::translate("ExecData", captions[nCol - 1]);
}

namespace {
// The UTF-8 text of a code, or of the line names of a mask, made once per table
// and value: step texts are written by the hundred thousand. Only the values a
// step can really hold are kept (a damaged file may hold any number).
void AppendCode(std::string& out, const CodeTable& table, int nCode) {
    if (nCode < 0 || nCode >= 64) return AppendUtf8(out, LookupCode(table, nCode));
    // Being thread_local, the cache is filled and read without locking; entries live as long as
    // the thread.
    thread_local std::map<std::pair<const CodeTable*, int>, std::string> cache;
    const auto [it, bAdded] = cache.try_emplace({&table, nCode});
    if (bAdded) AppendUtf8(it->second, LookupCode(table, nCode));
    out += it->second;
}
void AppendLineNames(std::string& out, const CodeTable& table, uint32_t ulMask) {
    if (ulMask >= 256) return AppendUtf8(out, LineNames(table, ulMask));
    thread_local std::map<std::pair<const CodeTable*, uint32_t>, std::string> cache;
    const auto [it, bAdded] = cache.try_emplace({&table, ulMask});
    if (bAdded) AppendUtf8(it->second, LineNames(table, ulMask));
    out += it->second;
}
void AppendOnOff(std::string& out, int32_t b) {
    out += b ? "ON" : "OFF";
}
void AppendDashes(std::string& out) {
    out += "------";
}
} // namespace

void CExecData::AppendText(int nCol, std::string& out) {
    switch (nCol) {
    case COL_TEST_LEVEL:
        // Levels 0 to 3 are shown one higher (0 gives "1"); a larger value leaves the cell empty.
        if (m_nTestLevel <= 3) AppendNumber(out, m_nTestLevel + 1);
        return;
    case COL_POLA:
        // The repair writes into the step itself, which is why AppendText and GetText are not
        // const.
        if (m_nPola >= 3) m_nPola = 1;
        return AppendCode(out, PolarityTable(), m_nPola);
    case COL_VOLT:
        return AppendNumber(out, m_lVolt);
    case COL_FREQ:
        return AppendFrequencyText(out, m_lFreq);
    case COL_PULSE_COUNT:
        return m_bContinuous ? AppendDashes(out) : AppendNumber(out, m_lPulseCount);
    case COL_BURST_DURA:
        // The burst duration is kept in thousandths of a millisecond: 15000 is shown as "15.00".
        return m_bContinuous ? AppendDashes(out) : AppendThousandths(out, m_lBurstDura, 2);
    case COL_BURST_PERIOD:
        return m_bContinuous ? AppendDashes(out) : AppendNumber(out, m_lBurstPeriod);
    case COL_TIME_HOUR:
        // The test time splits into hours, minutes and seconds: 3725 s gives "1", "02" and "05".
        return AppendNumber(out, long(m_lTestTime / 3600));
    case COL_TIME_MIN:
        return AppendNumber(out, long((m_lTestTime % 3600) / 60), 2);
    case COL_TIME_SEC:
        return AppendNumber(out, long(m_lTestTime % 60), 2);
    case COL_OUTPUT_PORT:
        if (m_nOutputPort >= 2) m_nOutputPort = 0;
        return AppendCode(out, OutputPortTable(), m_nOutputPort);
    case COL_OUTPUT_DETAIL: {
        // The detail table depends on the port; a port not yet repaired (2 or more) has no table
        // and leaves the cell empty.
        const CodeTable* table = m_nOutputPort == 0   ? &OutputDetailCdnTable()
                                 : m_nOutputPort == 1 ? &OutputDetailPulseTable()
                                                      : nullptr;
        if (!table) return;
        if (m_nOutputDetail >= int32_t(table->size())) m_nOutputDetail = 0;
        return AppendCode(out, *table, m_nOutputDetail);
    }
    case COL_INJ_LINE: {
        // The line table depends on both port and detail; when none matches, the cell stays empty.
        const CodeTable* table = LineTable(m_nOutputPort, m_nOutputDetail);
        if (table) AppendLineNames(out, *table, m_ulInjLine);
        return;
    }
    case COL_INJ_SWEEP:
        return;
    case COL_SYNC:
        // Synchronisation exists only on port 0; on any other port the cell stays empty.
        if (m_nOutputPort != 0) return;
        if (m_nSync >= 2) m_nSync = 0;
        return AppendCode(out, SyncTable(), m_nSync);
    case COL_ANGLE:
        // The angle is shown only when port 0 is synchronised (m_nSync 1); any other case shows
        // dashes.
        return (m_nOutputPort == 0 && m_nSync == 1) ? AppendNumber(out, m_lAngle) : AppendDashes(out);
    case COL_JUDGE:
        if (m_nJudge >= 3) m_nJudge = 0;
        return AppendCode(out, JudgeTable(), m_nJudge);
    case COL_COMMENT:
        return AppendUtf8(out, m_strComment);
    case COL_ALTERNATIVE:
        return AppendOnOff(out, m_bAlternative);
    case COL_CONTINUOUS:
        return AppendOnOff(out, m_bContinuous);
    case COL_MODULATED:
        return AppendOnOff(out, m_bModulated);
    case COL_TRIGGER:
        return AppendOnOff(out, m_bTrigger);
    default:
        return;
    }
}

QString CExecData::GetText(int nCol) {
    if (nCol == COL_COMMENT) return m_strComment; // as typed, not through UTF-8
    std::string text;
    AppendText(nCol, text);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace torvex
