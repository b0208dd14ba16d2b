/*
 * One page of coupling-phase controls: five line checkboxes and two sweep-kind buttons, each
 * sending its clicks to the owning CCouplingPhaseDlg. The owner edits the port and then calls
 * Refresh back. The page keeps no port data. Refresh draws a port's line mask and sweep type,
 * BoxMask reads the boxes back as bits, and SetCaptions shows only as many boxes as the phase
 * detail has captions. m_bSweep is set at construction and decides whether the sweep buttons can
 * ever be enabled or checked.
 */
#include "gui/screens/CouplingPhaseSweepDlg.h"

#include "gui/screens/CouplingPhaseDlg.h"
#include "model/ScreenRules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvex {

CCouplingPhaseSweepDlg::CCouplingPhaseSweepDlg(CCouplingPhaseDlg& owner, bool bSweep, QWidget* pParent)
    : QWidget(pParent), m_bSweep(bSweep) {
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(6, 4, 6, 4);
    pLayout->setSpacing(4);
    auto* pLines = new QHBoxLayout;
    pLines->setSpacing(6);
    for (int i = 0; i < 5; ++i) {
        m_apLine[i] = new QCheckBox(this);
        pLines->addWidget(m_apLine[i]);
        // Clicks go to the owner, which decides whether to store them. With the owner as context,
        // the connection ends when the owner is destroyed.
        connect(m_apLine[i], &QCheckBox::clicked, &owner, [&owner] { owner.LineClicked(); });
    }
    pLines->addStretch();
    pLayout->addLayout(pLines);

    auto* pKinds = new QHBoxLayout;
    m_pEach = new QPushButton(tr("1相毎"), this);
    m_pAll = new QPushButton(tr("全組合せ"), this);
    for (QPushButton* p : {m_pEach, m_pAll}) {
        p->setCheckable(true);
        // On the single page the sweep buttons start disabled, and SetDisplayMode keeps them that
        // way.
        p->setEnabled(bSweep);
        pKinds->addWidget(p);
    }
    pKinds->addStretch();
    pLayout->addLayout(pKinds);
    // 0 and 1 are the sweep type values that Refresh compares m_uSweepType against.
    connect(m_pEach, &QPushButton::clicked, &owner, [&owner] { owner.SweepTypeClicked(0); });
    connect(m_pAll, &QPushButton::clicked, &owner, [&owner] { owner.SweepTypeClicked(1); });
    // The page starts with the single-phase captions until the owner sets the port's own.
    SetCaptions(true);
}

void CCouplingPhaseSweepDlg::SetCaptions(bool bSingle) {
    const QStringList captions = LineCaptions(bSingle ? DETAIL_SINGLE : DETAIL_THREE);
    for (int i = 0; i < 5; ++i) {
        // Boxes past the caption count are hidden, not removed, so indexes 0 to 4 stay valid for
        // Refresh and BoxMask.
        m_apLine[i]->setVisible(i < captions.size());
        if (i < captions.size()) m_apLine[i]->setText(captions[i]);
    }
}

void CCouplingPhaseSweepDlg::Refresh(const OUTPUT_PORT_STRUCT& port) {
    const uint32_t ulMask = EditedLineMask(port);
    for (int i = 0; i < 5; ++i)
        m_apLine[i]->setChecked((ulMask >> i) & 1u);
    // On the single page both buttons stay unchecked, whatever sweep type is stored.
    m_pEach->setChecked(m_bSweep && port.m_uSweepType == 0);
    m_pAll->setChecked(m_bSweep && port.m_uSweepType == 1);
}

void CCouplingPhaseSweepDlg::Clear() {
    for (QCheckBox* pBox : m_apLine)
        pBox->setChecked(false);
    m_pEach->setChecked(false);
    m_pAll->setChecked(false);
}

void CCouplingPhaseSweepDlg::SetDisplayMode(bool bDisplay) {
    for (QCheckBox* pBox : m_apLine)
        pBox->setEnabled(!bDisplay);
    m_pEach->setEnabled(m_bSweep && !bDisplay);
    m_pAll->setEnabled(m_bSweep && !bDisplay);
}

uint32_t CCouplingPhaseSweepDlg::BoxMask() const {
    uint32_t ulMask = 0;
    for (int i = 0; i < 5; ++i)
        if (m_apLine[i]->isChecked()) ulMask |= 1u << i;
    return ulMask;
}

} // namespace torvex
