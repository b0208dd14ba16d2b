#include "gui/widgets/ReflowRow.h"

#include <QBoxLayout>
#include <QStyle>

namespace torvex {

CReflowRow::CReflowRow(QWidget* pParent) : QWidget(pParent) {
    m_pLayout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
}

void CReflowRow::AddPart(QWidget* pPart, int nStretch) {
    m_parts << pPart;
    m_pLayout->addWidget(pPart, nStretch);
}

void CReflowRow::AddStretch() {
    m_pLayout->addStretch(1);
}

void CReflowRow::SetSpacing(int nSpacing) {
    m_pLayout->setSpacing(nSpacing);
}

int CReflowRow::RowWidth() const {
    const int sp =
        m_pLayout->spacing() >= 0
            ? m_pLayout->spacing()
            : style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, Qt::Horizontal);
    int nWidth = 0;
    for (const QWidget* p : m_parts)
        nWidth += p->minimumSizeHint().width() + (nWidth > 0 ? sp : 0);
    const QMargins m = contentsMargins();
    return nWidth + m.left() + m.right();
}

QSize CReflowRow::minimumSizeHint() const {
    int nWidth = 0;
    for (const QWidget* p : m_parts)
        nWidth = std::max(nWidth, p->minimumSizeHint().width());
    const QMargins m = contentsMargins();
    return QSize(nWidth + m.left() + m.right(), m_pLayout->totalMinimumSize().height());
}

void CReflowRow::resizeEvent(QResizeEvent* pEvent) {
    const auto eDirection = width() >= RowWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (eDirection != m_pLayout->direction()) {
        m_pLayout->setDirection(eDirection);
        updateGeometry(); // a column is taller: the list below gives way
    }
    QWidget::resizeEvent(pEvent);
}

} // namespace torvex
