#include "session/Session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSerialPortInfo>

#include "config/TorvexCntlLink.h"
#include "instrument/TorvexCntl.h"
#include "journal/JournalExport.h"
#include "journal/JournalRun.h"
#include "model/ScreenRules.h"
#include "model/StepExpansion.h"

namespace torvex {

namespace {

// What the system tells of the USB adapter behind the port in use (read from
// the system's device list; the port is not opened): nothing for a port that
// is not one, such as the simulator's.
void DescribeUsb(INSTRUMENT_INFO& info) {
    if (info.m_strPort.isEmpty()) return;
    const QString device = QFileInfo(info.m_strPort).canonicalFilePath();
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& p : ports) {
        if (p.systemLocation() != info.m_strPort && p.systemLocation() != device) continue;
        info.m_bUsb = p.hasVendorIdentifier() && p.hasProductIdentifier();
        info.m_uVendorId = p.vendorIdentifier();
        info.m_uProductId = p.productIdentifier();
        info.m_strUsbSerial = p.serialNumber();
        info.m_strManufacturer = p.manufacturer();
        info.m_strDescription = p.description();
        return;
    }
}

} // namespace

CSession::CSession(COperatorDialog& dialog, QObject* pParent)
    : CSession(dialog, std::make_unique<CInstrumentThread>(), CClock::Real(), pParent) {}

CSession::CSession(COperatorDialog& dialog, std::unique_ptr<CInstrumentQueue> pInstrument, CClock& clock,
                   QObject* pParent)
    : QObject(pParent), m_dialog(dialog), m_clock(clock), m_pInstrument(std::move(pInstrument)) {
    m_doc.SetDialog(&m_dialog);
    m_pEut = std::make_unique<CEutMonitor>(m_clock);
    m_pEngine = std::make_unique<CRunEngine>(*m_pInstrument, m_doc, m_property, m_dialog, m_clock);
    WireEutMonitor();
    m_pSequence = std::make_unique<CSequenceListLogic>(m_doc, *m_pEngine, m_property, m_dialog);
    m_pLink = std::make_unique<CTorvexCntlLink>(*m_pInstrument);
    m_pEngine->SetCalibrationGate(&m_gate);
    connect(m_pEngine.get(), &CRunEngine::instrumentLost, this, [this] { SetNotConnected(true); });
    // The run moves the sequence list through its logic, never through a screen.
    CSequenceListLogic* pSequence = m_pSequence.get();
    connect(m_pEngine.get(), &CRunEngine::entrySelected, pSequence, &CSequenceListLogic::SelectEntry);
    connect(m_pEngine.get(), &CRunEngine::entryShown, pSequence, &CSequenceListLogic::ShowEntry);
    connect(m_pEngine.get(), &CRunEngine::entryJudgmentChanged, pSequence,
            &CSequenceListLogic::UpdateEntryJudgment);
}

CSession::~CSession() {
    // The engine stops its work and asks for a last stop of the output; the
    // instrument thread sends it before the port closes. A run still open
    // ends in the journal as ended by the program.
    m_pEngine->Close();
    // Every exchange asked for runs before anything that may wait for its answer goes.
    m_pInstrument->Drain();
    m_pRecorder.reset();
    m_pSequence.reset();
    m_pEngine.reset();
    m_pLink.reset();
    m_pEut.reset();
    m_pInstrument.reset();
}

void CSession::WireEutMonitor() {
    // The monitor follows the engine's steps and has the last word on their
    // judgments; off, it leaves every judgment as the engine gives it.
    CRunEngine* pEngine = m_pEngine.get();
    CEutMonitor* pEut = m_pEut.get();
    connect(pEngine, &CRunEngine::stepStarted, pEut, [pEngine, pEut](int nEntry, int nStep) {
        // A step run again loses its last run's criterion, as it loses its judgment.
        const CStepCursor& cursor = pEngine->Cursor();
        if (cursor.m_pSteps && nStep >= 0 && nStep < int(cursor.m_pSteps->size()))
            (*cursor.m_pSteps)[size_t(nStep)].m_nEutCriterion = EUT_NONE;
        pEut->BeginStep(pEngine->Mode(), nEntry, nStep);
    });
    connect(pEngine, &CRunEngine::stepEnded, pEut,
            [pEut](int nEntry, int nStep) { pEut->EndStep(nEntry, nStep); });
    connect(pEngine, &CRunEngine::eutFailInput, pEut, &CEutMonitor::NoteEutFailInput);
    pEngine->SetStepJudge(
        [pEut](CExecData* pStep, int32_t nJudge) { return pEut->JudgeStep(pStep, nJudge); });
}

bool CSession::OpenJournal(const QString& strFolder) {
    if (!m_pRecorder) {
        m_pRecorder = std::make_unique<CRunRecorder>(m_journal, *m_pEngine, m_doc, m_property, &m_judgments,
                                                     m_dialog, m_clock);
        m_pRecorder->SetEutMonitor(m_pEut.get());
    }
    m_pRecorder->SetInstrument(InstrumentInfo());
    m_pRecorder->SetCalibrationGate(&m_gate);
    return m_journal.IsOpen() || m_journal.Open(strFolder);
}

void CSession::TieReport(CReportData& data, int nTab) const {
    if (m_pRecorder) TieReportToRun(data, m_journal, m_pRecorder->RunOnScreen(nTab));
}

INSTRUMENT_INFO CSession::InstrumentInfo() const {
    const LinkHealth health = m_pInstrument->Health();
    INSTRUMENT_INFO info;
    info.m_ulModel = uint32_t(m_nMachineType);
    info.m_nHWVersion = m_nHWVersion;
    info.m_bConnected = !NotConnected() && health.bOpen;
    info.m_strIdentity = m_strIdentity;
    info.m_strPort = health.strPort;
    DescribeUsb(info);
    return info;
}

void CSession::SetUpStandardCondition() {
    CSettingData& cond = m_doc.m_settingStandard;
    m_pEngine->ConfirmConditionChange(MODE_STANDARD);
    ApplyModelRule(cond, uint32_t(m_nMachineType));
    if (InitStandardCondition(cond)) ExpandSteps(cond);
}

void CSession::AttachRunView(CRunView* pView) {
    m_pEngine->SetView(pView);
}

void CSession::AttachSequenceViews(CStepListView* pSteps, CSequenceListView* pList) {
    m_pSequence->SetViews(pSteps, pList);
}

struct CSession::DISCOVERY {
    bool bDone = false;
    bool bFound = false;
    int32_t nHWVersion = 0;
    int32_t nModelType = 0;
    QString strIdentity;
    QList<CTorvexCntl::PortProblem> problems;
};

bool CSession::Connect() {
    StartDiscovery(false);
    int32_t nModelType = 0;
    return EndConnect(nModelType);
}

void CSession::BeginConnect() {
    StartDiscovery(true);
}

void CSession::StartDiscovery(bool bAskModel) {
    auto pDiscovery = std::make_shared<DISCOVERY>();
    m_pDiscovery = pDiscovery;
    // Written on the instrument thread, read here only once the answer is back.
    m_pInstrument->Post<int>(
        this,
        [pDiscovery, bAskModel](CTorvexCntl& c) {
            pDiscovery->bFound = c.Connect();
            pDiscovery->problems = c.m_portProblems;
            pDiscovery->nHWVersion = c.m_nHWVersion;
            // The search's last query was the "QA" that found the instrument.
            if (pDiscovery->bFound) pDiscovery->strIdentity = c.m_protocol.m_strReply;
            if (pDiscovery->bFound && bAskModel) c.GetModelType(pDiscovery->nModelType);
            return 0;
        },
        [pDiscovery](int) { pDiscovery->bDone = true; });
}

bool CSession::EndConnect(int32_t& nModelType) {
    const std::shared_ptr<DISCOVERY> pDiscovery = std::move(m_pDiscovery);
    nModelType = 0;
    if (!pDiscovery) return false;
    while (!pDiscovery->bDone)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    m_nHWVersion = pDiscovery->nHWVersion;
    m_strIdentity = pDiscovery->strIdentity;
    m_portProblems = pDiscovery->problems;
    nModelType = pDiscovery->nModelType;
    return pDiscovery->bFound;
}

void CSession::TakeInstrument(int32_t nModelType) {
    SetNotConnected(false);
    SetMachineType(nModelType);
}

int32_t CSession::QueryModelType() {
    int32_t nType = 0;
    m_pLink->GetModelType(nType);
    return nType;
}

bool CSession::IsOpen() {
    return m_pInstrument->Run<bool>([](CTorvexCntl& c) { return c.IsOpen(); });
}

RECONNECT_OUTCOME CSession::Reconnect() {
    const RECONNECT_OUTCOME outcome = torvex::Reconnect(*m_pLink, m_nMachineType, m_dialog);
    if (outcome == RECONNECT_CONNECTED) {
        m_nHWVersion = m_pLink->HWVersion();
        m_strIdentity = m_pLink->Identity();
        SetNotConnected(false);
        // The next runs name the instrument as it is now reached.
        if (m_pRecorder) m_pRecorder->SetInstrument(InstrumentInfo());
    }
    return outcome;
}

void CSession::SetMachineType(int32_t nType) {
    m_nMachineType = nType;
    m_doc.SetMachine(uint32_t(nType), m_nHWVersion);
}

bool CSession::NotConnected() const {
    return g_bNotConnected != 0;
}

void CSession::SetNotConnected(bool bNotConnected) {
    if (NotConnected() == bNotConnected) return;
    g_bNotConnected = bNotConnected ? 1 : 0;
    emit connectionChanged(!bNotConnected);
}

} // namespace torvex
