/*
 * Converts between the live document and the journal's description of a run. DescribeRun and
 * MarkedSteps capture a run's source, test names, properties and already-marked steps when it
 * starts. RebuildTests reads the stored source back into tests and overlays the journalled
 * judgments, and ReportOfRun and RestoreRun build on it to produce a report or put the run back
 * into the document. Property and equipment JSON is built from field tables, so writing and
 * reading use the same keys. Small helpers name tabs, judgments, the operator and the instrument.
 */
#include "journal/JournalRun.h"

#include "files/DataFile.h"
#include "files/TabCode.h"
#include "files/TaggedArchive.h"
#include "files/TorvexDoc.h"
#include "instrument/TorvexCntl.h"
#include "journal/JournalChain.h"
#include "model/ExecData.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace torvex {

namespace {

// The translated placeholder name used for a sequence run that has no file.
QString Untitled() {
    return QCoreApplication::translate("ReportWriter", "無題");
}

struct PROPERTY_FIELD {
    const char* pszKey;
    QString CTestProperty::*pMember;
};

// PropertyToJson and PropertyFromJson both walk this table, so a field added here is written and
// read back under the same key.
const PROPERTY_FIELD kPropertyFields[] = {
    {"company", &CTestProperty::m_strCompanyName},
    {"testPlace", &CTestProperty::m_strTestPlace},
    {"model", &CTestProperty::m_strModel},
    {"serial", &CTestProperty::m_strSerial},
    {"operator", &CTestProperty::m_strOperator},
    {"standard", &CTestProperty::m_strStandard},
    {"machineType", &CTestProperty::m_strMachineType},
    {"temperature", &CTestProperty::m_strTemperature},
    {"humidity", &CTestProperty::m_strHumidity},
    {"atm", &CTestProperty::m_strAtm},
    {"instrumentSerial", &CTestProperty::m_strSimulatorSerial},
    {"instrumentLastCal", &CTestProperty::m_strSimulatorLastCal},
    {"instrumentCalInt", &CTestProperty::m_strSimulatorCalInt},
};

struct EQUIPMENT_FIELD {
    const char* pszKey;
    QString TEST_EQUIPMENT_STRUCT::*pMember;
};

const EQUIPMENT_FIELD kEquipmentFields[] = {
    {"name", &TEST_EQUIPMENT_STRUCT::m_strName},     {"model", &TEST_EQUIPMENT_STRUCT::m_strModel},
    {"serial", &TEST_EQUIPMENT_STRUCT::m_strSerial}, {"lastCal", &TEST_EQUIPMENT_STRUCT::m_strLastCal},
    {"calInt", &TEST_EQUIPMENT_STRUCT::m_strCalInt},
};

// Returns nullptr for an entry index outside the tests, so callers must check before using it.
std::vector<CExecData>* StepsOfTest(std::vector<CSettingData>& tests, int nEntry) {
    if (nEntry < 0 || nEntry >= int(tests.size())) return nullptr;
    return &tests[size_t(nEntry)].m_listExec;
}

// A journal step whose entry or step lies outside the rebuilt tests is skipped, not added.
void Overlay(std::vector<CSettingData>& tests, const std::vector<JOURNAL_STEP>& steps) {
    for (const JOURNAL_STEP& s : steps) {
        std::vector<CExecData>* list = StepsOfTest(tests, s.m_nEntry);
        if (!list || s.m_nStep < 0 || s.m_nStep >= int(list->size())) continue;
        CExecData& step = (*list)[size_t(s.m_nStep)];
        step.m_nJudge = s.m_nJudge;
        step.m_strComment = s.m_strComment;
    }
}

// The steps of one list onto the document's own list of the same test.
void OverlayOnto(std::vector<CExecData>& target, const std::vector<CExecData>& source) {
    // Only positions present in both lists are copied, so the shorter list sets the count. For
    // example, lists of 5 and 3 steps copy steps 0 to 2.
    for (size_t i = 0; i < target.size() && i < source.size(); ++i) {
        target[i].m_nJudge = source[i].m_nJudge;
        target[i].m_strComment = source[i].m_strComment;
    }
}

bool FileHolds(const QString& strPath, const QByteArray& bytes) {
    if (strPath.isEmpty()) return false;
    QFile file(strPath);
    // The size is compared before reading, so a file of a different length is never read in full.
    // A missing or unreadable file counts as not holding the bytes.
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}

} // namespace

QByteArray PropertyToJson(const CTestProperty& p) {
    QJsonObject o;
    for (const PROPERTY_FIELD& f : kPropertyFields)
        o.insert(QLatin1String(f.pszKey), p.*(f.pMember));
    QJsonArray options;
    for (const TEST_EQUIPMENT_STRUCT& eq : p.m_aeqOption) {
        QJsonObject e;
        for (const EQUIPMENT_FIELD& f : kEquipmentFields)
            e.insert(QLatin1String(f.pszKey), eq.*(f.pMember));
        options.append(e);
    }
    o.insert(QStringLiteral("options"), options);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// JSON that does not parse, or a missing key, gives empty strings and not the previous values.
// Exactly three options are read, and a missing one is cleared.
void PropertyFromJson(const QByteArray& json, CTestProperty& p) {
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    for (const PROPERTY_FIELD& f : kPropertyFields)
        p.*(f.pMember) = o.value(QLatin1String(f.pszKey)).toString();
    const QJsonArray options = o.value(QStringLiteral("options")).toArray();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject e = options.at(i).toObject();
        for (const EQUIPMENT_FIELD& f : kEquipmentFields)
            p.m_aeqOption[i].*(f.pMember) = e.value(QLatin1String(f.pszKey)).toString();
    }
}

// A sequence returns every entry in order, and an unknown tab returns no tests. The index in the
// result is the entry number the journal uses.
std::vector<const CSettingData*> TestsOf(const CTorvexDoc& doc, int nTab) {
    switch (nTab) {
    case TAB_STANDARD:
        return {&doc.m_settingStandard};
    case TAB_MANUAL:
        return {&doc.m_settingManual};
    case TAB_SEQUENCE: {
        std::vector<const CSettingData*> tests;
        for (const auto& entry : doc.m_sequence.m_listEntry)
            tests.push_back(entry.get());
        return tests;
    }
    default:
        return {};
    }
}

// For an unknown tab nothing is written into the archive.
QByteArray SourceOf(const CTorvexDoc& doc, int nTab) {
    CArchiveWriter ar;
    if (nTab == TAB_SEQUENCE)
        WriteSequenceFile(doc.m_sequence.m_listEntry, ar);
    else if (nTab == TAB_STANDARD)
        WriteDataFile(doc.m_settingStandard, ar);
    else if (nTab == TAB_MANUAL)
        WriteDataFile(doc.m_settingManual, ar);
    return ar.Buffer();
}

JOURNAL_RUN_START DescribeRun(const CTorvexDoc& doc, int nTab, const CTestProperty& property,
                              uint32_t ulModel, const QString& strInstrument) {
    JOURNAL_RUN_START start;
    start.m_nTab = nTab;
    // A standard run has no file and gets a null path, which StartData writes as empty text.
    start.m_strFile = nTab == TAB_MANUAL     ? doc.PathName()
                      : nTab == TAB_SEQUENCE ? doc.m_sequence.m_strSeqPath
                                             : QString();
    start.m_source = SourceOf(doc, nTab);
    // What a file does not carry: the names and test levels of the tests.
    QJsonArray tests;
    for (const CSettingData* cond : TestsOf(doc, nTab))
        tests.append(QJsonObject{{QStringLiteral("name"), cond->m_strTestName},
                                 {QStringLiteral("level"), cond->m_nTestLevel}});
    start.m_tests = QJsonDocument(tests).toJson(QJsonDocument::Compact);
    start.m_ulModel = ulModel;
    start.m_strInstrument = strInstrument;
    start.m_strVersion = QStringLiteral(TORVEX_VERSION);
    start.m_property = PropertyToJson(property);
    start.m_nProcess = QCoreApplication::applicationPid();
    // Any tab other than standard or manual takes the sequence start time.
    start.m_timeReportStart = nTab == TAB_STANDARD ? property.m_timeStartStandard
                              : nTab == TAB_MANUAL ? property.m_timeStartManual
                                                   : property.m_timeStartSequence;
    return start;
}

// Only steps with a judgment or a non-empty comment are listed, with zero-based indices. These are
// the steps StartData records as carried into a run.
std::vector<JOURNAL_STEP> MarkedSteps(const CTorvexDoc& doc, int nTab) {
    std::vector<JOURNAL_STEP> marked;
    const std::vector<const CSettingData*> tests = TestsOf(doc, nTab);
    for (size_t e = 0; e < tests.size(); ++e) {
        const std::vector<CExecData>& steps = tests[e]->m_listExec;
        for (size_t s = 0; s < steps.size(); ++s) {
            if (steps[s].m_nJudge == JUDGE_NONE && steps[s].m_strComment.isEmpty()) continue;
            JOURNAL_STEP j;
            j.m_nEntry = int32_t(e);
            j.m_nStep = int32_t(s);
            j.m_nJudge = steps[s].m_nJudge;
            j.m_strComment = steps[s].m_strComment;
            marked.push_back(std::move(j));
        }
    }
    return marked;
}

bool RebuildTests(const JOURNAL_RUN& run, const std::vector<JOURNAL_STEP>& steps,
                  std::vector<CSettingData>& tests) {
    // The output is cleared first, so on failure the caller is left with no tests or only part of
    // them.
    tests.clear();
    CArchiveReader ar(run.m_source);
    if (run.m_nTab == TAB_SEQUENCE) {
        SequenceEntries entries;
        if (ReadSequenceFile(ar, run.m_ulModel, entries) != READ_OK) return false;
        for (auto& entry : entries)
            tests.push_back(*entry);
    } else if (run.m_nTab == TAB_STANDARD || run.m_nTab == TAB_MANUAL) {
        CSettingData cond;
        std::vector<CExecData> list;
        if (ReadDataFile(ar, run.m_ulModel, cond, list) != READ_OK) return false;
        cond.m_listExec = std::move(list);
        tests.push_back(std::move(cond));
    } else {
        return false;
    }
    // Names and levels from the start override what the source file holds. A missing key keeps the
    // file's value through the default argument.
    const QJsonArray described = QJsonDocument::fromJson(run.m_tests).array();
    for (size_t i = 0; i < tests.size() && i < size_t(described.size()); ++i) {
        const QJsonObject o = described.at(qsizetype(i)).toObject();
        tests[i].m_strTestName = o.value(QStringLiteral("name")).toString(tests[i].m_strTestName);
        tests[i].m_nTestLevel = o.value(QStringLiteral("level")).toInt(tests[i].m_nTestLevel);
    }
    // The overlay comes last, so the journalled judgments and comments win over anything in the
    // source.
    Overlay(tests, steps);
    return true;
}

std::optional<CReportData> ReportOfRun(const JOURNAL_RUN& run, const std::vector<JOURNAL_STEP>& steps) {
    CReportData data;
    // A run that rebuilds to no tests yields no report, the same as one that fails to read.
    if (!RebuildTests(run, steps, data.m_listTest) || data.m_listTest.empty()) return std::nullopt;
    data.m_nTestType = run.m_nTab == TAB_STANDARD   ? REPORT_STANDARD
                       : run.m_nTab == TAB_SEQUENCE ? REPORT_SEQUENCE
                                                    : REPORT_MANUAL;
    PropertyFromJson(run.m_property, data.m_property);
    data.m_ulMachineType = run.m_ulModel;
    data.m_timeStart = run.m_timeReportStart;
    if (run.m_nTab == TAB_SEQUENCE)
        data.m_strSeqFileName = run.m_strFile.isEmpty() ? Untitled() : QFileInfo(run.m_strFile).fileName();
    return data;
}

// A step counts as done only when it both ended and has a judgment. The first step in
// entry-then-step order that is not done is returned. For example, with (0,0) and (0,1) done, the
// result is (0,2).
std::pair<int32_t, int32_t> FirstStepNotDone(const std::vector<JOURNAL_STEP>& steps,
                                             const std::vector<CSettingData>& tests) {
    std::set<std::pair<int32_t, int32_t>> done;
    for (const JOURNAL_STEP& s : steps)
        if (s.m_msEnded >= 0 && s.m_nJudge != JUDGE_NONE) done.insert({s.m_nEntry, s.m_nStep});
    for (size_t e = 0; e < tests.size(); ++e)
        for (size_t i = 0; i < tests[e].m_listExec.size(); ++i)
            if (!done.count({int32_t(e), int32_t(i)})) return {int32_t(e), int32_t(i)};
    return {0, 0}; // every step ran to its end: the test starts from the top again
}

bool RestoreRun(const JOURNAL_RUN& run, const std::vector<JOURNAL_STEP>& steps, CTorvexDoc& doc,
                CTestProperty& property) {
    std::vector<CSettingData> tests;
    if (!RebuildTests(run, steps, tests) || tests.empty()) return false;
    // START goes on where the run stopped, never over a step it finished.
    const auto [nEntry, nStep] = FirstStepNotDone(steps, tests);
    // Only the step index goes into m_nCurStep. The entry index is used only when a sequence entry
    // is selected.
    doc.m_nCurStep = nStep;
    // Whether the file on disk still holds the run's source decides whether the restored document
    // is marked modified.
    const bool bSaved = FileHolds(run.m_strFile, run.m_source);
    switch (run.m_nTab) {
    case TAB_STANDARD:
        doc.m_settingStandard = tests[0];
        emit doc.standardConditionReplaced();
        // Whatever the screen derived again, the judgments are the run's.
        OverlayOnto(doc.m_settingStandard.m_listExec, tests[0].m_listExec);
        property.m_timeStartStandard = run.m_timeReportStart;
        return true;
    case TAB_MANUAL:
        doc.m_settingManual = tests[0];
        // The path is set before the signal, so the screens see the run's file when they react.
        if (run.m_strFile.isEmpty())
            doc.ClearPathName();
        else
            doc.SetPathName(run.m_strFile, false);
        doc.m_settingManual.m_strTestName = tests[0].m_strTestName;
        // The screens expand the condition again, which clears every judgment:
        // the run's are put back afterwards.
        emit doc.manualConditionReplaced();
        OverlayOnto(doc.m_settingManual.m_listExec, tests[0].m_listExec);
        doc.SetModifiedFlag(!bSaved);
        property.m_timeStartManual = run.m_timeReportStart;
        return true;
    case TAB_SEQUENCE: {
        SequenceEntries entries;
        // The tests are moved into the sequence entries, so tests must not be used after this
        // loop.
        for (CSettingData& t : tests)
            entries.push_back(std::make_unique<CSettingData>(std::move(t)));
        doc.m_sequence.Replace(std::move(entries));
        doc.m_sequence.Select(nEntry);
        doc.m_sequence.m_strSeqPath = run.m_strFile;
        doc.m_bSequenceModified = !bSaved;
        emit doc.sequencePathChanged();
        emit doc.sequenceChanged();
        property.m_timeStartSequence = run.m_timeReportStart;
        return true;
    }
    default:
        return false;
    }
}

extern const char* const kBuildId; // written at every build (BuildId.cmake)

// A trimmed operator name wins. Otherwise the effective user's login name is used, then the USER
// environment variable, which can also be empty.
QString OperatorName(const CTestProperty& property) {
    const QString name = property.m_strOperator.trimmed();
    if (!name.isEmpty()) return name;
    if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString BuildId() {
    return QString::fromLatin1(kBuildId);
}

QByteArray EquipmentToJson(const QString& strOperator, const INSTRUMENT_INFO& in,
                           const CALIBRATION_CHECK& cal, const QByteArray& source) {
    QString model;
    // An unknown model gets a fixed placeholder name and not an empty one.
    if (!CTorvexCntl::GetModelName(int32_t(in.m_ulModel), model)) model = QStringLiteral("TORVEX ???");
    QJsonValue usb = QJsonValue::Null;
    if (in.m_bUsb)
        usb = QJsonObject{{"vendor", QStringLiteral("%1").arg(in.m_uVendorId, 4, 16, QLatin1Char('0'))},
                          {"product", QStringLiteral("%1").arg(in.m_uProductId, 4, 16, QLatin1Char('0'))},
                          {"serial", in.m_strUsbSerial},
                          {"manufacturer", in.m_strManufacturer},
                          {"description", in.m_strDescription}};
    const QJsonObject o{
        {"operator", strOperator},
        {"program", QJsonObject{{"name", "TORVEX_Pilot"}, {"version", TORVEX_VERSION}, {"build", BuildId()}}},
        {"instrument", QJsonObject{{"model", model},
                                   {"modelType", qint64(in.m_ulModel)},
                                   {"hardware", in.m_nHWVersion},
                                   {"identity", in.m_strIdentity},
                                   {"connected", in.m_bConnected}}},
        {"port", QJsonObject{{"path", in.m_strPort}, {"usb", usb}}},
        {"calibration",
         QJsonObject{{"due", cal.m_dateDue.isValid() ? QJsonValue(cal.m_dateDue.toString(Qt::ISODate))
                                                     : QJsonValue(QJsonValue::Null)},
                     {"passed", cal.m_bPassed},
                     {"refusesStart", cal.m_bGate},
                     {"reason", cal.m_strReason}}},
        {"sourceSha256", Sha256Hex(source)},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Any tab other than standard or sequence is named MANUAL.
QString RunTabName(int32_t nTab) {
    switch (nTab) {
    case TAB_STANDARD:
        return QStringLiteral("STANDARD");
    case TAB_SEQUENCE:
        return QStringLiteral("SEQUENCE");
    default:
        return QStringLiteral("MANUAL");
    }
}

// Any judgment other than pass or fail is written as "none".
QString JudgeWord(int32_t nJudge) {
    switch (nJudge) {
    case JUDGE_PASS:
        return QStringLiteral("pass");
    case JUDGE_FAIL:
        return QStringLiteral("fail");
    default:
        return QStringLiteral("none");
    }
}

QString InstrumentIdentity(uint32_t ulModel, int32_t nHWVersion, const QString& strPort, bool bConnected) {
    QString name;
    if (!CTorvexCntl::GetModelName(int32_t(ulModel), name)) name = QStringLiteral("TORVEX ???");
    // A disconnected instrument is shown only by model name. Otherwise it reads as the name, then
    // "hardware" with the version number, then the port.
    if (!bConnected) return QStringLiteral("%1 (not connected)").arg(name);
    return QStringLiteral("%1, hardware %2, %3").arg(name).arg(nHWVersion).arg(strPort);
}

} // namespace torvex
