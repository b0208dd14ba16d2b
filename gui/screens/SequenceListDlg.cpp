/*
 * Builds the sequence list screen: the add method and LOAD group, the sequence file group, a table
 * over the document's sequence, and the move and remove buttons beside it. Each button click goes
 * straight to the session's sequence logic. The logic answers through the view methods below
 * (refill, refresh a judgment, select a row, focus, preview, title), which the constructor
 * registers with the session and the destructor unregisters. All input passes one event filter:
 * table clicks go to the logic instead of Qt's own selection, Enter moves focus, Escape is
 * swallowed, and only Up and Down move the current entry. Column widths are recomputed on every
 * resize.
 */
#include "gui/screens/SequenceListDlg.h"

#include "files/SequenceList.h"
#include "files/SequenceTableModel.h"
#include "files/TorvexDoc.h"
#include "gui/screens/SequenceDlg.h"
#include "gui/widgets/Fonts.h"
#include "gui/widgets/GroupBox.h"
#include "gui/widgets/Pictures.h"
#include "gui/widgets/ReflowRow.h"
#include "gui/widgets/ReportList.h"
#include "run/SequenceListLogic.h"
#include "session/Session.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvex {

namespace {} // namespace

CSequenceListDlg::CSequenceListDlg(CSession& session, CStepListView& steps, CSequenceDlg& preview,
                                   QWidget* pParent)
    : QWidget(pParent), m_session(session), m_preview(preview), m_pLogic(&session.Sequence()) {
    setFont(UiFont(14));
    CTorvexDoc& doc = session.Doc();
    // Registers the step list and this screen as the session's sequence views; the destructor sets
    // both back to null, so the registration lasts exactly as long as this widget.
    session.AttachSequenceViews(&steps, this);

    // Add method and LOAD.
    auto* pAdd = new CGroupBox(tr("追加方法"), this);
    auto* pAddRow = new QHBoxLayout;
    m_pAddMethod = new QButtonGroup(this);
    const QString methods[] = {tr("上書き"), tr("挿入"), tr("最後尾")};
    // The counter is both the index into the captions and the button id, so ADD_OVERWRITE to
    // ADD_APPEND must run 0 to 2 in caption order; the id is the value SetAddMethod later
    // receives.
    for (int m = ADD_OVERWRITE; m <= ADD_APPEND; ++m) {
        auto* b = new QRadioButton(methods[m], pAdd);
        m_pAddMethod->addButton(b, m);
        pAddRow->addWidget(b);
    }
    // The stored add method must be one of those ids: button() returns null for any other value.
    m_pAddMethod->button(doc.m_sequence.m_nAddMethod)->setChecked(true);
    m_pLoad = new QToolButton(pAdd);
    m_pLoad->setIcon(QIcon(LoadFolderPicture()));
    m_pLoad->setIconSize(LoadFolderPicture().size());
    m_pLoad->setToolTip(tr("LOAD"));
    m_pLoad->setAutoRaise(false);
    pAddRow->addSpacing(8);
    pAddRow->addWidget(m_pLoad);
    pAdd->Body()->addLayout(pAddRow);

    // Sequence file.
    auto* pFile = new CGroupBox(tr("シーケンスファイル"), this);
    auto* pFileRow = new QHBoxLayout;
    m_pRead = new QPushButton(tr("読み込み"), pFile);
    m_pSave = new QPushButton(tr("上書き保存"), pFile);
    m_pSaveAs = new QPushButton(tr("名前を付けて保存"), pFile);
    for (QPushButton* b : {m_pRead, m_pSave, m_pSaveAs}) {
        // Not auto-default, so a focused button does not take Enter as a press; the event filter
        // turns Enter into a focus move instead.
        b->setAutoDefault(false);
        pFileRow->addWidget(b);
    }
    pFile->Body()->addLayout(pFileRow);

    // The list.
    m_pModel = new CSequenceTableModel(doc.m_sequence, this);
    m_pTable = new QTableView(this);
    m_pTable->setModel(m_pModel);
    SetUpReportList(m_pTable);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The table gets keys, but mouse events arrive at its viewport, so both are filtered.
    m_pTable->installEventFilter(this);
    m_pTable->viewport()->installEventFilter(this);

    m_pUp = new QPushButton(QStringLiteral("↑"), this);
    m_pDown = new QPushButton(QStringLiteral("↓"), this);
    m_pRemove = new QPushButton(tr("削除"), this);
    m_pRemoveAll = new QPushButton(tr("全削除"), this);
    // An arrow needs little more than a square: the list keeps the width.
    for (QPushButton* b : {m_pUp, m_pDown})
        b->setFixedWidth(b->sizeHint().height() * 3 / 2);
    // Beside the list in two rows, so a short list keeps them all in sight.
    auto* pSide = new QGridLayout;
    // Filled row by row by i / 2 and i % 2: Up (0,0), Remove (0,1), Down (1,0), Remove all (1,1).
    QPushButton* const apSide[] = {m_pUp, m_pRemove, m_pDown, m_pRemoveAll};
    for (int i = 0; i < 4; ++i) {
        apSide[i]->setAutoDefault(false);
        pSide->addWidget(apSide[i], i / 2, i % 2);
    }
    // The empty third row takes the spare height, keeping the four buttons at the top beside the
    // list.
    pSide->setRowStretch(2, 1);

    // The two groups side by side, or one under the other in a narrow list.
    auto* pTop = new CReflowRow(this);
    pTop->AddPart(pAdd);
    pTop->AddPart(pFile);
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(m_pTable, 1);
    pBottom->addLayout(pSide);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pTop);
    pLayout->addLayout(pBottom, 1);

    // Enter moves on through the controls instead of pressing a button.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != m_pTable && w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);

    // The lambdas hold the logic by reference; with this as context, the connections end when this
    // widget is destroyed.
    CSequenceListLogic& logic = *m_pLogic;
    connect(m_pAddMethod, &QButtonGroup::idClicked, this, [&logic](int id) { logic.SetAddMethod(id); });
    connect(m_pLoad, &QToolButton::clicked, this, [&logic] { logic.OnLoad(); });
    connect(m_pRead, &QPushButton::clicked, this, [&logic] { logic.OnReadSequence(); });
    connect(m_pSave, &QPushButton::clicked, this, [&logic] { logic.OnSave(); });
    connect(m_pSaveAs, &QPushButton::clicked, this, [&logic] { logic.OnSaveAs(); });
    connect(m_pUp, &QPushButton::clicked, this, [&logic] { logic.OnUp(); });
    connect(m_pDown, &QPushButton::clicked, this, [&logic] { logic.OnDown(); });
    connect(m_pRemove, &QPushButton::clicked, this, [&logic] { logic.OnRemove(); });
    connect(m_pRemoveAll, &QPushButton::clicked, this, [&logic] { logic.OnRemoveAll(); });
}

CSequenceListDlg::~CSequenceListDlg() {
    m_session.AttachSequenceViews(nullptr, nullptr);
}

QRadioButton* CSequenceListDlg::AddMethodButton(int nMethod) const {
    return qobject_cast<QRadioButton*>(m_pAddMethod->button(nMethod));
}

// The table is not in the list; while the screens are disabled its clicks are dropped in
// eventFilter instead.
void CSequenceListDlg::LockControls(bool bEnable) {
    for (QAbstractButton* b : m_pAddMethod->buttons())
        b->setEnabled(bEnable);
    for (QWidget* w :
         {static_cast<QWidget*>(m_pLoad), static_cast<QWidget*>(m_pRead), static_cast<QWidget*>(m_pSave),
          static_cast<QWidget*>(m_pSaveAs), static_cast<QWidget*>(m_pUp), static_cast<QWidget*>(m_pDown),
          static_cast<QWidget*>(m_pRemove), static_cast<QWidget*>(m_pRemoveAll)})
        w->setEnabled(bEnable);
}

// ---------------------------------------------------------------- CSequenceListView

void CSequenceListDlg::RefillRows() {
    m_pModel->Refill();
}

void CSequenceListDlg::RefreshJudgment(int nRow) {
    m_pModel->RefreshJudgment(nRow);
}

void CSequenceListDlg::SelectRow(int nRow) {
    // Any row outside the model, including -1, clears the selection; with 5 rows, nRow 5 does the
    // same.
    if (nRow < 0 || nRow >= m_pModel->rowCount()) {
        m_pTable->clearSelection();
        return;
    }
    m_pTable->selectRow(nRow);
    m_pTable->scrollTo(m_pModel->index(nRow, 0));
}

void CSequenceListDlg::FocusList() {
    m_pTable->setFocus();
}

void CSequenceListDlg::ShowPreview(const CSettingData* pEntry) {
    m_preview.ShowEntry(pEntry);
}

void CSequenceListDlg::SetWindowTitle(const QString& strTitle) {
    window()->setWindowTitle(strTitle);
}

// ---------------------------------------------------------------- input

bool CSequenceListDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    const QEvent::Type t = pEvent->type();
    const bool bLocked = !m_session.Engine().ScreensEnabled();
    // The press and the double click are always consumed, so Qt's selection never changes on a
    // click; a row only becomes selected through SelectRow. A click below the last row gives an
    // invalid index, and the logic receives row -1.
    if (pWatched == m_pTable->viewport()) {
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
            // The logic selects the row; a running test owns the list.
            auto* m = static_cast<QMouseEvent*>(pEvent);
            if (!bLocked && m->button() == Qt::LeftButton) {
                m_pTable->setFocus();
                m_pLogic->OnSelect(m_pTable->indexAt(m->position().toPoint()).row());
            }
            return true;
        }
        // Release and move are eaten too, so no drag selection starts.
        if (t == QEvent::MouseButtonRelease || t == QEvent::MouseMove) return true;
    } else if (t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(pEvent);
        if (k->key() == Qt::Key_Escape) return true;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // Up and Down become a step of -1 or +1 for the logic rather than a move of Qt's current
        // index.
        if (pWatched == m_pTable && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            m_pLogic->OnArrow(k->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (pWatched == m_pTable && k->modifiers() == Qt::NoModifier &&
            (k->key() == Qt::Key_Home || k->key() == Qt::Key_End || k->key() == Qt::Key_PageUp ||
             k->key() == Qt::Key_PageDown))
            return true; // only Up and Down move the current entry
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CSequenceListDlg::keyPressEvent(QKeyEvent* pEvent) {
    // Accepted here so Escape goes no further up to the parent widgets.
    if (pEvent->key() == Qt::Key_Escape) return pEvent->accept();
    QWidget::keyPressEvent(pEvent);
}

void CSequenceListDlg::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    FitColumns();
}

void CSequenceListDlg::FitColumns() {
    // Shares of the width less a scroll bar, so a scroll bar never hides a
    // column; the number and the judgment never narrower than their texts,
    // the test name (cut short with "...") takes what is left.
    const int nWidth =
        m_pTable->width() - 2 * m_pTable->frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QFontMetrics cells(m_pTable->font());
    const QFontMetrics header(m_pTable->horizontalHeader()->font());
    // Least widths: the number column fits "No.999", the name column has none, the judgment column
    // fits the widest judgment text.
    const int anLeast[CSequenceTableModel::kColumns] = {
        cells.horizontalAdvance(QString::asprintf("No.%3d", 999)), 0, JudgmentTextWidth(m_pTable)};
    int anWidth[CSequenceTableModel::kColumns];
    int nOthers = 0;
    for (int c = 0; c < CSequenceTableModel::kColumns; ++c) {
        const int nCaption =
            header.horizontalAdvance(m_pModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        // Each column takes the largest of 30, its percentage share and, for the number and
        // judgment columns, the wider of caption and least text plus 12. Example: nWidth 400 and a
        // 10 share give 40; a caption of 50 px lifts it to 62.
        anWidth[c] = std::max({30, nWidth * CSequenceTableModel::ColumnShare(c) / 100,
                               c == 1 ? 0 : std::max(nCaption, anLeast[c]) + 12});
        if (c != 1) nOthers += anWidth[c];
    }
    // The name keeps its share but no more than the rest leaves, and never under 30. With nWidth
    // 400, others 62 + 90 = 152 and a share of 240, the name stays 240 (248 left); at nWidth 200
    // it gets 48.
    anWidth[1] = std::max(30, std::min(anWidth[1], nWidth - nOthers)); // the name
    for (int c = 0; c < CSequenceTableModel::kColumns; ++c)
        m_pTable->setColumnWidth(c, anWidth[c]);
}

} // namespace torvex
