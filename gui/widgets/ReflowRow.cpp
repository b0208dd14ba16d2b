/*
 * Lays out parts in horizontal lines stacked in one vertical layout, starting a new line wherever
 * the next part's least width would overflow the room. AddPart and each resize work out the line
 * starts for the current width and hand them to Arrange, which rebuilds the lines only when those
 * starts differ from the last ones. m_starts is the one piece of state kept between calls.
 * minimumSizeHint lets the row shrink until each line holds a single part.
 */
#include "gui/widgets/ReflowRow.h"

#include <QBoxLayout>
#include <QStyle>

namespace torvex {

CReflowRow::CReflowRow(QWidget* pParent) : QWidget(pParent) {
    m_pLines = new QVBoxLayout(this);
    m_pLines->setContentsMargins(0, 0, 0, 0);
}

void CReflowRow::AddPart(QWidget* pPart, int nStretch) {
    m_parts.append({pPart, nStretch});
    Arrange(LineStarts(width()));
}

void CReflowRow::SetSpacing(int nSpacing) {
    m_pLines->setSpacing(nSpacing);
    for (int i = 0; i < m_pLines->count(); ++i)
        if (QLayout* pLine = m_pLines->itemAt(i)->layout()) pLine->setSpacing(nSpacing);
}

int CReflowRow::Spacing() const {
    // A negative spacing means none was set, so the style's default horizontal spacing is used,
    // the same gap a line with unset spacing gets.
    return m_pLines->spacing() >= 0
               ? m_pLines->spacing()
               : style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, Qt::Horizontal);
}

QList<int> CReflowRow::LineStarts(int nWidth) const {
    const QMargins m = contentsMargins();
    const int nRoom = nWidth - m.left() - m.right();
    QList<int> starts;
    int nUsed = 0;
    for (int i = 0; i < m_parts.size(); ++i) {
        const int nPart = m_parts[i].pWidget->minimumSizeHint().width();
        // The first part always opens a line, even when it alone is wider than the room. Example:
        // room 200, spacing 6, parts 80, 80, 80: 80, then 80+6+80=166, then 166+6+80=252>200, so
        // the starts are [0, 2].
        if (starts.isEmpty() || nUsed + Spacing() + nPart > nRoom) {
            starts << i;
            nUsed = nPart;
        } else {
            nUsed += Spacing() + nPart;
        }
    }
    return starts;
}

void CReflowRow::Arrange(const QList<int>& starts) {
    // Unchanged starts leave the layouts alone, so an ordinary resize does not tear down and
    // rebuild every line.
    if (starts == m_starts) return;
    m_starts = starts;
    // The lines go, the parts stay (taking a layout's item leaves its widget alone).
    while (QLayoutItem* pLine = m_pLines->takeAt(0)) {
        if (QLayout* pLayout = pLine->layout())
            while (QLayoutItem* pItem = pLayout->takeAt(0))
                delete pItem;
        delete pLine;
    }
    for (int l = 0; l < starts.size(); ++l) {
        auto* pLine = new QHBoxLayout;
        pLine->setSpacing(m_pLines->spacing());
        // The last line runs to the end of the parts.
        const int nEnd = l + 1 < starts.size() ? starts[l + 1] : int(m_parts.size());
        bool bStretches = false;
        for (int i = starts[l]; i < nEnd; ++i) {
            pLine->addWidget(m_parts[i].pWidget, m_parts[i].nStretch);
            bStretches = bStretches || m_parts[i].nStretch > 0;
        }
        if (!bStretches) pLine->addStretch(1);
        m_pLines->addLayout(pLine);
    }
    updateGeometry(); // more lines are taller: what is below gives way
}

QSize CReflowRow::minimumSizeHint() const {
    int nWidth = 0;
    for (const PART& part : m_parts)
        nWidth = std::max(nWidth, part.pWidget->minimumSizeHint().width());
    const QMargins m = contentsMargins();
    // The height is the one the current lines need, so it changes after Arrange.
    return QSize(nWidth + m.left() + m.right(), m_pLines->totalMinimumSize().height());
}

void CReflowRow::resizeEvent(QResizeEvent* pEvent) {
    Arrange(LineStarts(width()));
    QWidget::resizeEvent(pEvent);
}

} // namespace torvex
