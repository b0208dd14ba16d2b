/*
 * A modal dialog for one step's judgment and comment, with a read-only box of EUT monitor lines
 * when the caller passes any; callers read Judge and Comment after exec returns Accepted.
 */
#include "gui/results/JudgeDlg.h"

#include "gui/widgets/Fonts.h"
#include "model/CodeTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace torvex {

CJudgeDlg::CJudgeDlg(int32_t nJudge, const QString& strComment, QWidget* pParent, const QStringList& eutLines)
    : QDialog(pParent) {
    setWindowTitle(tr("判定"));
    setFont(UiFont(14));
    m_pJudge = new QComboBox(this);
    for (const CODE_TABLE_ENTRY& e : JudgeTable())
        m_pJudge->addItem(CodeText(e), e.nCode);
    // Codes are kept as item data, and IndexOfCode picks the item holding nJudge.
    m_pJudge->setCurrentIndex(IndexOfCode(JudgeTable(), nJudge));
    // An empty comment starts as the first EUT line, the summary; a comment already written is
    // kept as it is.
    m_pComment =
        new QPlainTextEdit(strComment.isEmpty() && !eutLines.isEmpty() ? eutLines.first() : strComment,
                           this); // Enter starts a new line
    // Tab moves the focus instead of typing a tab character.
    m_pComment->setTabChangesFocus(true);
    m_pComment->setMinimumSize(360, 120);

    auto* pButtons = new QDialogButtonBox(this);
    pButtons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    pButtons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(new QLabel(tr("判定"), this), 0, 0);
    pGrid->addWidget(m_pJudge, 0, 1, Qt::AlignLeft);
    pGrid->addWidget(new QLabel(tr("コメント"), this), 1, 0, Qt::AlignTop);
    pGrid->addWidget(m_pComment, 1, 1);
    // The buttons sit on row 3, which leaves row 2 free for the EUT box added below.
    pGrid->addWidget(pButtons, 3, 0, 1, 2);
    if (!eutLines.isEmpty()) {
        // What the EUT monitor saw, to judge by; read only.
        m_pEut = new QPlainTextEdit(eutLines.join(u'\n'), this);
        m_pEut->setReadOnly(true);
        m_pEut->setTabChangesFocus(true);
        m_pEut->setMinimumSize(360, 80);
        m_pEut->setAccessibleName(tr("EUTの異常"));
        pGrid->addWidget(new QLabel(tr("EUTの異常"), this), 2, 0, Qt::AlignTop);
        pGrid->addWidget(m_pEut, 2, 1);
    }
}

int32_t CJudgeDlg::Judge() const {
    // Returns the code stored with the chosen item, not its index.
    return m_pJudge->currentData().toInt();
}

QString CJudgeDlg::Comment() const {
    return m_pComment->toPlainText();
}

} // namespace torvex
