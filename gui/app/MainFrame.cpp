#include "gui/app/MainFrame.h"

#include "config/ManualLocation.h"
#include "files/TabCode.h"
#include "files/TabLogic.h"
#include "files/TorvexDoc.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/FirstPaint.h"
#include "gui/app/TorvexView.h"
#include "gui/journal/HistoryDlg.h"
#include "gui/widgets/DesktopOpen.h"
#include "gui/widgets/Fonts.h"
#include "gui/widgets/Pictures.h"
#include "gui/widgets/ScreenFit.h"
#include "model/OperatorDialog.h"
#include "run/RunEngine.h"
#include "session/Session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

namespace torvex {

CMainFrame::CMainFrame(CSession& session, QWidget* pParent, Screens eScreens)
    : QMainWindow(pParent), m_session(session), m_doc(session.Doc()), m_dialog(session.Dialog()) {
    // A window shows the application's icon; only without one is it drawn here.
    if (QGuiApplication::windowIcon().isNull()) setWindowIcon(ProgramIcon());
    setWindowTitle(tr("無題 - TORVEX_Pilot"));
    // The view fits itself to the window: its run panel never scrolls, its
    // condition screens scroll where they have less room than they need.
    m_pView = new CTorvexView(session, this);
    setCentralWidget(m_pView);
    BuildMenus();
    statusBar()->showMessage(IdleText());
    // A menu or a toolbar button passed over leaves an empty status tip behind:
    // what the program is doing comes back instead of a blank pane.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& strText) {
        if (strText.isEmpty()) statusBar()->showMessage(StateText());
    });
    // The link's health, kept up to date from the instrument thread's reports.
    m_pLinkHealth = new QLabel(this);
    m_pLinkHealth->setToolTip(tr("試験器との通信状態と、接続してからの再送回数・通信失敗回数です。"));
    statusBar()->addPermanentWidget(m_pLinkHealth);
    setAcceptDrops(true);
    if (eScreens == Screens::Now) BuildScreens();
}

void CMainFrame::ShowHealth() {
    m_pLinkHealth->setText(LinkHealthText(m_session.Instrument().Health(), m_session.NotConnected()));
}

void CMainFrame::BuildScreens() {
    connect(&m_session.Instrument(), &CInstrumentQueue::healthChanged, this, &CMainFrame::ShowHealth);
    connect(&m_session, &CSession::connectionChanged, this, &CMainFrame::ShowHealth);
    ShowHealth();

    connect(m_pView, &CTorvexView::commandsChanged, this, &CMainFrame::UpdateCommands);
    // A run locks the commands that change conditions or files (they follow the
    // screens' state); the view commands, the history and Help stay available.
    connect(m_pView, &CTorvexView::screensLocked, this, &CMainFrame::UpdateCommands);
    connect(&m_doc, &CTorvexDoc::manualConditionReplaced, m_pView, &CTorvexView::RefreshManual);
    connect(&m_doc, &CTorvexDoc::titleChanged, this, [this] {
        if (m_pView->Tab() == TAB_MANUAL) setWindowTitle(TabWindowTitle(TAB_MANUAL, m_doc));
    });
    connect(&m_doc, &CTorvexDoc::modifiedChanged, this, &CMainFrame::UpdateCommands);
    connect(&m_doc, &CTorvexDoc::sequenceChanged, this, &CMainFrame::ShowTitleMark);
    // The status bar says which step runs, or that it is paused, until the run ends.
    CRunEngine& engine = m_session.Engine();
    connect(&engine, &CRunEngine::stepStarted, this, [this](int nEntry, int nStep) {
        m_nRunEntry = nEntry;
        m_nRunStep = nStep;
        ShowState(RunStateText(nEntry, nStep, false));
    });
    connect(&engine, &CRunEngine::pauseChanged, this,
            [this](bool bPaused) { ShowState(RunStateText(m_nRunEntry, m_nRunStep, bPaused)); });
    connect(&engine, &CRunEngine::runEnded, this, [this] { ShowState(QString()); });

    m_pView->InitialUpdate();
    FitToScreen();
    UpdateCommands();
    WatchFirstPaint(this);
}

void CMainFrame::FitToScreen() {
    // 1366 x 768 where the screen has room, never more than its work area
    // (a scaled display has fewer logical pixels), centred on it. The view
    // reflows, so any size down to the least usable one is allowed.
    setMinimumSize(QSize(640, 400).boundedTo(WorkArea(this).size()));
    const QRect rect = WindowRectOn(this, QSize(1366, 768));
    resize(rect.size());
    move(rect.topLeft());
}

void CMainFrame::BuildMenus() {
    m_pFileMenu = menuBar()->addMenu(tr("ファイル(&F)"));
    m_pNew = m_pFileMenu->addAction(tr("新規作成(&N)"));
    m_pNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_pOpen = m_pFileMenu->addAction(tr("開く(&O)..."));
    m_pOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_pSave = m_pFileMenu->addAction(tr("上書き保存(&S)"));
    m_pSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_pSaveAs = m_pFileMenu->addAction(tr("名前を付けて保存(&A)..."));
    m_pFileMenu->addSeparator();
    m_pRecentMenu = m_pFileMenu->addMenu(tr("最近使ったファイル"));
    m_pFileMenu->addSeparator();
    m_pExit = m_pFileMenu->addAction(tr("アプリケーションの終了(&X)"));
    connect(m_pFileMenu, &QMenu::aboutToShow, this, &CMainFrame::FillRecentMenu);

    QMenu* pView = menuBar()->addMenu(tr("表示(&V)"));
    auto* pToolbar = addToolBar(tr("ツール バー"));
    pToolbar->setIconSize(QSize(16, 16));
    QAction* pShowToolbar = pToolbar->toggleViewAction();
    pShowToolbar->setText(tr("ツール バー(&T)"));
    pView->addAction(pShowToolbar);
    QAction* pShowStatus = pView->addAction(tr("ステータス バー(&S)"));
    pShowStatus->setCheckable(true);
    pShowStatus->setChecked(true);
    connect(pShowStatus, &QAction::toggled, statusBar(), &QWidget::setVisible);
    pView->addSeparator();
    m_pHistory = pView->addAction(tr("試験履歴(&H)..."));
    connect(m_pHistory, &QAction::triggered, this, &CMainFrame::OnHistory);

    QMenu* pHelp = menuBar()->addMenu(tr("ヘルプ(&H)"));
    QAction* pAbout = pHelp->addAction(tr("バージョン情報 TORVEX Pilot(&A)..."));
    QAction* pManual = pHelp->addAction(tr("取扱説明書(&M)"));

    m_pOutput = new QAction(tr("試験データを出力"), this);
    m_pOutput->setStatusTip(tr("試験データを出力"));
    m_pOutput->setToolTip(tr("出力"));
    // The program draws its own: looking them up in the desktop's icon theme
    // costs a noticeable part of the start.
    m_pNew->setIcon(ToolIcon(TOOL_PICTURE_NEW));
    m_pOpen->setIcon(ToolIcon(TOOL_PICTURE_OPEN));
    m_pSave->setIcon(ToolIcon(TOOL_PICTURE_SAVE));
    m_pOutput->setIcon(ToolIcon(TOOL_PICTURE_OUTPUT));
    pAbout->setIcon(ToolIcon(TOOL_PICTURE_ABOUT));
    pToolbar->addAction(m_pNew);
    pToolbar->addAction(m_pOpen);
    pToolbar->addAction(m_pSave);
    pToolbar->addSeparator();
    pToolbar->addAction(m_pOutput);
    pToolbar->addAction(pAbout);

    connect(m_pNew, &QAction::triggered, this, [this] { m_doc.OnNewDocument(); });
    connect(m_pOpen, &QAction::triggered, this, [this] {
        const QString path = m_dialog.OpenFileName(tr("開く"), CTorvexDoc::DataFileFilters());
        if (!path.isEmpty()) OpenFile(path);
    });
    connect(m_pSave, &QAction::triggered, this, [this] { m_doc.Save(); });
    connect(m_pSaveAs, &QAction::triggered, this, [this] { m_doc.SaveAs(); });
    connect(m_pExit, &QAction::triggered, this, &QWidget::close);
    connect(m_pOutput, &QAction::triggered, this, [this] {
        if (m_pView->Tab() != TAB_SETTINGS) m_pView->OutputReport();
    });
    connect(pAbout, &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(pManual, &QAction::triggered, this, &CMainFrame::OnManual);
    for (QAction* a : {m_pNew, m_pOpen, m_pSave, m_pSaveAs, m_pOutput, pAbout, pManual})
        connect(a, &QAction::triggered, this, [this] { setFocus(); });
}

void CMainFrame::FillRecentMenu() {
    m_pRecentMenu->clear();
    const QStringList files = m_doc.RecentFiles();
    // The entries are offered only where data files are opened: the MANUAL tab.
    if (m_pView->Tab() != TAB_MANUAL || !m_pView->ScreensEnabled() || files.isEmpty()) {
        m_pRecentMenu->setEnabled(false);
        return;
    }
    m_pRecentMenu->setEnabled(true);
    for (int i = 0; i < files.size(); ++i) {
        QAction* a =
            m_pRecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        const QString path = files[i];
        connect(a, &QAction::triggered, this, [this, path] { OpenFile(path); });
    }
}

bool CMainFrame::OpenFile(const QString& strPath) {
    return m_doc.OpenDocument(strPath);
}

void CMainFrame::UpdateCommands() {
    const bool bManual = m_pView->Tab() == TAB_MANUAL && m_pView->ScreensEnabled();
    m_pNew->setEnabled(bManual);
    m_pOpen->setEnabled(bManual);
    m_pSave->setEnabled(bManual && m_pView->IsManualSaveEnabled());
    m_pSaveAs->setEnabled(bManual && m_pView->IsManualSaveEnabled());
    m_pOutput->setEnabled(m_pView->IsReportEnabled());
    ShowTitleMark();
}

QString CMainFrame::IdleText() {
    return tr("準備完了");
}

QString CMainFrame::RunStateText(int nEntry, int nStep, bool bPaused) {
    if (nEntry >= 0)
        return (bPaused ? tr("一時停止中：No.%1のステップ%2") : tr("試験中：No.%1のステップ%2"))
            .arg(nEntry + 1)
            .arg(nStep + 1);
    return (bPaused ? tr("一時停止中：ステップ%1") : tr("試験中：ステップ%1")).arg(nStep + 1);
}

QString CMainFrame::StateText() const {
    return m_strState.isEmpty() ? IdleText() : m_strState;
}

void CMainFrame::ShowState(const QString& strText) {
    m_strState = strText;
    statusBar()->showMessage(StateText());
}

void CMainFrame::ShowTitleMark() {
    // The title itself stays the tab's title; the window system is shown it
    // with a leading "*" while the tab's document has unsaved changes.
    if (!windowHandle()) return;
    const QString title = windowTitle();
    const QString shown = UnsavedChanges(m_pView->Tab(), m_doc) ? QStringLiteral("*") + title : title;
    if (windowHandle()->title() != shown) windowHandle()->setTitle(shown);
}

QString CMainFrame::ShownTitle() const {
    return windowHandle() ? windowHandle()->title() : windowTitle();
}

void CMainFrame::changeEvent(QEvent* pEvent) {
    QMainWindow::changeEvent(pEvent);
    if (pEvent->type() == QEvent::WindowTitleChange) ShowTitleMark();
}

void CMainFrame::showEvent(QShowEvent* pEvent) {
    QMainWindow::showEvent(pEvent);
    ShowTitleMark();
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    if (!ConfirmClose(m_doc, m_pView->Tab(), m_pView->IsTestRunning(), m_pView->IsJudgmentEntered(),
                      m_dialog)) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent) {
    if (pEvent->mimeData()->hasUrls()) pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent) {
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile() && m_pView->ScreensEnabled())
        OpenFile(urls.first().toLocalFile());
    pEvent->acceptProposedAction();
}

void CMainFrame::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::OnManual() {
    const QString path = FindManual(ManualLanguage(), ManualFolders(QCoreApplication::applicationDirPath()));
    if (path.isEmpty()) {
        m_dialog.Message(tr("取扱説明書を表示できませんでした"));
        return;
    }
    OpenOrShowWhere(
        path,
        tr("取扱説明書を表示するプログラムが見つかりません。\n取扱説明書は次の場所にあります。\n%1")
            .arg(QDir::toNativeSeparators(path)),
        m_dialog);
}

void CMainFrame::OnHistory() {
    CHistoryDlg history(m_session.Journal(), m_dialog, this);
    history.exec();
}

} // namespace torvex
