#include "gui/app/TorvexView.h"

#include "config/IniKeys.h"
#include "config/Profile.h"
#include "config/SettingsLogic.h"
#include "config/TestProperty.h"
#include "eut/EutMonitor.h"
#include "files/TabCode.h"
#include "files/TabLogic.h"
#include "files/TorvexDoc.h"
#include "gui/config/SettingsDlg.h"
#include "gui/results/ExecListDlg.h"
#include "gui/results/ReportOutput.h"
#include "gui/run/ExecDlg.h"
#include "gui/screens/ManualDlg.h"
#include "gui/screens/SequenceDlg.h"
#include "gui/screens/SequenceListDlg.h"
#include "gui/screens/StandardDlg.h"
#include "gui/widgets/Fonts.h"
#include "gui/widgets/TooltipSwitch.h"
#include "instrument/TorvexCntl.h"
#include "journal/Journal.h"
#include "journal/JournalRun.h"
#include "journal/RunRecorder.h"
#include "model/StepExpansion.h"
#include "results/ReportWriter.h"
#include "run/RunEngine.h"
#include "run/SequenceListLogic.h"
#include "session/Session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace torvex {

namespace {

// Geometry of the view, in pixels: the condition screens on the left, the run
// panel with the step list (and on SEQUENCE the sequence list) on the right.
const int kMargin = 5;
// What is left of a screen beside the lists where the window is very narrow.
const int kMinScreenWidth = 160;

} // namespace

// Holds the condition screen of the tab shown at its natural size or larger;
// the scroll area around it scrolls where the window has less room.
class CScreenHost : public QWidget {
public:
    using QWidget::QWidget;
    void SetScreen(QWidget* pScreen) {
        m_pScreen = pScreen;
        updateGeometry();
        if (m_pScreen) m_pScreen->setGeometry(rect());
    }
    QSize sizeHint() const override { return m_pScreen ? m_pScreen->sizeHint() : QSize(0, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* pEvent) override {
        QWidget::resizeEvent(pEvent);
        if (m_pScreen) m_pScreen->setGeometry(rect());
    }

private:
    QWidget* m_pScreen = nullptr;
};

CTorvexView::CTorvexView(CSession& session, QWidget* pParent) : QWidget(pParent), m_session(session) {
    setFont(UiFont(14));
}

CTorvexView::~CTorvexView() {
    // The session outlives the window: it must not show anything here any more.
    m_session.Engine().Close();
    m_session.AttachRunView(nullptr);
    if (m_bBusy) QApplication::restoreOverrideCursor();
}

CRunEngine& CTorvexView::Engine() const {
    return m_session.Engine();
}

bool CTorvexView::ScreensEnabled() const {
    return m_session.Engine().ScreensEnabled();
}

void CTorvexView::BuildShell() {
    if (m_pTabs) return;
    CTorvexDoc& doc = m_session.Doc();
    CRunEngine& engine = m_session.Engine();
    m_pTabs = new QTabBar(this);
    const char* names[] = {"STANDARD", "MANUAL", "SEQUENCE", "SETTINGS"};
    for (int code = TAB_STANDARD; code <= TAB_SETTINGS; ++code) {
        const int i = m_pTabs->addTab(QString::fromLatin1(names[code]));
        m_pTabs->setTabData(i, code); // the code, not the position, says what a tab shows
    }
    m_pTabs->setFont(UiFont(14));
    m_pTabs->installEventFilter(this);

    // The condition screen scrolls beside the run panel, which never does.
    m_pScreenArea = new QScrollArea(this);
    m_pScreenArea->setFrameShape(QFrame::NoFrame);
    m_pScreenArea->setWidgetResizable(true);
    // Clicks on a screen's own empty parts must not move the focus here; Tab
    // still brings every control into sight.
    m_pScreenArea->setFocusPolicy(Qt::NoFocus);
    m_pScreenHost = new CScreenHost;
    m_pScreenArea->setWidget(m_pScreenHost);

    m_pRunPanel = new CExecDlg(this);
    m_session.AttachRunView(this);
    m_pRunPanel->SetEngine(&engine);

    STEP_LIST_HOST host;
    host.fnScreensEnabled = [this] { return ScreensEnabled(); };
    host.fnJudgmentEntered = [this] { m_bJudgmentEntered = true; };
    host.fnEntryJudgment = [this](int e) { m_session.Sequence().UpdateEntryJudgment(e); };
    host.fnFocusLineSwitch = [this] { m_pRunPanel->FocusLineSwitch(); };
    host.fnReport = [this] { OutputReport(); };
    host.fnEutLines = [this](int nRow) {
        const int nTab = m_session.Doc().Tab();
        const int nEntry = nTab == TAB_SEQUENCE ? m_session.Doc().m_sequence.m_nCurEntry : -1;
        const STEP_EUT* pStep = m_session.Eut().StepResult(nTab, nEntry, nRow);
        return pStep ? EutStepLines(*pStep) : QStringList();
    };
    connect(&m_session.Eut(), &CEutMonitor::stateChanged, this, &CTorvexView::ShowEutState);
    ShowEutState();
    // The lists below the run panel; where they have less room than their
    // buttons need, they scroll together under the panel.
    m_pListsArea = new QScrollArea(this);
    m_pListsArea->setFrameShape(QFrame::NoFrame);
    m_pListsArea->setWidgetResizable(true);
    m_pListsArea->setFocusPolicy(Qt::NoFocus);
    m_pListsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pLists = new QWidget;
    m_pLists = new QVBoxLayout(pLists);
    m_pLists->setContentsMargins(0, 0, 0, 0);
    m_pLists->setSpacing(kMargin);
    m_pListsArea->setWidget(pLists);
    m_pStepList = new CExecListDlg(doc, engine, m_session.Judgments(), m_session.Dialog(), host, pLists);
    m_pLists->addWidget(m_pStepList, 1);
    // The MANUAL screen is there from the start. Its some 200 controls are
    // made here; they show the condition once InitialUpdate() has tied them to it.
    m_pManual = new CManualDlg(m_session, *m_pStepList, m_pScreenHost, CManualDlg::Tie::Later);
    m_pManual->hide();
}

void CTorvexView::ShowEutState() {
    const CEutMonitor& eut = m_session.Eut();
    using EutLamp = CExecDlg::EutLamp;
    const QString source = eut.Setting().m_strSource;
    if (!eut.IsActive())
        m_pRunPanel->SetEutLamp(EutLamp::Off, QString());
    else if (!eut.IsSourceUp())
        m_pRunPanel->SetEutLamp(EutLamp::NoSource,
                                tr("EUTの接続先 %1 から読めません。%2").arg(source, eut.SourceProblem()));
    else if (eut.InAnomaly())
        m_pRunPanel->SetEutLamp(EutLamp::Anomaly, tr("EUTに異常が続いています（%1）。").arg(source));
    else
        m_pRunPanel->SetEutLamp(EutLamp::Normal, tr("EUTは正常に動いています（%1）。").arg(source));
}

void CTorvexView::InitialUpdate() {
    BuildShell();
    CRunEngine& engine = m_session.Engine();

    // The STANDARD condition is set up now, its screen built (like the
    // SEQUENCE and SETTINGS screens) when it is first shown.
    m_session.SetUpStandardCondition();
    m_pManual->Attach();
    connect(m_pManual, &CManualDlg::saveAllowedChanged, this, &CTorvexView::commandsChanged);

    engine.Start();
    // The switches of the SETTINGS page, as its controls would set them.
    engine.SetStopEveryStep(LoadFlagDefaultOn(INI_SECTION_INITIAL_STATE, INI_KEY_STOP_EVERY_TIME));
    CTooltipSwitch::Instance().SetOn(LoadFlagDefaultOn(INI_SECTION_INITIAL_STATE, INI_KEY_USE_TIPS));

    // The last tab shown, or SETTINGS at the first start.
    const int nTab = TabFromName(ReadProfileValue(INI_SECTION_INITIAL_STATE, INI_KEY_TAB_STATE, "SETTINGS"));
    m_bReady = true;
    connect(m_pTabs, &QTabBar::currentChanged, this, &CTorvexView::OnTabChanged);
    if (m_pTabs->currentIndex() == nTab)
        OnTabChanged();
    else
        m_pTabs->setCurrentIndex(nTab);
}

void CTorvexView::SelectTab(int nTab) {
    for (int i = 0; i < m_pTabs->count(); ++i)
        if (m_pTabs->tabData(i).toInt() == nTab) m_pTabs->setCurrentIndex(i);
}

void CTorvexView::BuildScreen(int nTab) {
    if (nTab == TAB_STANDARD && !m_pStandard) {
        m_pStandard = new CStandardDlg(m_session, *m_pStepList, m_pScreenHost, false);
        m_pStandard->hide();
        m_pStandard->setEnabled(!m_bLocked);
        DoLayout();
    } else if (nTab == TAB_SEQUENCE && !m_pSequence) {
        // The preview and the sequence list, which drives it and the step list.
        m_pSequence = new CSequenceDlg(m_pScreenHost);
        m_pSequence->hide();
        m_pSequenceList = new CSequenceListDlg(m_session, *m_pStepList, *m_pSequence, m_pListsArea->widget());
        m_pSequenceList->hide();
        m_pLists->insertWidget(0, m_pSequenceList);
        if (m_bLocked) m_pSequenceList->LockControls(false);
        DoLayout();
    } else if (nTab == TAB_SETTINGS && !m_pSettings) {
        m_pSettings = new CSettingsDlg(m_session, this);
        m_pSettings->hide();
        if (m_bShownNotConnected) m_pSettings->ShowNotConnected();
        DoLayout();
    }
}

CSettingsDlg* CTorvexView::SettingsPage() {
    BuildScreen(TAB_SETTINGS);
    return m_pSettings;
}

CSequenceDlg* CTorvexView::SequenceScreen() {
    BuildScreen(TAB_SEQUENCE);
    return m_pSequence;
}

CSequenceListDlg* CTorvexView::SequenceList() {
    BuildScreen(TAB_SEQUENCE);
    return m_pSequenceList;
}

QWidget* CTorvexView::ScreenOfTab(int nTab) const {
    switch (nTab) {
    case TAB_STANDARD:
        return m_pStandard;
    case TAB_MANUAL:
        return m_pManual;
    case TAB_SEQUENCE:
        return m_pSequence;
    default:
        return m_pSettings;
    }
}

void CTorvexView::OnTabChanged() {
    CTorvexDoc& doc = m_session.Doc();
    QWidget* pFocus = QApplication::focusWidget();
    const int nNewTab = m_pTabs->tabData(m_pTabs->currentIndex()).toInt();
    BuildScreen(nNewTab);
    if (m_pManual->isVisible() && nNewTab != TAB_MANUAL) {
        m_pManual->CommitTyping(); // a value being typed is taken over first
        pFocus = nullptr;
    }
    m_nTab = nNewTab;
    doc.SetTab(m_nTab);
    if (m_nTab != TAB_SETTINGS) m_session.Engine().SetMode(m_nTab);

    const bool bCondition = m_nTab != TAB_SETTINGS;
    for (int t = TAB_STANDARD; t <= TAB_SETTINGS; ++t)
        if (QWidget* pScreen = ScreenOfTab(t)) pScreen->setVisible(t == m_nTab);
    m_pScreenHost->SetScreen(bCondition ? ScreenOfTab(m_nTab) : nullptr);
    m_pScreenArea->setVisible(bCondition);
    m_pRunPanel->setVisible(bCondition);
    m_pListsArea->setVisible(bCondition);
    if (m_pSequenceList) m_pSequenceList->setVisible(m_nTab == TAB_SEQUENCE);
    updateGeometry();
    DoLayout();

    switch (m_nTab) {
    case TAB_STANDARD:
        m_pStepList->FillList(doc.m_settingStandard.m_listExec);
        m_pStepList->ShowStepLimit(1);
        m_session.Engine().SetStartAllowed(true);
        m_session.Engine().ShowConditionTimes(doc.m_settingStandard.m_listExec);
        break;
    case TAB_MANUAL:
        m_pStepList->FillList(doc.m_settingManual.m_listExec);
        m_pStepList->ShowStepLimit(CountSteps(doc.m_settingManual));
        m_session.Engine().SetStartAllowed(CountSteps(doc.m_settingManual) <= kMaxSteps);
        m_session.Engine().ShowConditionTimes(doc.m_settingManual.m_listExec);
        break;
    case TAB_SEQUENCE:
        m_pStepList->ShowStepLimit(1);
        m_session.Engine().SetStartAllowed(true);
        m_pSequenceList->Logic().Activate(); // steps, preview, times and title
        break;
    default:
        break;
    }
    if (m_nTab != TAB_SEQUENCE) SetWindowTitle(TabWindowTitle(m_nTab, doc));
    if (pFocus && pFocus->isVisible()) pFocus->setFocus();
    emit commandsChanged();
}

int CTorvexView::ScreenAreaWidth(int nHeight) const {
    // The shown screen at its natural width, and a scroll bar beside it where
    // it is taller than the room it has.
    const QWidget* pScreen = ScreenOfTab(m_nTab);
    if (!pScreen) return kMinScreenWidth;
    const QSize natural = pScreen->sizeHint();
    const int nBar = natural.height() > nHeight ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    return natural.width() + nBar + 2 * m_pScreenArea->frameWidth();
}

int CTorvexView::ListsMinWidth() const {
    // The buttons above the lists whole, in as many rows as they need, and
    // room for the scroll bar of lists that are short of height.
    int nWidth = m_pStepList->minimumSizeHint().width();
    if (m_nTab == TAB_SEQUENCE && m_pSequenceList)
        nWidth = std::max(nWidth, m_pSequenceList->minimumSizeHint().width());
    return nWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

QSize CTorvexView::minimumSizeHint() const {
    // Below its natural size the view reflows and the screen scrolls; this is
    // where the run panel and the lists would give way too.
    if (!m_pTabs) return QWidget::minimumSizeHint();
    const int top = m_pTabs->sizeHint().height() + kMargin;
    const int width = std::max(m_pRunPanel->NarrowWidth(), kMinScreenWidth + ListsMinWidth() + kMargin);
    return QSize(width + 2 * kMargin, top + m_pRunPanel->PanelHeight(width) + kMargin +
                                          m_pStepList->minimumSizeHint().height() + kMargin);
}

QSize CTorvexView::sizeHint() const {
    // The screen beside a run panel in one row.
    if (!m_pTabs) return QWidget::sizeHint();
    const int top = m_pTabs->sizeHint().height() + kMargin;
    if (m_nTab == TAB_SETTINGS && m_pSettings) {
        const QSize page = m_pSettings->sizeHint();
        return QSize(page.width() + 2 * kMargin, top + page.height() + kMargin);
    }
    const int nPanel = m_pRunPanel->RowsWidth(CExecDlg::PanelRows::One);
    const QWidget* pScreen = ScreenOfTab(m_nTab);
    const int nScreenHeight = pScreen ? pScreen->sizeHint().height() : 0;
    return QSize(ScreenAreaWidth(nScreenHeight) + nPanel + 3 * kMargin, top + nScreenHeight + kMargin);
}

void CTorvexView::DoLayout() {
    if (!m_pTabs) return;
    const int w = width(), h = height();
    // The tab bar across the window: its headers are always in sight.
    m_pTabs->setGeometry(0, 0, w, m_pTabs->sizeHint().height());
    const int top = m_pTabs->height() + kMargin;
    if (m_pSettings) m_pSettings->setGeometry(kMargin, top, w - 2 * kMargin, h - top - kMargin);
    if (m_nTab == TAB_SETTINGS) return;

    // The run panel never scrolls and gives way first: beside the screen it
    // takes the rows its width needs; where even its narrowest rows do not fit
    // there, or leave the lists too little height, it goes across the window
    // above the screen and the lists. Only then does the screen give up width,
    // and scroll.
    const int nLists = ListsMinWidth();
    int nScreen = ScreenAreaWidth(h - top - kMargin);
    int nRight = w - nScreen - 3 * kMargin;
    int nBelowPanel = 0, nScreenTop = top;
    const int nListsHeight = m_pListsArea->widget()->minimumSizeHint().height();
    if (nRight >= std::max(nLists, m_pRunPanel->NarrowWidth()) &&
        h - top - m_pRunPanel->PanelHeight(nRight) - 2 * kMargin >= nListsHeight) {
        const int panelHeight = m_pRunPanel->PanelHeight(nRight);
        m_pRunPanel->setGeometry(nScreen + 2 * kMargin, top, nRight, panelHeight);
        nBelowPanel = top + panelHeight + kMargin;
    } else {
        const int panelHeight = m_pRunPanel->PanelHeight(w - 2 * kMargin);
        m_pRunPanel->setGeometry(kMargin, top, w - 2 * kMargin, panelHeight);
        nScreenTop = nBelowPanel = top + panelHeight + kMargin;
        nScreen = std::max(kMinScreenWidth,
                           std::min(ScreenAreaWidth(h - nScreenTop - kMargin), w - nLists - 3 * kMargin));
        nRight = w - nScreen - 3 * kMargin;
    }
    m_pScreenArea->setGeometry(kMargin, nScreenTop, nScreen, h - nScreenTop - kMargin);
    m_pListsArea->setGeometry(nScreen + 2 * kMargin, nBelowPanel, nRight, h - nBelowPanel - kMargin);
}

void CTorvexView::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    DoLayout();
}

bool CTorvexView::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (m_bBusy) {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            if (auto* w = qobject_cast<QWidget*>(pWatched); w && w->window() == window()) return true;
            break;
        default:
            break;
        }
    }
    if (pWatched == m_pTabs && pEvent->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(pEvent);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild(); // no default button to press here
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CTorvexView::RefreshManual() {
    CTorvexDoc& doc = m_session.Doc();
    doc.SetModifiedFlag(false);
    const int64_t total = ExpandSteps(doc.m_settingManual);
    doc.m_nCurStep = 0;
    if (m_nTab == TAB_MANUAL) {
        m_pStepList->ShowStepLimit(total);
        if (total <= kMaxSteps) m_pStepList->FillList(doc.m_settingManual.m_listExec);
        m_session.Engine().SetStartAllowed(total <= kMaxSteps);
        m_session.Engine().ShowConditionTimes(doc.m_settingManual.m_listExec);
        SetWindowTitle(TabWindowTitle(m_nTab, doc));
    }
    RefreshManualScreen();
    emit commandsChanged();
}

bool CTorvexView::IsTestRunning() const {
    return m_session.Engine().State() != RunState::Idle || !ScreensEnabled();
}

bool CTorvexView::IsReportEnabled() const {
    return m_nTab != TAB_SETTINGS && m_pStepList->IsReportEnabled();
}

bool CTorvexView::IsManualSaveEnabled() const {
    return m_nTab == TAB_MANUAL && CountSteps(m_session.Doc().m_settingManual) <= kMaxSteps &&
           ScreensEnabled();
}

void CTorvexView::OutputReport() {
    if (!ScreensEnabled()) return;
    std::optional<CReportData> data =
        CollectReport(m_session.Doc(), m_nTab, m_session.Property(), uint32_t(m_session.MachineType()));
    if (!data) return; // SETTINGS, or an empty sequence list: nothing to report
    m_session.TieReport(*data, m_nTab);
    SaveAndOpenReport(*data, m_session.Dialog());
}

bool CTorvexView::RecoverRun(qint64 nRun) {
    CJournal& journal = m_session.Journal();
    if (!ScreensEnabled()) return false;
    const std::optional<JOURNAL_RUN> run = journal.Run(nRun);
    if (!run || run->m_nTab < TAB_STANDARD || run->m_nTab > TAB_SEQUENCE) return false;
    SelectTab(run->m_nTab);
    CTorvexDoc& doc = m_session.Doc();
    if (!RestoreRun(*run, journal.Steps(nRun), doc, m_session.Property())) return false;
    // The test has been run: a change of its condition asks first, as after a START.
    if (run->m_nTab != TAB_SEQUENCE) m_session.Engine().MarkConditionRun(run->m_nTab);
    if (run->m_nTab == TAB_SEQUENCE) {
        SequenceList(); // its screen shows what the logic does next
        CSequenceListLogic& sequence = m_session.Sequence();
        for (int e = 0; e < doc.m_sequence.Count(); ++e)
            sequence.UpdateEntryJudgment(e);
        // The list shows where the run stopped: the entry and the step the next START runs.
        const int32_t nStep = doc.m_nCurStep;
        sequence.SelectEntry(doc.m_sequence.m_nCurEntry);
        sequence.ShowEntry(doc.m_sequence.m_nCurEntry);
        doc.m_nCurStep = nStep;
        m_pStepList->SelectRow(nStep);
    } else {
        m_pStepList->FillList(run->m_nTab == TAB_STANDARD ? doc.m_settingStandard.m_listExec
                                                          : doc.m_settingManual.m_listExec);
        m_pStepList->SelectRow(doc.m_nCurStep);
    }
    if (CRunRecorder* pRecorder = m_session.Recorder()) pRecorder->Adopt(run->m_nTab, nRun);
    emit commandsChanged();
    return true;
}

// ---------------------------------------------------------------- CRunView

void CTorvexView::SetStartEnabled(bool b) {
    m_pRunPanel->SetStartEnabled(b);
}
void CTorvexView::SetStopEnabled(bool b) {
    m_pRunPanel->SetStopEnabled(b);
}
void CTorvexView::SetStartFace(bool bPlay) {
    m_pRunPanel->SetStartFace(bPlay);
}
void CTorvexView::SetLamp(bool bLit) {
    m_pRunPanel->SetLamp(bLit);
}
void CTorvexView::SetLineIndicator(bool bOn, bool bDimmed) {
    m_pRunPanel->SetLineIndicator(bOn, bDimmed);
}
void CTorvexView::SetReadout(Readout which, const CReadout& r) {
    m_pRunPanel->SetReadout(which, r);
}
void CTorvexView::SetProgress(const CRunProgress& progress) {
    m_pRunPanel->SetProgress(progress);
}
void CTorvexView::FocusStart() {
    m_pRunPanel->FocusStart();
}
void CTorvexView::MoveFocusToStop() {
    m_pRunPanel->MoveFocusToStop();
}

void CTorvexView::LockScreens(bool bEnable) {
    m_bLocked = !bEnable;
    m_pTabs->setEnabled(bEnable);
    // The screens that edit a test look as locked as they are.
    for (QWidget* pScreen : {static_cast<QWidget*>(m_pStandard), static_cast<QWidget*>(m_pManual)})
        if (pScreen) pScreen->setEnabled(bEnable);
    m_pStepList->LockControls(bEnable);
    m_pManual->LockFileButtons(!bEnable);
    if (m_pSequenceList) m_pSequenceList->LockControls(bEnable);
    emit screensLocked(!bEnable);
    emit commandsChanged();
}

void CTorvexView::SetBusy(bool bBusy) {
    if (m_bBusy == bBusy) return;
    m_bBusy = bBusy;
    // The window keeps painting and answering; only the operator's input to
    // the screens waits until the instrument has answered.
    if (bBusy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

void CTorvexView::FillList(const std::vector<CExecData>& steps) {
    m_pStepList->FillList(steps);
}
void CTorvexView::RefreshRow(const CExecData&, int nRow) {
    m_pStepList->RefreshRow(nRow);
}
void CTorvexView::SelectRow(int nRow) {
    m_pStepList->SelectRow(nRow);
}

void CTorvexView::ShowNotConnected() {
    // A SETTINGS page built later shows it too.
    m_bShownNotConnected = true;
    if (m_pSettings) m_pSettings->ShowNotConnected();
}

QString CTorvexView::WindowTitle() const {
    return window()->windowTitle();
}

void CTorvexView::SetWindowTitle(const QString& strTitle) {
    window()->setWindowTitle(strTitle);
}

void CTorvexView::RefreshManualScreen() {
    m_pManual->Refresh();
}

} // namespace torvex
