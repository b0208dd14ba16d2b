/*
 * Edits the CDN port's coupling settings of a bound output record through two pages, single and
 * sweep, that a tab bar switches between. Bind stores the output record and the host, then Refresh
 * reads the port's phase detail and coupling type into the pages. The pages send their clicks to
 * LineClicked and SweepTypeClicked. These, and the operator's tab changes, write the port only
 * while InputEnabled holds, redraw the shown page, and report to the host through EditorChanged
 * when a value actually moved. An input gate watches the tab bar and every page button, asking
 * InputEnabled and the host's ConfirmEdit first. m_bSelecting marks tab changes made by the code
 * so that OnTabChanged ignores them.
 */
#include "gui/screens/CouplingPhaseDlg.h"

#include "gui/screens/ConditionHost.h"
#include "gui/screens/CouplingPhaseSweepDlg.h"
#include "gui/screens/InputGate.h"
#include "gui/screens/TypeTabs.h"
#include "gui/widgets/Fonts.h"
#include "model/Rules.h"
#include "model/ScreenRules.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

namespace torvex {

CCouplingPhaseDlg::CCouplingPhaseDlg(QWidget* pParent) : QWidget(pParent) {
    setFont(UiFont(14));
    const TYPE_TABS tabs = MakeTypeTabs(this, {tr("単独"), tr("スイープ")});
    m_pTabs = tabs.m_pTabs;
    m_pStack = tabs.m_pStack;
    // Page 0 is the single page and page 1 the sweep page, the same indexes as the tabs and as the
    // coupling type values SelectType reads.
    m_apPage = {new CCouplingPhaseSweepDlg(*this, false, m_pStack),
                new CCouplingPhaseSweepDlg(*this, true, m_pStack)};
    for (CCouplingPhaseSweepDlg* pPage : m_apPage)
        m_pStack->addWidget(pPage);

    // The gate asks InputEnabled before input is taken; with no host bound, the confirmation
    // answers CONFIRM_DISCARD.
    m_pGate = new CInputGate([this] { return InputEnabled(); },
                             [this] { return m_pHost ? m_pHost->ConfirmEdit() : CONFIRM_DISCARD; }, this);
    m_pGate->Watch(m_pTabs, CInputGate::GATE_TAB);
    for (CCouplingPhaseSweepDlg* pPage : m_apPage) {
        // Five line boxes per page, the same count each page builds.
        for (int i = 0; i < 5; ++i)
            m_pGate->Watch(pPage->LineBox(i), CInputGate::GATE_BUTTON);
        m_pGate->Watch(pPage->EachButton(), CInputGate::GATE_BUTTON);
        m_pGate->Watch(pPage->AllButton(), CInputGate::GATE_BUTTON);
    }
    connect(m_pTabs, &QTabBar::currentChanged, this, &CCouplingPhaseDlg::OnTabChanged);
    // Before Bind there is no output, so this only switches to page 0 and refreshes nothing.
    ShowPage(0);
}

CCouplingPhaseDlg::~CCouplingPhaseDlg() {
    m_pOutput = nullptr;
    m_pHost = nullptr;
}

void CCouplingPhaseDlg::Bind(OUTPUT_STRUCT* pOutput, CConditionHost* pHost) {
    m_pOutput = pOutput;
    m_pHost = pHost;
    Refresh();
}

bool CCouplingPhaseDlg::InputEnabled() const {
    // Editing needs display mode off, an output and a host both bound, and the host itself
    // accepting input.
    return !m_bDisplay && m_pOutput && m_pHost && m_pHost->InputEnabled();
}

int CCouplingPhaseDlg::ShownType() const {
    return m_pStack->currentIndex();
}

void CCouplingPhaseDlg::ShowPage(int n) {
    m_pStack->setCurrentIndex(n);
    m_apPage[n]->show();
    if (m_pOutput) m_apPage[n]->Refresh(m_pOutput->m_aopOutputPort[PORT_CDN]);
}

void CCouplingPhaseDlg::SelectType(uint32_t uCouplingType) {
    // Only type 1 shows the sweep page; any other value, e.g. 0 or 7, shows the single page.
    const int n = uCouplingType == 1 ? 1 : 0;
    // Setting the tab index fires currentChanged; the flag makes OnTabChanged skip it, so showing
    // a stored type is never written back as an edit.
    m_bSelecting = true;
    m_pTabs->setCurrentIndex(n);
    m_bSelecting = false;
    ShowPage(n);
}

void CCouplingPhaseDlg::Refresh() {
    if (!m_pOutput) return;
    const OUTPUT_PORT_STRUCT& port = m_pOutput->m_aopOutputPort[PORT_CDN];
    // Any detail other than DETAIL_THREE gets the single-phase captions.
    m_bSingle = port.m_nOutputDetail != DETAIL_THREE;
    for (CCouplingPhaseSweepDlg* pPage : m_apPage)
        pPage->SetCaptions(m_bSingle);
    // The page is selected last, so the refresh it triggers draws the boxes under the captions
    // just set.
    SelectType(port.m_uCouplingType);
}

void CCouplingPhaseDlg::SetPhaseCaptions(bool bSingle) {
    m_bSingle = bSingle;
    for (CCouplingPhaseSweepDlg* pPage : m_apPage)
        pPage->SetCaptions(bSingle);
    // Only the shown page is redrawn; the other page is redrawn when ShowPage brings it up.
    if (m_pOutput) m_apPage[ShownType()]->Refresh(m_pOutput->m_aopOutputPort[PORT_CDN]);
}

void CCouplingPhaseDlg::SetEditMode() {
    m_bDisplay = false;
    for (CCouplingPhaseSweepDlg* pPage : m_apPage)
        pPage->SetDisplayMode(false);
}

void CCouplingPhaseDlg::SetDisplayMode() {
    m_bDisplay = true;
    for (CCouplingPhaseSweepDlg* pPage : m_apPage)
        pPage->SetDisplayMode(true);
}

// Leaves both pages blank on the single tab without writing the bound record; the tab change is
// guarded in the same way as in SelectType.
void CCouplingPhaseDlg::ShowEmpty() {
    SetPhaseCaptions(true);
    m_bSelecting = true;
    m_pTabs->setCurrentIndex(0);
    m_bSelecting = false;
    m_pStack->setCurrentIndex(0);
    for (CCouplingPhaseSweepDlg* pPage : m_apPage)
        pPage->Clear();
}

void CCouplingPhaseDlg::OnTabChanged(int nIndex) {
    // A negative index comes from a tab bar with no current tab.
    if (m_bSelecting || nIndex < 0) return;
    // When input is refused, Refresh puts the tab back to the stored coupling type, so the bar
    // never shows a type that was not stored.
    if (!InputEnabled()) {
        Refresh();
        return;
    }
    OUTPUT_PORT_STRUCT& port = m_pOutput->m_aopOutputPort[PORT_CDN];
    port.m_uCouplingType = uint32_t(nIndex);
    ShowPage(nIndex);
    m_pHost->EditorChanged(CHANGED_VALUE);
}

void CCouplingPhaseDlg::LineClicked() {
    if (!InputEnabled()) return;
    OUTPUT_PORT_STRUCT& port = m_pOutput->m_aopOutputPort[PORT_CDN];
    CCouplingPhaseSweepDlg* pPage = m_apPage[ShownType()];
    // ulMask is a reference into the port, so the assignment below stores the new mask in the
    // record.
    uint32_t& ulMask = EditedLineMask(port);
    // The new mask is computed by LineMaskFromBoxes from the old mask, the boxes' bits and the
    // line count for the port's phase detail.
    const uint32_t ulNew = LineMaskFromBoxes(ulMask, pPage->BoxMask(), LineCount(port.m_nOutputDetail));
    const bool bChanged = ulNew != ulMask;
    ulMask = ulNew;
    // The page is redrawn even when nothing changed, so the boxes show the mask as stored rather
    // than as clicked.
    pPage->Refresh(port);
    if (bChanged) m_pHost->EditorChanged(CHANGED_VALUE);
}

void CCouplingPhaseDlg::SweepTypeClicked(uint32_t uSweepType) {
    if (!InputEnabled()) return;
    OUTPUT_PORT_STRUCT& port = m_pOutput->m_aopOutputPort[PORT_CDN];
    // Clicking the sweep kind that is already stored still redraws the page but reports no change.
    const bool bChanged = port.m_uSweepType != uSweepType;
    port.m_uSweepType = uSweepType;
    m_apPage[ShownType()]->Refresh(port);
    if (bChanged) m_pHost->EditorChanged(CHANGED_VALUE);
}

} // namespace torvex
