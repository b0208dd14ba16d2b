#pragma once

#include "journal/Journal.h"

#include "config/CalibrationGate.h"
#include "config/TestProperty.h"
#include "model/SettingData.h"
#include "results/ReportWriter.h"

#include <optional>
#include <vector>

namespace torvex {

class CTorvexDoc;

// What a run is made of, taken from the document at its start and put back
// together from the journal for history, reports and recovery.

// Test information as JSON with the fields' own names (the start times are
// not part of it: a run keeps its own).
QByteArray PropertyToJson(const CTestProperty& property);
void PropertyFromJson(const QByteArray& json, CTestProperty& property);

// The test of a tab as its file would hold it: STANDARD and MANUAL a data
// file of the condition, SEQUENCE a sequence file of the list.
QByteArray SourceOf(const CTorvexDoc& doc, int nTab);
// The conditions of a tab: one for STANDARD and MANUAL, every entry for SEQUENCE.
std::vector<const CSettingData*> TestsOf(const CTorvexDoc& doc, int nTab);
// The start record of a run of the tab's test; the report's start time is the
// property's start time of that tab.
JOURNAL_RUN_START DescribeRun(const CTorvexDoc& doc, int nTab, const CTestProperty& property,
                              uint32_t ulModel, const QString& strInstrument);
// The steps of a tab's test that carry a judgment or a comment.
std::vector<JOURNAL_STEP> MarkedSteps(const CTorvexDoc& doc, int nTab);

// The conditions of a run, each with its steps, judgments and comments.
// False when the stored bytes cannot be read back.
bool RebuildTests(const JOURNAL_RUN& run, const std::vector<JOURNAL_STEP>& steps,
                  std::vector<CSettingData>& tests);
// The report the program would have written at the end of the run (and after
// the judgments given since).
std::optional<CReportData> ReportOfRun(const JOURNAL_RUN& run, const std::vector<JOURNAL_STEP>& steps);
// The first step (entry, step) of a run's tests that did not run to its end
// with a judgment: where the next START goes on. (0, 0) when every step did.
std::pair<int32_t, int32_t> FirstStepNotDone(const std::vector<JOURNAL_STEP>& steps,
                                             const std::vector<CSettingData>& tests);
// Puts a run's test, with its judgments and comments, onto its tab of the
// document (MANUAL replaces the MANUAL condition, STANDARD the STANDARD one,
// SEQUENCE the sequence list) and dates its report by the run. The document
// counts as modified unless the run's file still holds that test. The current
// step (and entry) is the first that did not run to its end.
bool RestoreRun(const JOURNAL_RUN& run, const std::vector<JOURNAL_STEP>& steps, CTorvexDoc& doc,
                CTestProperty& property);

// What the program knows of the instrument it talks to: its model, its
// answer to "QA", the port and, for a USB adapter, what the system tells of it.
struct INSTRUMENT_INFO {
    uint32_t m_ulModel = 0;
    int32_t m_nHWVersion = 0;
    bool m_bConnected = false;
    QString m_strIdentity; // the reply to "QA"
    QString m_strPort;     // the device path
    bool m_bUsb = false;
    uint16_t m_uVendorId = 0;
    uint16_t m_uProductId = 0;
    QString m_strUsbSerial;
    QString m_strManufacturer;
    QString m_strDescription;
};

// The operator a record names: the test information's operator, else the login name.
QString OperatorName(const CTestProperty& property);
// The commit the program was built from ("unknown" outside a repository).
QString BuildId();
// Who ran a run with what, as JSON: the operator, the program's version and
// build, the instrument and its port, the calibration at START and the
// SHA-256 of the data or sequence file as run.
QByteArray EquipmentToJson(const QString& strOperator, const INSTRUMENT_INFO& instrument,
                           const CALIBRATION_CHECK& calibration, const QByteArray& source);

// "STANDARD", "MANUAL", "SEQUENCE".
QString RunTabName(int32_t nTab);
// "pass", "fail", "none".
QString JudgeWord(int32_t nJudge);
// The instrument as a run records it: model name, hardware version and port,
// or that no instrument answered.
QString InstrumentIdentity(uint32_t ulModel, int32_t nHWVersion, const QString& strPort, bool bConnected);

} // namespace torvex
