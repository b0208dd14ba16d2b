/*
 * Shows the steps of the active tab as a table with a plan chart under it, and lets the operator
 * set judgments and comments one step at a time or all at once. CStepTableModel reads a step
 * vector it does not own. CExecListDlg points it at the judgment store's list for the document's
 * tab, and after each change made through CJudgmentStore it calls RefreshRow or FillList so the
 * table shows the new texts; the chart rebuilds on the model's signals. Picking a row writes the
 * start step into the document while the engine is idle. Mouse and key filters refresh the
 * engine's times and keep a running test's controls out of reach, and each resize sets the column
 * widths and decides whether the chart fits.
 */
#include "gui/results/ExecListDlg.h"

#include "config/EutSetting.h"
#include "files/TabCode.h"
#include "files/TorvexDoc.h"
#include "gui/results/JudgeDlg.h"
#include "gui/results/PlanChartWidget.h"
#include "gui/widgets/Fonts.h"
#include "gui/widgets/ReflowRow.h"
#include "gui/widgets/ReportList.h"
#include "model/CodeTable.h"
#include "model/OperatorDialog.h"
#include "model/StepExpansion.h"
#include "results/JudgmentStore.h"
#include "run/RunEngine.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace torvex {

namespace {

// One table column: the caption is translated when the header is drawn, which is why only the
// untranslated text is kept here.
struct COLUMN {
    const char* pszCaption;
    Qt::Alignment align;
    int nShare; // percent of the list's width less a scroll bar
    // The argument to CExecData::GetText for this column; data does not read the step column's
    // entry, because it builds that label from the row number.
    int nTextColumn;
};

// Model order only, since the constructor moves the last (comment) column to visual position 2.
// The shares add up to 11+10+11+8+16+20+20+15+14 = 125 percent, so the columns together are wider
// than the list and it scrolls sideways.
const COLUMN kColumnDefs[CStepTableModel::kColumns] = {
    {"Step", Qt::AlignRight, 11, 0},
    {QT_TRANSLATE_NOOP("torvex::CExecListDlg", "判定"), Qt::AlignHCenter, 10, COL_JUDGE},
    {QT_TRANSLATE_NOOP("torvex::CExecListDlg", "電圧 [V]"), Qt::AlignRight, 11, COL_VOLT},
    {QT_TRANSLATE_NOOP("torvex::CExecListDlg", "極性"), Qt::AlignHCenter, 8, COL_POLA},
    {QT_TRANSLATE_NOOP("torvex::CExecListDlg", "周波数 [kHz]"), Qt::AlignHCenter, 16, COL_FREQ},
    {QT_TRANSLATE_NOOP("torvex::CExecListDlg", "バースト期間 [ms]"), Qt::AlignHCenter, 20, COL_BURST_DURA},
    {QT_TRANSLATE_NOOP("torvex::CExecListDlg", "印加相"), Qt::AlignHCenter, 20, COL_INJ_LINE},
    {QT_TRANSLATE_NOOP("torvex::CExecListDlg", "位相角 [°]"), Qt::AlignRight, 15, COL_ANGLE},
    {QT_TRANSLATE_NOOP("torvex::CExecListDlg", "コメント"), Qt::AlignLeft, 14, COL_COMMENT},
};

} // namespace

// ---------------------------------------------------------------- model

void CStepTableModel::SetSteps(std::vector<CExecData>* pSteps) {
    // The pointer is stored before the row count is synced, so anything reacting to the new rows
    // reads the new list; a null list gives zero rows.
    m_pSteps = pSteps;
    SyncRows(pSteps ? int(pSteps->size()) : 0);
}

void CStepTableModel::RefreshRow(int nRow) {
    // Rows out of range are ignored. A valid row repaints all kColumns cells, and the chart, which
    // is connected to dataChanged, rebuilds its plan as well.
    if (nRow >= 0 && nRow < rowCount()) emit dataChanged(index(nRow, 0), index(nRow, kColumns - 1));
}

QString CStepTableModel::StepLabel(int nStep) {
    // %3d pads the number to three places, so StepLabel(7) is "Step   7". FitColumns measures
    // StepLabel(kMaxSteps) as the widest label.
    return QString::asprintf("Step %3d", nStep);
}

QVariant CStepTableModel::data(const QModelIndex& idx, int role) const {
    // The list may have changed under the rows shown until SetSteps is called.
    if (!m_pSteps || !idx.isValid() || idx.row() >= int(m_pSteps->size())) return {};
    // Alignment comes from the column table for every row and is answered before the role filter
    // below.
    if (role == Qt::TextAlignmentRole) return int(kColumnDefs[idx.column()].align | Qt::AlignVCenter);
    // Tooltips carry the same text as the cell, so a clipped value can still be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // Step numbers count from 1, while rows count from 0.
    if (idx.column() == 0) return StepLabel(idx.row() + 1);
    CExecData& step = (*m_pSteps)[size_t(idx.row())];
    const QString text = step.GetText(kColumnDefs[idx.column()].nTextColumn);
    // The EUT monitor's criterion beside the judgment it proposed.
    if (kColumnDefs[idx.column()].nTextColumn == COL_JUDGE && step.m_nEutCriterion != EUT_NONE)
        return text + QStringLiteral(" ") + EutCriterionLetter(step.m_nEutCriterion);
    return text;
}

// Only horizontal captions and their alignment are given; vertical headers and sections out of
// range get an empty QVariant.
QVariant CStepTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("torvex::CExecListDlg", kColumnDefs[section].pszCaption);
    if (role == Qt::TextAlignmentRole) return int(kColumnDefs[section].align | Qt::AlignVCenter);
    return {};
}

// ---------------------------------------------------------------- panel

CExecListDlg::CExecListDlg(CTorvexDoc& doc, CRunEngine& engine, CJudgmentStore& judgments,
                           COperatorDialog& dialog, STEP_LIST_HOST host, QWidget* pParent)
    : QWidget(pParent), m_doc(doc), m_engine(engine), m_judgments(judgments), m_dialog(dialog),
      m_host(std::move(host)) {
    const QFont top = UiFont(14);
    m_pReport = new QPushButton(tr("試験データ出力"), this);
    m_pJudge = new QComboBox(this);
    // Each judgment code is stored as the item's data; OnBatchJudge reads currentData, not the
    // index.
    for (const CODE_TABLE_ENTRY& e : JudgeTable())
        m_pJudge->addItem(CodeText(e), e.nCode);
    m_pBatch = new QPushButton(tr("判定一括変更"), this);
    m_pDeleteComments = new QPushButton(tr("コメント全削除"), this);
    for (QWidget* w : {static_cast<QWidget*>(m_pReport), static_cast<QWidget*>(m_pJudge),
                       static_cast<QWidget*>(m_pBatch), static_cast<QWidget*>(m_pDeleteComments)})
        w->setFont(top);

    m_pModel = new CStepTableModel(this);
    m_pTable = new QTableView(this);
    m_pTable->setModel(m_pModel);
    SetUpReportList(m_pTable);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The comment beside the judgment, both the operator's own, in sight
    // however far the step's values reach to the right.
    m_pTable->horizontalHeader()->moveSection(CStepTableModel::kColumns - 1, 2);
    // Keys arrive at the table itself and mouse buttons at its viewport, so both are filtered.
    m_pTable->installEventFilter(this);
    m_pTable->viewport()->installEventFilter(this);

    // The chart shares the table's selection model, so its marked step follows the current row.
    m_pChart = new CPlanChartWidget(m_pModel, m_pTable->selectionModel(), this);

    m_pLimit = new QLabel(this);
    m_pLimit->setFont(UiFont(16));
    m_pLimit->setAlignment(Qt::AlignCenter);
    m_pLimit->setWordWrap(true);
    m_pLimit->setText(
        tr("ステップ数が1000を超えています。\nステップ数が1000以下となるように設定を変更してください。"));
    // Hidden until ShowStepLimit finds the count over kMaxSteps, and then it replaces the table.
    m_pLimit->hide();

    // The output button on the left, the judgment tools on the right; in a
    // narrow list the tools go on below it.
    auto* pTop = m_pTop = new CReflowRow(this);
    auto* pOutput = new QWidget(pTop);
    auto* pOutputRow = new QHBoxLayout(pOutput);
    pOutputRow->setContentsMargins(0, 0, 0, 0);
    pOutputRow->addWidget(m_pReport);
    pOutputRow->addStretch(1);
    auto* pBatch = new QWidget(pTop); // the choice with the button that applies it
    auto* pBatchRow = new QHBoxLayout(pBatch);
    pBatchRow->setContentsMargins(0, 0, 0, 0);
    pBatchRow->addWidget(m_pJudge);
    pBatchRow->addWidget(m_pBatch);
    // A stretch of 1 on the output part takes the spare width, which pushes the judgment tools to
    // the right.
    pTop->AddPart(pOutput, 1);
    pTop->AddPart(pBatch);
    pTop->AddPart(m_pDeleteComments);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pTop);
    pLayout->addWidget(m_pTable, 1);
    pLayout->addWidget(m_pChart);
    // Shares the table's stretch; ShowStepLimit shows at most one of the two.
    pLayout->addWidget(m_pLimit, 1);

    connect(m_pReport, &QPushButton::clicked, this, [this] {
        // The report itself belongs to the host; without fnReport the button does nothing.
        if (m_host.fnReport) m_host.fnReport();
    });
    connect(m_pBatch, &QPushButton::clicked, this, &CExecListDlg::OnBatchJudge);
    connect(m_pDeleteComments, &QPushButton::clicked, this, &CExecListDlg::OnDeleteComments);
    connect(m_pTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur, const QModelIndex&) { OnCurrentRowChanged(cur.row()); });
    // A click on the plan picks the step to start from, as a click in the list does.
    connect(m_pChart, &CPlanChartWidget::stepClicked, this, [this](int nStep) {
        // While the host disables screens a chart click is dropped, as the viewport filter drops
        // mouse buttons on the list.
        if (m_host.fnScreensEnabled && !m_host.fnScreensEnabled()) return;
        SelectRow(nStep);
        // The times are shown again for the newly picked step, as a mouse release on the list
        // does.
        RefreshTimes();
    });
    connect(m_pTable, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { OpenJudgeDialog(i.row()); });
}

std::vector<CExecData>* CExecListDlg::ActiveSteps() const {
    // Null when the store has no list for the tab; every caller returns early in that case.
    return m_judgments.Steps(m_doc.Tab());
}

void CExecListDlg::FillList(const std::vector<CExecData>& steps) {
    // The list shown is always one of the document's own step lists.
    m_pModel->SetSteps(const_cast<std::vector<CExecData>*>(&steps));
}

void CExecListDlg::RefreshRow(int nRow) {
    m_pModel->RefreshRow(nRow);
}

void CExecListDlg::SelectRow(int nRow) {
    // Rows out of range are ignored. Focus comes first so the selection shows as active and the
    // key filter applies, and scrollTo brings the row into view.
    if (nRow < 0 || nRow >= m_pModel->rowCount()) return;
    m_pTable->setFocus();
    m_pTable->selectRow(nRow);
    m_pTable->scrollTo(m_pModel->index(nRow, 0));
}

void CExecListDlg::ShowStepLimit(int64_t nCount) {
    // The limit is inclusive: a count equal to kMaxSteps is still listed.
    m_bWithinLimit = nCount <= kMaxSteps;
    // The message is rewritten only when over the limit. The count is capped at INT32_MAX for the
    // int argument, so a huge 64-bit count never wraps to a negative number.
    if (!m_bWithinLimit)
        m_pLimit->setText(tr("現在のステップ数は%1ステップです。\n"
                             "ステップ数が%2以下となるように設定を変更してください。")
                              .arg(int(std::min<int64_t>(nCount, INT32_MAX)))
                              .arg(int(kMaxSteps)));
    // The label takes the table's place; the chart follows through ShowChart, which also requires
    // the limit to be met.
    m_pLimit->setVisible(!m_bWithinLimit);
    m_pTable->setVisible(m_bWithinLimit);
    ShowChart();
    // The tools need both flags. LockControls applies the same rule from the other side, so the
    // two calls can come in either order.
    for (QWidget* w : {static_cast<QWidget*>(m_pJudge), static_cast<QWidget*>(m_pBatch),
                       static_cast<QWidget*>(m_pDeleteComments)})
        w->setEnabled(m_bWithinLimit && m_bUnlocked);
    UpdateReportButton();
}

void CExecListDlg::LockControls(bool bEnable) {
    // true unlocks. The flag is kept so that a later ShowStepLimit does not enable tools that a
    // run has locked.
    m_bUnlocked = bEnable;
    for (QWidget* w : {static_cast<QWidget*>(m_pJudge), static_cast<QWidget*>(m_pBatch),
                       static_cast<QWidget*>(m_pDeleteComments)})
        w->setEnabled(bEnable && m_bWithinLimit);
    UpdateReportButton();
}

void CExecListDlg::UpdateReportButton() {
    m_pReport->setEnabled(m_bUnlocked && m_bWithinLimit);
}

bool CExecListDlg::IsReportEnabled() const {
    // Reads the widget itself, so it reflects the last UpdateReportButton.
    return m_pReport->isEnabled();
}

void CExecListDlg::OnCurrentRowChanged(int nRow) {
    if (m_engine.State() != RunState::Idle) return; // the engine moves the current step while a test runs
    // With no current row, step 0 becomes the start step.
    m_doc.m_nCurStep = nRow >= 0 ? nRow : 0;
}

void CExecListDlg::RefreshTimes() {
    // Only Running skips; paused or other non-idle states still show times.
    if (m_engine.State() == RunState::Running) return;
    // A sequence passes its current entry index; STANDARD and every other tab pass that setting's
    // exec list.
    switch (m_doc.Tab()) {
    case TAB_SEQUENCE:
        m_engine.ShowSequenceTimes(m_doc.m_sequence.m_nCurEntry);
        break;
    case TAB_STANDARD:
        m_engine.ShowConditionTimes(m_doc.m_settingStandard.m_listExec);
        break;
    default:
        m_engine.ShowConditionTimes(m_doc.m_settingManual.m_listExec);
        break;
    }
}

void CExecListDlg::OpenJudgeDialog(int nRow) {
    // Only Running blocks here, not every non-idle state as in OnCurrentRowChanged, and the host's
    // screen flag is also honoured.
    if (m_engine.State() == RunState::Running || (m_host.fnScreensEnabled && !m_host.fnScreensEnabled()))
        return;
    std::vector<CExecData>* steps = ActiveSteps();
    // The row is checked against the store's list, not the model's row count.
    if (!steps || nRow < 0 || nRow >= int(steps->size())) return;
    const CExecData& step = (*steps)[size_t(nRow)];
    // EUT lines are asked for only for a step with a criterion and a host that supplies them;
    // otherwise the dialog has no EUT box.
    CJudgeDlg dlg(step.m_nJudge, step.m_strComment, this,
                  step.m_nEutCriterion != EUT_NONE && m_host.fnEutLines ? m_host.fnEutLines(nRow)
                                                                        : QStringList());
    if (dlg.exec() == QDialog::Accepted) {
        // SetStep reports whether anything was entered. The host hears of it only then, but the
        // row is repainted either way.
        const bool bEntered = m_judgments.SetStep(m_doc.Tab(), nRow, dlg.Judge(), dlg.Comment());
        if (bEntered && m_host.fnJudgmentEntered) m_host.fnJudgmentEntered();
        m_pModel->RefreshRow(nRow);
        // A step's judgment can change its sequence entry's judgment, so the host recomputes that
        // entry.
        if (m_doc.Tab() == TAB_SEQUENCE && m_host.fnEntryJudgment)
            m_host.fnEntryJudgment(m_doc.m_sequence.m_nCurEntry);
    }
    // Runs on Cancel as well.
    RefreshTimes();
}

void CExecListDlg::OnBatchJudge() {
    std::vector<CExecData>* steps = ActiveSteps();
    if (!steps) return;
    // Nothing changes until the operator confirms.
    if (!m_dialog.AskOkCancel(tr("判定をすべて書き換えます。\nよろしいですか？"))) return;
    m_judgments.SetAllJudgments(m_doc.Tab(), m_pJudge->currentData().toInt());
    // Points the model at the same list again so the new judgments are shown.
    FillList(*steps);
    // The host is told every time, unlike in OpenJudgeDialog, where SetStep's result decides.
    if (m_host.fnJudgmentEntered) m_host.fnJudgmentEntered();
    if (m_doc.Tab() == TAB_SEQUENCE && m_host.fnEntryJudgment)
        m_host.fnEntryJudgment(m_doc.m_sequence.m_nCurEntry);
}

void CExecListDlg::OnDeleteComments() {
    std::vector<CExecData>* steps = ActiveSteps();
    if (!steps) return;
    if (!m_dialog.AskOkCancel(tr("コメントをすべて削除します。\nよろしいですか？"))) return;
    // Deleting comments neither notifies the host nor recomputes an entry judgment.
    m_judgments.DeleteAllComments(m_doc.Tab());
    FillList(*steps);
}

bool CExecListDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    const QEvent::Type t = pEvent->type();
    if (pWatched == m_pTable->viewport()) {
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
            t == QEvent::MouseButtonRelease) {
            if (m_host.fnScreensEnabled && !m_host.fnScreensEnabled())
                return true; // a running test owns the list
            // Queued so that RefreshTimes runs after the table has handled the release and moved
            // the current row.
            if (t == QEvent::MouseButtonRelease)
                QMetaObject::invokeMethod(
                    this, [this] { RefreshTimes(); }, Qt::QueuedConnection);
        }
    } else if (pWatched == m_pTable && t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(pEvent);
        const bool bRunning = m_engine.State() == RunState::Running;
        // Escape never reaches the table.
        if (k->key() == Qt::Key_Escape) return true;
        // When idle, Enter moves focus to the next control. During a run, Enter and a plain Tab go
        // to the line switch through the host; Ctrl+Tab passes on.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ||
            (bRunning && k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ControlModifier))) {
            if (bRunning) {
                if (m_host.fnFocusLineSwitch) m_host.fnFocusLineSwitch();
            } else {
                focusNextChild();
            }
            return true;
        }
        // Arrow keys are not consumed; the queued refresh runs after the table has moved the row.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)
            QMetaObject::invokeMethod(
                this, [this] { RefreshTimes(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CExecListDlg::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    // Columns follow the new width, and the chart is shown or hidden for the new height.
    FitColumns();
    ShowChart();
}

void CExecListDlg::ShowChart() {
    // The plan goes where the list is short: the rows are what the operator works with.
    const int nWithChart = ListMinimumHeight() + layout()->spacing() + m_pChart->sizeHint().height();
    m_pChart->setVisible(m_bWithinLimit && height() >= nWithChart);
}

int CExecListDlg::ListMinimumHeight() const {
    // The button row, one spacing and the table's least height; the chart and the limit label are
    // not counted.
    return m_pTop->minimumSizeHint().height() + layout()->spacing() + m_pTable->minimumSizeHint().height();
}

QSize CExecListDlg::minimumSizeHint() const {
    // Width from the default hint, height without the chart, so the panel can shrink until the
    // chart hides.
    return QSize(QWidget::minimumSizeHint().width(), ListMinimumHeight());
}

void CExecListDlg::FitColumns() {
    // Shares of the width less a scroll bar: together wider than the list, so
    // it scrolls sideways. No column is narrower than its caption (the step
    // column than its longest label, the judgment than its longest text) and
    // the comment column keeps room for a short remark.
    const int nWidth = m_pTable->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    const QFontMetrics header(m_pTable->horizontalHeader()->font());
    const QFontMetrics cells(m_pTable->font());
    for (int c = 0; c < CStepTableModel::kColumns; ++c) {
        // At least 30 pixels, or the caption's width.
        int nLeast = std::max(30, header.horizontalAdvance(
                                      m_pModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
        if (c == 0)
            nLeast = std::max(nLeast, cells.horizontalAdvance(CStepTableModel::StepLabel(int(kMaxSteps))));
        switch (kColumnDefs[c].nTextColumn) {
        case COL_JUDGE:
            nLeast = std::max(nLeast, JudgmentTextWidth(m_pTable));
            break;
        case COL_COMMENT:
            nLeast = std::max(nLeast, cells.averageCharWidth() * 16);
            break;
        default:
            break;
        }
        // The least width gets 12 pixels of padding, and the share wins when it is larger.
        // Example: a table 1000 wide with a 16-pixel scroll bar gives nWidth 982, and the voltage
        // column's 11 percent gives 108 pixels unless its caption plus 12 is wider.
        m_pTable->setColumnWidth(c, std::max(nLeast + 12, nWidth * kColumnDefs[c].nShare / 100));
    }
}

} // namespace torvex
