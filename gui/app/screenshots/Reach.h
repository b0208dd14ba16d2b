#pragma once

#include <QString>
#include <vector>

class QTabBar;
class QWidget;

namespace torvex {

class CTorvexView;

// Whether the operator can see and use a control without scrolling: shown,
// and wholly inside its window and every widget around it (a scroll area's
// viewport among them).
bool IsInReach(const QWidget* pControl);
// Whether a tab's header lies wholly in sight on its tab bar.
bool IsTabInReach(const QTabBar* pTabs, int nIndex);

// One control of the run panel, the lists or the tab bar on the tab shown.
struct REACH_ITEM {
    QString strName;
    bool bInReach = false;
    // The run panel (START, STOP, EUT LINE, the lamp, the read-outs, the
    // progress bars) and the tab headers are never out of reach; the lists'
    // buttons should not be.
    bool bNever = false;
};
std::vector<REACH_ITEM> RunControlsReach(CTorvexView& view);

} // namespace torvex
