/*
 * Shows a dialog that lists journal runs and, for the selected run, its steps, its record line and
 * an exported report. The date, file and outcome filters each call Reload, which asks the journal
 * for matching runs, keeps them in m_runs and refills the run table, so row i of that table is
 * always m_runs[i]. A change of the current row calls ShowSteps, which rebuilds the run's tests
 * from the journal, adds start and end times for steps that ran, and attaches the record of later
 * changes as tooltips. OutputReport rebuilds the selected run's report from the same journal data.
 */
#include "gui/journal/HistoryDlg.h"

#include "gui/results/ReportOutput.h"
#include "gui/widgets/Fonts.h"
#include "gui/widgets/ReportList.h"
#include "gui/widgets/ScreenFit.h"
#include "instrument/TorvexCntl.h"
#include "journal/JournalExport.h"
#include "journal/JournalRun.h"
#include "model/ExecData.h"
#include "model/OperatorDialog.h"
#include "results/ReportWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <map>

namespace torvex {

namespace {

// Outcome choices of the filter and the words the list shows, in one place.
struct OUTCOME_TEXT {
    int32_t nOutcome; // -2 any, -1 unfinished
    const char* pszText;
};
// The order here is the combo box order, so the first entry (-2, all) is selected by default; the
// same table names the outcomes in the run list.
const OUTCOME_TEXT kOutcomes[] = {
    {-2, QT_TRANSLATE_NOOP("torvex::CHistoryDlg", "すべて")},
    {OUTCOME_COMPLETED, QT_TRANSLATE_NOOP("torvex::CHistoryDlg", "完了")},
    {OUTCOME_STOPPED, QT_TRANSLATE_NOOP("torvex::CHistoryDlg", "停止")},
    {OUTCOME_ERROR, QT_TRANSLATE_NOOP("torvex::CHistoryDlg", "エラー")},
    {OUTCOME_LOST, QT_TRANSLATE_NOOP("torvex::CHistoryDlg", "通信断")},
    {OUTCOME_ENDED, QT_TRANSLATE_NOOP("torvex::CHistoryDlg", "プログラム終了")},
    {-1, QT_TRANSLATE_NOOP("torvex::CHistoryDlg", "未終了")},
};

// Linear search; a code not in the table gives an empty string, so the cell stays blank.
QString OutcomeText(int32_t nOutcome) {
    for (const OUTCOME_TEXT& o : kOutcomes)
        if (o.nOutcome == nOutcome) return CHistoryDlg::tr(o.pszText);
    return QString();
}

// A negative time means none and gives an empty cell; anything else is shown in local time.
QString TimeText(qint64 ms) {
    return ms < 0 ? QString()
                  : QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// Read-only so the tables can't be edited, and vertically centred whatever horizontal alignment
// the caller passes; the model takes ownership once the row is appended.
QStandardItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    auto* p = new QStandardItem(text);
    p->setEditable(false);
    p->setTextAlignment(align | Qt::AlignVCenter);
    return p;
}

} // namespace

CHistoryDlg::CHistoryDlg(CJournal& journal, COperatorDialog& dialog, QWidget* pParent)
    : QDialog(pParent), m_journal(journal), m_dialog(dialog) {
    setWindowTitle(tr("試験履歴"));
    setFont(UiFont(14));
    // Room for the run list's columns where the screen has it.
    resize(WindowRectOn(this, QSize(1100, 640)).size());

    m_pUseDates = new QCheckBox(tr("期間"), this);
    // The range defaults to the last month up to today; both edits stay disabled until the 期間 box
    // is ticked.
    m_pFrom = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    m_pUntil = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* p : {m_pFrom, m_pUntil}) {
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        p->setEnabled(false);
    }
    m_pFile = new QLineEdit(this);
    m_pFile->setPlaceholderText(tr("ファイル名の一部"));
    m_pOutcome = new QComboBox(this);
    // Each item carries its outcome code, which Reload reads back through currentData.
    for (const OUTCOME_TEXT& o : kOutcomes)
        m_pOutcome->addItem(CHistoryDlg::tr(o.pszText), o.nOutcome);

    auto* pFilters = new QHBoxLayout;
    pFilters->addWidget(m_pUseDates);
    pFilters->addWidget(m_pFrom);
    pFilters->addWidget(new QLabel(tr("～"), this));
    pFilters->addWidget(m_pUntil);
    pFilters->addSpacing(16);
    pFilters->addWidget(new QLabel(tr("ファイル"), this));
    pFilters->addWidget(m_pFile, 1);
    pFilters->addSpacing(16);
    pFilters->addWidget(new QLabel(tr("結果"), this));
    pFilters->addWidget(m_pOutcome);

    m_pRunModel = new QStandardItemModel(this);
    // Reload fills the cells in this column order, and it sets the file-path tooltip on column 3
    // by its index.
    m_pRunModel->setHorizontalHeaderLabels({QStringLiteral("ID"), tr("開始"), tr("終了"), tr("ファイル"),
                                            tr("タブ"), tr("型名"), tr("結果"), tr("実行ステップ"),
                                            tr("合格"), tr("不合格")});
    m_pRuns = new QTableView(this);
    m_pRuns->setModel(m_pRunModel);
    SetUpReportList(m_pRuns);
    m_pRuns->setFont(UiFont(13));

    m_pStepModel = new QStandardItemModel(this);
    m_pStepModel->setHorizontalHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("Step"), tr("判定"), tr("コメント"), tr("開始"), tr("終了")});
    m_pSteps = new QTableView(this);
    m_pSteps->setModel(m_pStepModel);
    SetUpReportList(m_pSteps);
    m_pSteps->setFont(UiFont(13));
    m_pSteps->horizontalHeader()->setStretchLastSection(false);

    auto* pSplit = new QSplitter(Qt::Vertical, this);
    pSplit->addWidget(m_pRuns);
    pSplit->addWidget(m_pSteps);
    pSplit->setStretchFactor(0, 3);
    pSplit->setStretchFactor(1, 2);

    // What ties the run's report to the journal, to be read out or copied.
    m_pRecord = new QLabel(this);
    // Selectable, so the record number and hash can be copied out.
    m_pRecord->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pRecord->setFont(UiFont(12));

    m_pReport = new QPushButton(tr("試験データ出力"), this);
    auto* pClose = new QPushButton(tr("閉じる"), this);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pReport);
    pButtons->addStretch(1);
    pButtons->addWidget(pClose);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pFilters);
    pLayout->addWidget(pSplit, 1);
    pLayout->addWidget(m_pRecord);
    pLayout->addLayout(pButtons);

    // Ticking or unticking changes whether the dates apply at all, so the list is reloaded as well
    // as the edits switched on or off.
    connect(m_pUseDates, &QCheckBox::toggled, this, [this](bool b) {
        m_pFrom->setEnabled(b);
        m_pUntil->setEnabled(b);
        Reload();
    });
    connect(m_pFrom, &QDateEdit::dateChanged, this, &CHistoryDlg::Reload);
    connect(m_pUntil, &QDateEdit::dateChanged, this, &CHistoryDlg::Reload);
    // Every keystroke in the file field queries the journal again.
    connect(m_pFile, &QLineEdit::textChanged, this, &CHistoryDlg::Reload);
    connect(m_pOutcome, &QComboBox::currentIndexChanged, this, &CHistoryDlg::Reload);
    connect(m_pReport, &QPushButton::clicked, this, &CHistoryDlg::OutputReport);
    connect(pClose, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after setModel, because setModel gives the view the selection model this signal
    // comes from; ShowSteps ignores the signal's arguments.
    connect(m_pRuns->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CHistoryDlg::ShowSteps);
    Reload();
}

void CHistoryDlg::Reload() {
    JOURNAL_FILTER filter;
    if (m_pUseDates->isChecked()) {
        // Until is moved to the start of the next day, so a range of one day, From equal to Until,
        // covers that day's full 24 hours.
        filter.m_msFrom = m_pFrom->date().startOfDay().toMSecsSinceEpoch();
        filter.m_msUntil = m_pUntil->date().addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    filter.m_strFileText = m_pFile->text().trimmed();
    // -2 when 全て is chosen.
    filter.m_nOutcome = m_pOutcome->currentData().toInt();
    m_runs = m_journal.ListRuns(filter);
    m_pRunModel->removeRows(0, m_pRunModel->rowCount());
    for (const JOURNAL_RUN& r : m_runs) {
        QString model;
        if (!CTorvexCntl::GetModelName(int32_t(r.m_ulModel), model)) model = QStringLiteral("TORVEX ???");
        m_pRunModel->appendRow({Cell(QString::number(r.m_nId), Qt::AlignRight), Cell(TimeText(r.m_msStarted)),
                                Cell(TimeText(r.m_msEnded)),
                                Cell(r.m_strFile.isEmpty() ? QString() : QFileInfo(r.m_strFile).fileName()),
                                Cell(RunTabName(r.m_nTab)), Cell(model),
                                Cell(OutcomeText(r.IsFinished() ? r.m_nOutcome : -1)),
                                Cell(QString::number(r.m_nStepsRun), Qt::AlignRight),
                                Cell(QString::number(r.m_nPassed), Qt::AlignRight),
                                Cell(QString::number(r.m_nFailed), Qt::AlignRight)});
        // The cell shows only the file name; the tooltip keeps the full path.
        m_pRunModel->item(m_pRunModel->rowCount() - 1, 3)->setToolTip(r.m_strFile);
    }
    m_pRuns->resizeColumnsToContents();
    // Selecting the first run shows its steps straight away.
    if (!m_runs.empty()) m_pRuns->selectRow(0);
    // Called directly so the step list and report button also reset when no run matches and no row
    // change is signalled.
    ShowSteps();
}

qint64 CHistoryDlg::SelectedRun() const {
    const int row = m_pRuns->currentIndex().row();
    // Without a current index the row is -1, which gives -1 (no run); the bounds check keeps the
    // lookup inside m_runs.
    return row >= 0 && row < int(m_runs.size()) ? m_runs[size_t(row)].m_nId : -1;
}

bool CHistoryDlg::SelectRun(qint64 nRun) {
    for (size_t i = 0; i < m_runs.size(); ++i)
        if (m_runs[i].m_nId == nRun) {
            // Selecting the row changes the current row, which refreshes the step list through
            // ShowSteps.
            m_pRuns->selectRow(int(i));
            return true;
        }
    return false;
}

void CHistoryDlg::ShowSteps() {
    m_pStepModel->removeRows(0, m_pStepModel->rowCount());
    m_pRecord->clear();
    const qint64 nRun = SelectedRun();
    m_pReport->setEnabled(nRun >= 0);
    if (nRun < 0) return;
    const std::vector<JOURNAL_AMENDMENT> amendments = m_journal.Amendments(nRun);
    // The record line is shown even when the run can't be rebuilt below.
    ShowRecord(nRun, amendments.size());
    const std::optional<JOURNAL_RUN> run = m_journal.Run(nRun);
    if (!run) return;
    const std::vector<JOURNAL_STEP> touched = m_journal.Steps(nRun);
    std::vector<CSettingData> tests;
    // When the tests can't be rebuilt, the step list stays empty.
    if (!RebuildTests(*run, touched, tests)) return;
    // Times come only from steps the journal recorded, keyed by entry and step; steps without a
    // record get blank times, and a later duplicate key replaces an earlier one.
    std::map<std::pair<int, int>, const JOURNAL_STEP*> times;
    for (const JOURNAL_STEP& s : touched)
        times[{s.m_nEntry, s.m_nStep}] = &s;
    for (size_t e = 0; e < tests.size(); ++e) {
        std::vector<CExecData>& list = tests[e].m_listExec;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto found = times.find({int(e), int(i)});
            m_pStepModel->appendRow(
                {Cell(run->m_nTab == 2 ? QString::number(e + 1) : QStringLiteral("-"), Qt::AlignRight),
                 Cell(QString::asprintf("Step %3d", int(i) + 1), Qt::AlignRight),
                 Cell(list[i].GetText(COL_JUDGE), Qt::AlignHCenter), Cell(list[i].m_strComment),
                 Cell(found == times.end() ? QString() : TimeText(found->second->m_msStarted)),
                 Cell(found == times.end() ? QString() : TimeText(found->second->m_msEnded))});
        }
    }
    // Each amended step tells what it was, when and who changed it.
    for (const JOURNAL_AMENDMENT& a : amendments) {
        // The row is the step counts of all earlier entries plus the step: with entries of 4 and 3
        // steps, entry 1 step 2 lands on row 4 + 2 = 6.
        int nRow = 0;
        for (size_t e = 0; e < tests.size() && e < size_t(a.m_nEntry); ++e)
            nRow += int(tests[e].m_listExec.size());
        nRow += a.m_nStep;
        // An amendment that points past the rebuilt entries or rows is skipped.
        if (a.m_nEntry >= int(tests.size()) || nRow >= m_pStepModel->rowCount()) continue;
        // Built only so GetText turns the stored judgments into the same words the judgment column
        // uses.
        CExecData before, after;
        before.m_nJudge = a.m_nJudgeBefore;
        after.m_nJudge = a.m_nJudgeAfter;
        const QString line = tr("%1 %2：%3 → %4、「%5」→「%6」")
                                 .arg(TimeText(a.m_msAt), a.m_strWho, before.GetText(COL_JUDGE),
                                      after.GetText(COL_JUDGE), a.m_strCommentBefore, a.m_strCommentAfter);
        // The change is shown on both the judgment and comment cells.
        for (int nColumn : {2, 3}) {
            QStandardItem* pItem = m_pStepModel->item(nRow, nColumn);
            // The first change adds the heading; each further one is appended below it in the
            // order Amendments returns them.
            pItem->setToolTip(pItem->toolTip().isEmpty() ? tr("変更の記録：") + "\n" + line
                                                         : pItem->toolTip() + "\n" + line);
        }
    }
    m_pSteps->resizeColumnsToContents();
}

void CHistoryDlg::ShowRecord(qint64 nRun, size_t nAmended) {
    const JOURNAL_HEAD head = m_journal.RunHead(nRun);
    // Without a valid head, the label stays empty.
    if (!head.IsValid()) return;
    m_pRecord->setText(tr("記録の末尾：レコード %1　SHA-256 %2　後からの変更 %3 件")
                           .arg(head.m_nRecord)
                           .arg(HashText(head.m_hash))
                           .arg(nAmended));
}

void CHistoryDlg::OutputReport() {
    const qint64 nRun = SelectedRun();
    if (nRun < 0) return;
    const std::optional<JOURNAL_RUN> run = m_journal.Run(nRun);
    // The report is rebuilt from the journal; it is empty when the run is gone or ReportOfRun
    // gives nothing.
    std::optional<CReportData> data = run ? ReportOfRun(*run, m_journal.Steps(nRun)) : std::nullopt;
    if (!data) {
        m_dialog.Message(tr("この試験の試験データを作成できません。"));
        return;
    }
    // Tied to the run before saving, so the saved report carries the run's link to the journal.
    TieReportToRun(*data, m_journal, nRun);
    // As the step list's own report.
    SaveAndOpenReport(*data, m_dialog);
}

} // namespace torvex
