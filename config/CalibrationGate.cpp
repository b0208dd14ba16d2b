/*
 * Decides whether a test may start, from the calibration due date and the refuse-overdue switch,
 * both read from the profile on every call. Admit runs Check and stores its result in m_last. When
 * the gate applies, it asks the dialog for a reason. A reason that is given is kept in the check
 * and also held as pending, and TakeReason hands the pending reason out once.
 */
#include "config/CalibrationGate.h"

#include "config/CalibrationSetting.h"
#include "config/IniKeys.h"
#include "config/Profile.h"
#include "config/SettingsLogic.h"
#include "model/OperatorDialog.h"

#include <QCoreApplication>
#include <utility>

namespace torvex {

bool CCalibrationGate::Enabled() {
    // Only the exact text "ON" switches the gate on; a missing key or any other text leaves it
    // off.
    return ReadProfileValue(INI_SECTION_PROPERTY, INI_KEY_REFUSE_OVERDUE_START, QStringLiteral("OFF")) ==
           QLatin1String("ON");
}

void CCalibrationGate::SetEnabled(bool bOn) {
    WriteProfileValue(INI_SECTION_PROPERTY, INI_KEY_REFUSE_OVERDUE_START, OnOffText(bOn));
}

CALIBRATION_CHECK CCalibrationGate::Check(const QDate& today) {
    CCalibrationSetting setting;
    setting.Load();
    CALIBRATION_CHECK check;
    check.m_dateDue = setting.DueMoment().date();
    // Passed means strictly after the due date, so on the due day itself the start goes ahead; an
    // unset (invalid) date never counts as passed.
    check.m_bPassed = check.m_dateDue.isValid() && today > check.m_dateDue;
    check.m_bGate = Enabled();
    return check;
}

bool CCalibrationGate::Admit(COperatorDialog& dialog, const QDate& today) {
    m_last = Check(today);
    // Cleared first so that a reason from an earlier START is not taken after one that needed
    // none.
    m_strPendingReason.clear();
    if (!m_last.m_bGate || !m_last.m_bPassed) return true;
    const QString reason =
        dialog
            .AskReason(QCoreApplication::translate("CalibrationGate",
                                                   "校正予定日（%1）を過ぎています。\n"
                                                   "試験を開始する場合は、その理由を入力してください。")
                           .arg(m_last.m_dateDue.toString(QStringLiteral("yyyy/MM/dd"))))
            .trimmed();
    // The reply is trimmed, so a reply of only spaces counts as no reason and refuses the start.
    if (reason.isEmpty()) {
        dialog.Message(QCoreApplication::translate("CalibrationGate",
                                                   "理由が入力されていないため、試験を開始しません。"));
        return false;
    }
    m_last.m_strReason = reason;
    m_strPendingReason = reason;
    return true;
}

QString CCalibrationGate::TakeReason() {
    return std::exchange(m_strPendingReason, QString());
}

} // namespace torvex
