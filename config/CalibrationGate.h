#pragma once

#include <QDate>
#include <QString>

namespace torvex {

class COperatorDialog;

// The calibration as it stood when START was pressed.
struct CALIBRATION_CHECK {
    QDate m_dateDue;        // from the settings; invalid when not set
    bool m_bPassed = false; // the due date had passed
    bool m_bGate = false;   // START is refused while it has, unless the operator gives a reason
    QString m_strReason;    // the reason the operator gave to start all the same
};

// Refuses START while the calibration due date has passed, unless the
// operator confirms with a reason (which the journal keeps). Off unless the
// settings switch it on; the due date and the switch are read from the
// settings at every START, so a date entered after a calibration counts at once.
class CCalibrationGate {
public:
    static bool Enabled();
    static void SetEnabled(bool bOn);
    // The due date from the settings and whether it had passed on that day.
    static CALIBRATION_CHECK Check(const QDate& today);

    // Asked at every START before the start question: true when the start may
    // go on. While the gate is on and the date has passed, the operator is
    // asked for a reason; none (or a cancel) refuses the start, and says so.
    bool Admit(COperatorDialog& dialog, const QDate& today);
    // What the last START found.
    const CALIBRATION_CHECK& LastCheck() const { return m_last; }
    // The reason given at the last START, once: the journal takes it.
    QString TakeReason();

private:
    CALIBRATION_CHECK m_last;
    QString m_strPendingReason;
};

} // namespace torvex
