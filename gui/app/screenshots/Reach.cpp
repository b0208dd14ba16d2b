/*
 * Decides whether the main window's controls can be seen and used without scrolling, and lists the
 * tab bar, run panel and list controls with that verdict. InsideAncestors maps one rectangle into
 * window coordinates and tests it against the widget and each parent up to the window. IsInReach
 * and IsTabInReach pass it a whole control or a single tab header. RunControlsReach walks the view
 * in a fixed order: tab headers, then (except on SETTINGS) the run panel, the step list and, on
 * SEQUENCE, the sequence list.
 */
#include "gui/app/screenshots/Reach.h"

#include "files/TabCode.h"
#include "gui/app/TorvexView.h"
#include "gui/results/ExecListDlg.h"
#include "gui/run/ExecDlg.h"
#include "gui/screens/SequenceListDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

namespace torvex {

namespace {

// A rectangle of pWidget, wholly inside pWidget's window and every ancestor.
bool InsideAncestors(const QWidget* pWidget, const QRect& rect) {
    const QWidget* pWindow = pWidget->window();
    // Mapping once into window coordinates lets every ancestor's area be compared in the same
    // frame.
    const QRect inWindow(pWidget->mapTo(pWindow, rect.topLeft()), rect.size());
    // The walk stops after the window itself, so a parent window's geometry never counts.
    for (const QWidget* p = pWidget; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        // A window's own area starts at (0,0) in its own coordinates. Any other ancestor is placed
        // by mapping its origin. For example, a viewport 300 high at window y=50 covers y 50..350,
        // so a button at y 400..430 fails.
        const QRect area(p->isWindow() ? QPoint(0, 0) : p->mapTo(pWindow, QPoint(0, 0)), p->size());
        if (!area.contains(inWindow)) return false;
    }
    return true;
}

QString ButtonName(const QAbstractButton* pButton) {
    // Icon-only buttons have no text, so their tooltip names them instead; with neither set, the
    // name is empty.
    return !pButton->text().isEmpty() ? pButton->text() : pButton->toolTip();
}

} // namespace

bool IsInReach(const QWidget* pControl) {
    // A null control counts as out of reach. isVisible is false whenever any ancestor is hidden.
    return pControl && pControl->isVisible() && InsideAncestors(pControl, pControl->rect());
}

bool IsTabInReach(const QTabBar* pTabs, int nIndex) {
    return pTabs && pTabs->isVisible() && InsideAncestors(pTabs, pTabs->tabRect(nIndex));
}

std::vector<REACH_ITEM> RunControlsReach(CTorvexView& view) {
    std::vector<REACH_ITEM> items;
    auto add = [&](const QString& strName, bool bInReach, bool bNever) {
        items.push_back({strName, bInReach, bNever});
    };
    const QTabBar* pTabs = view.TabBar();
    for (int i = 0; i < pTabs->count(); ++i)
        add(QStringLiteral("tab ") + pTabs->tabText(i), IsTabInReach(pTabs, i), true);
    // The SETTINGS tab shows neither the run panel nor the lists, so only the tab headers are
    // listed there.
    if (view.Tab() == TAB_SETTINGS) return items;

    const CExecDlg* pPanel = view.RunPanel();
    add(QStringLiteral("START"), IsInReach(pPanel->StartButton()), true);
    add(QStringLiteral("STOP"), IsInReach(pPanel->StopButton()), true);
    add(QStringLiteral("EUT LINE"), IsInReach(pPanel->LineSwitch()), true);
    add(QStringLiteral("lamp"), IsInReach(pPanel->Lamp()), true);
    add(QStringLiteral("step progress"), IsInReach(pPanel->StepProgress()), true);
    add(QStringLiteral("test progress"), IsInReach(pPanel->TestProgress()), true);
    // The read-outs are read whole: every caption, number and unit shown.
    bool bReadouts = IsInReach(pPanel->Readouts());
    for (const QLabel* pLabel : pPanel->Readouts()->findChildren<QLabel*>())
        if (pLabel->isVisible()) bReadouts = bReadouts && IsInReach(pLabel);
    add(QStringLiteral("read-outs"), bReadouts, true);

    const CExecListDlg* pList = view.StepList();
    // Every push button of the step list is listed, not marked bNever.
    for (const QPushButton* pButton : pList->findChildren<QPushButton*>())
        add(ButtonName(pButton), IsInReach(pButton), false);
    for (const QComboBox* pBox : pList->findChildren<QComboBox*>())
        add(QStringLiteral("judgment choice"), IsInReach(pBox), false);
    if (view.Tab() == TAB_SEQUENCE) {
        const CSequenceListDlg* pSequence = view.SequenceList();
        // Only push, tool and radio buttons count; check boxes and other button kinds are left
        // out.
        for (const QAbstractButton* pButton : pSequence->findChildren<QAbstractButton*>())
            if (qobject_cast<const QPushButton*>(pButton) || qobject_cast<const QToolButton*>(pButton) ||
                qobject_cast<const QRadioButton*>(pButton))
                add(ButtonName(pButton), IsInReach(pButton), false);
    }
    return items;
}

} // namespace torvex
