/*
 * Gives the lists of the program one shared look and measures the widest judgment text for them.
 */
#include "gui/widgets/ReportList.h"

#include "gui/widgets/Fonts.h"
#include "gui/widgets/ThemeColours.h"
#include "model/CodeTable.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace torvex {

void SetUpReportList(QTableView* pTable) {
    pTable->setFont(UiFont(13));
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTable->setShowGrid(true);
    pTable->setWordWrap(false);
    pTable->setTextElideMode(Qt::ElideRight);
    pTable->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels of room.
    pTable->verticalHeader()->setDefaultSectionSize(QFontMetrics(pTable->font()).height() + 6);
    pTable->horizontalHeader()->setSectionsClickable(false);
    pTable->horizontalHeader()->setFont(UiFont(13));
    QPalette pal = pTable->palette();
    // Both colour groups get the same selection, so a selected row keeps its colour when the
    // window loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, ListSelectionColour(pal));
        pal.setColor(g, QPalette::HighlightedText, pal.color(g, QPalette::Text));
    }
    pTable->setPalette(pal);
}

int JudgmentTextWidth(const QTableView* pTable) {
    int nWidth = 0;
    // The width uses the table's own font; with an empty judge table it is 0.
    for (const CODE_TABLE_ENTRY& e : JudgeTable())
        nWidth = std::max(nWidth, pTable->fontMetrics().horizontalAdvance(CodeText(e)));
    return nWidth;
}

} // namespace torvex
