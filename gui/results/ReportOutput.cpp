#include "gui/results/ReportOutput.h"

#include "gui/widgets/DesktopOpen.h"
#include "model/OperatorDialog.h"
#include "results/ReportWriter.h"

#include <QApplication>

namespace torvex {

void SaveAndOpenReport(const CReportData& data, COperatorDialog& dialog) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const REPORT_RESULT result = SaveReport(data);
    QApplication::restoreOverrideCursor();
    if (!result.m_bWritten) {
        dialog.Message(ReportOutcomeMessage(result, false));
        return;
    }
    // Saved: opened with the spreadsheet program, or where nothing opens it,
    // the operator is told where it is.
    OpenOrShowWhere(result.m_strPath, ReportOutcomeMessage(result, false), dialog);
}

} // namespace torvex
