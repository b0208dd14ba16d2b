/*
 * Loads and saves the profile's EUT monitor section. The alive interval is stored in the file as
 * seconds and held in memory as milliseconds. The accept criterion is stored as a letter and held
 * as its enum value.
 */
#include "config/EutSetting.h"

#include "config/IniKeys.h"
#include "config/Profile.h"

namespace torvex {

EUT_SETTING LoadEutSetting() {
    const auto read = [](const char* pszKey, const QString& strDefault = QString()) {
        return ReadProfileValue(INI_SECTION_EUT_MONITOR, pszKey, strDefault);
    };
    EUT_SETTING s;
    s.m_strSource = read(INI_KEY_EUT_SOURCE).trimmed();
    s.m_strFail = read(INI_KEY_EUT_FAIL);
    s.m_strAlive = read(INI_KEY_EUT_ALIVE);
    // Converts seconds to milliseconds, rounding half up: "0.0015" gives 1.5 + 0.5 = 2. A value
    // that is not a number reads as 0, and a negative one is clamped to 0.
    s.m_nAliveWithinMs = qMax(0, int(read(INI_KEY_EUT_ALIVE_WITHIN).toDouble() * 1000.0 + 0.5));
    s.m_strRecover = read(INI_KEY_EUT_RECOVER);
    const int32_t nAccept = EutCriterionFromLetter(read(INI_KEY_EUT_ACCEPT, QStringLiteral("B")));
    // An unknown letter keeps the struct's default of B, just as a missing key does.
    if (nAccept != EUT_NONE) s.m_nAccept = nAccept;
    return s;
}

void SaveEutSetting(const EUT_SETTING& s) {
    const auto write = [](const char* pszKey, const QString& strValue) {
        WriteProfileValue(INI_SECTION_EUT_MONITOR, pszKey, strValue);
    };
    write(INI_KEY_EUT_SOURCE, s.m_strSource);
    write(INI_KEY_EUT_FAIL, s.m_strFail);
    write(INI_KEY_EUT_ALIVE, s.m_strAlive);
    // Converts back to seconds: 2500 ms is written as "2.5".
    write(INI_KEY_EUT_ALIVE_WITHIN, QString::number(s.m_nAliveWithinMs / 1000.0));
    write(INI_KEY_EUT_RECOVER, s.m_strRecover);
    write(INI_KEY_EUT_ACCEPT, EutCriterionLetter(s.m_nAccept));
}

QString EutCriterionLetter(int32_t nCriterion) {
    // The letter is offset from 'A': EUT_C gives 'A' + 2, which is 'C'.
    return nCriterion >= EUT_A && nCriterion <= EUT_C ? QString(QChar(u'A' + (nCriterion - EUT_A)))
                                                      : QString();
}

int32_t EutCriterionFromLetter(const QString& strLetter) {
    const QString s = strLetter.trimmed().toUpper();
    return s == u"A" ? EUT_A : s == u"B" ? EUT_B : s == u"C" ? EUT_C : EUT_NONE;
}

} // namespace torvex
