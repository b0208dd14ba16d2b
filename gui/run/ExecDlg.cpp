/*
 * The run panel: time read-outs, step and whole-test progress bars, the LINE switch, START, STOP,
 * the output lamp and an EUT badge. START, STOP and LINE forward to the CRunEngine given to
 * SetEngine and do nothing until one is set, while the engine drives the panel back through the
 * Set methods. On each resize Arrange picks one of three layouts from the width: RowsWidth and
 * RowsHeight compute what each layout needs from Sizes, RowsFor takes the first that fits, and
 * PanelHeight gives a parent the height for a width. A filter on every child handles Escape and
 * keeps the keyboard from starting a test or switching the line on.
 */
#include "gui/run/ExecDlg.h"

#include "gui/widgets/FocusRing.h"
#include "gui/widgets/Fonts.h"
#include "gui/widgets/Pictures.h"
#include "run/RunEngine.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvex {

CExecDlg::CExecDlg(QWidget* pParent) : QWidget(pParent) {
    const QFont caption = UiFont(14);
    auto* pTimes = new QVBoxLayout;
    pTimes->setSpacing(0);
    // Only the test time has no over-limit text: its bWithLimit is false.
    pTimes->addWidget(MakeReadout(tr("試験時間："), m_readout[READOUT_TEST_TIME], false));
    pTimes->addWidget(MakeReadout(tr("トータル時間："), m_readout[READOUT_TOTAL], true));
    pTimes->addWidget(MakeReadout(tr("残り時間(目安)："), m_readout[READOUT_REMAINING], true));

    m_pLine = new QToolButton(this);
    m_pLine->setIcon(LinePicture(false, true));
    m_pLine->setIconSize(QSize(48, 48));
    m_pLine->setAutoRaise(true);
    m_pLine->setFocusPolicy(Qt::StrongFocus);
    m_pLine->installEventFilter(this);
    auto* pLineOn = new QLabel(tr("LINE ON"), this);
    auto* pLineOff = new QLabel(tr("LINE OFF"), this);
    pLineOn->setFont(caption);
    pLineOff->setFont(caption);
    auto* pLineCaptions = new QVBoxLayout;
    pLineCaptions->addWidget(pLineOn, 0, Qt::AlignTop);
    pLineCaptions->addStretch(1);
    pLineCaptions->addWidget(pLineOff, 0, Qt::AlignBottom);

    m_pStart = new QPushButton(this);
    m_pStart->setIcon(StartPlayPicture());
    m_pStart->setIconSize(QSize(32, 32));
    m_pStart->setToolTip(tr("START"));
    m_pStart->installEventFilter(this);
    m_pStop = new QPushButton(this);
    m_pStop->setIcon(StopPicture());
    m_pStop->setIconSize(QSize(32, 32));
    m_pStop->setToolTip(tr("STOP"));
    // STOP starts disabled until the engine calls SetStopEnabled.
    m_pStop->setEnabled(false);
    m_pStop->installEventFilter(this);
    m_pLamp = new QLabel(this);
    m_pLamp->setPixmap(LampPicture(false));
    m_pLamp->setFixedSize(52, 51);
    m_pEut = new QLabel(tr("EUT"), this);
    m_pEut->setFont(UiFont(14));
    m_pEut->setAlignment(Qt::AlignCenter);
    m_pEut->setMargin(4);
    m_pEut->setAccessibleName(tr("EUT監視"));
    // Hidden until SetEutLamp gets a state other than Off.
    m_pEut->hide();

    // Progress of the current step and of the whole test or sequence: beside
    // the read-outs where the panel is wide, in a row below them where not.
    m_pBarsBox = new QWidget(this);
    m_pBars = new QGridLayout(m_pBarsBox);
    m_pBars->setContentsMargins(8, 0, 8, 0);
    m_pBars->setVerticalSpacing(4);
    // Parallel arrays: index 0 is the step bar and 1 the whole-test bar, and the loop writes each
    // bar into its member through the pointer.
    const QString captions[2] = {tr("ステップ"), tr("全体")};
    QProgressBar** bars[2] = {&m_pStepBar, &m_pTestBar};
    for (int i = 0; i < 2; ++i) {
        auto* pCaption = m_pBarCaption[i] = new QLabel(captions[i], m_pBarsBox);
        pCaption->setFont(UiFont(12));
        QProgressBar* pBar = *bars[i] = new QProgressBar(m_pBarsBox);
        pBar->setFont(UiFont(11));
        // Values run from 0 to kProgressScale, and Scaled maps times onto that range.
        pBar->setRange(0, kProgressScale);
        pBar->setValue(0);
        // Never narrower than it would be drawn at its natural size.
        pBar->setMinimumWidth(std::max(kBarMinWidth, pBar->sizeHint().width()));
        // The buddy link lets the caption name its bar.
        pCaption->setBuddy(pBar);
    }
    m_pStepBar->setAccessibleName(tr("ステップの進み具合"));
    m_pTestBar->setAccessibleName(tr("試験全体の進み具合"));
    // An empty progress sets the starting values, texts and tooltips.
    SetProgress(CRunProgress{});

    // Names for screen readers of the controls drawn as pictures.
    m_pStart->setAccessibleName(tr("試験開始"));
    m_pStart->setAccessibleDescription(
        tr("試験を開始します。試験中に押すと一時停止、もう一度押すと再開します。"));
    m_pStop->setAccessibleName(tr("試験停止"));
    m_pLine->setAccessibleName(tr("EUT電源 LINE"));
    m_pLine->setAccessibleDescription(tr("被試験機器への電源供給を入り切りします。"));
    m_pLamp->setAccessibleName(tr("出力ランプ"));
    m_pLamp->setAccessibleDescription(tr("出力中は点滅します。"));

    m_pTimesBox = new QWidget(this);
    auto* pTimesLayout = new QHBoxLayout(m_pTimesBox);
    pTimesLayout->setContentsMargins(0, 0, 0, 0);
    pTimesLayout->addLayout(pTimes);
    m_pControlsBox = new QWidget(this);
    auto* pControls = new QHBoxLayout(m_pControlsBox);
    pControls->setContentsMargins(0, 0, 0, 0);
    pControls->addWidget(m_pLine);
    pControls->addLayout(pLineCaptions);
    pControls->addSpacing(8);
    pControls->addWidget(m_pStart);
    pControls->addWidget(m_pStop);
    pControls->addSpacing(8);
    pControls->addWidget(m_pLamp);
    pControls->addWidget(m_pEut);

    auto* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(4, 2, 4, 2);
    pOuter->setSpacing(2);
    m_pRow[0] = new QHBoxLayout;
    m_pRow[1] = new QHBoxLayout;
    pOuter->addLayout(m_pRow[0]);
    pOuter->addLayout(m_pRow[1]);
    // The rows are still empty here, so Arrange does not return early even though m_eRows may
    // already be One.
    Arrange(PanelRows::One);

    connect(m_pStart, &QPushButton::clicked, this, [this] {
        // Clicks before SetEngine are ignored.
        if (m_pEngine) m_pEngine->OnStart();
    });
    connect(m_pStop, &QPushButton::clicked, this, [this] {
        if (m_pEngine) m_pEngine->OnStop();
    });
    connect(m_pLine, &QToolButton::clicked, this, [this] {
        if (m_pEngine) m_pEngine->OnLineClick();
    });
    // Every child that exists at this point gets the filter, so Escape and the Enter rules apply
    // wherever the focus is.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this); // Esc anywhere on the panel
    // The picture buttons show the keyboard focus as every other control does.
    for (QWidget* w :
         {static_cast<QWidget*>(m_pStart), static_cast<QWidget*>(m_pStop), static_cast<QWidget*>(m_pLine)})
        CFocusRing::Attach(w);
}

void CExecDlg::Arrange(PanelRows eRows) {
    // Skips when the layout is unchanged and already placed; the count check lets the first call
    // through.
    if (m_eRows == eRows && m_pRow[0]->count() > 0) return;
    m_eRows = eRows;
    // Every item goes, the boxes' too (deleting an item leaves its widget
    // alone); the boxes are placed again below.
    for (QHBoxLayout* pRow : m_pRow)
        while (QLayoutItem* pItem = pRow->takeAt(0))
            delete pItem;
    // The bars one under the other beside the read-outs, or in one row.
    const bool bStacked = eRows != PanelRows::BarsBelow;
    for (int i = 0; i < 2; ++i) {
        QProgressBar* pBar = i == 0 ? m_pStepBar : m_pTestBar;
        // Removed first so that no widget is placed twice in the grid.
        m_pBars->removeWidget(m_pBarCaption[i]);
        m_pBars->removeWidget(pBar);
        m_pBars->addWidget(m_pBarCaption[i], bStacked ? i : 0, bStacked ? 0 : 2 * i);
        m_pBars->addWidget(pBar, bStacked ? i : 0, bStacked ? 1 : 2 * i + 1);
    }
    switch (eRows) {
    case PanelRows::One: // read-outs, bars, controls
        m_pRow[0]->addWidget(m_pTimesBox);
        m_pRow[0]->addWidget(m_pBarsBox, 1);
        m_pRow[0]->addWidget(m_pControlsBox);
        break;
    case PanelRows::BarsBelow:
        m_pRow[0]->addWidget(m_pTimesBox);
        m_pRow[0]->addStretch(1);
        m_pRow[0]->addWidget(m_pControlsBox);
        m_pRow[1]->addWidget(m_pBarsBox, 1);
        break;
    case PanelRows::ControlsAbove: // START, STOP and LINE stay in sight first
        m_pRow[0]->addWidget(m_pControlsBox);
        m_pRow[0]->addStretch(1);
        m_pRow[1]->addWidget(m_pTimesBox);
        m_pRow[1]->addWidget(m_pBarsBox, 1);
        break;
    }
}

CExecDlg::ROW_SIZES CExecDlg::Sizes() const {
    ROW_SIZES s;
    s.m = layout()->contentsMargins();
    s.nRowGap = static_cast<QBoxLayout*>(layout())->spacing();
    // A negative spacing means the style decides, so the style's horizontal spacing is used
    // instead.
    s.sp = m_pRow[0]->spacing() >= 0
               ? m_pRow[0]->spacing()
               : style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, Qt::Horizontal);
    // Width from the least hint, height from the natural hint, so the rows are never squeezed
    // below their drawn height.
    s.times = m_pTimesBox->minimumSizeHint().expandedTo(QSize(0, m_pTimesBox->sizeHint().height()));
    s.controls = m_pControlsBox->minimumSizeHint().expandedTo(QSize(0, m_pControlsBox->sizeHint().height()));
    // The bars need their captions and their least width each, stacked or in a row.
    const int bar = m_pStepBar->minimumWidth();
    const int caption =
        std::max(m_pBarCaption[0]->minimumSizeHint().width(), m_pBarCaption[1]->minimumSizeHint().width());
    const int barHeight = std::max(m_pStepBar->sizeHint().height(), m_pBarCaption[0]->sizeHint().height());
    const QMargins bm = m_pBars->contentsMargins();
    s.barsStacked =
        QSize(bm.left() + bm.right() + caption + s.sp + bar, 2 * barHeight + m_pBars->verticalSpacing());
    // Two caption-and-bar pairs with three gaps, one bar high.
    s.barsInRow = QSize(bm.left() + bm.right() + 2 * (caption + bar) + 3 * s.sp, barHeight);
    return s;
}

int CExecDlg::RowsWidth(PanelRows eRows) const {
    const ROW_SIZES s = Sizes();
    const int t = s.times.width(), c = s.controls.width();
    int w = 0;
    switch (eRows) {
    case PanelRows::One:
        // Three boxes with two gaps. Example: times 300, stacked bars 250, controls 280 and gap 6
        // give 842, plus margins of 4 and 4 for 850.
        w = t + s.barsStacked.width() + c + 2 * s.sp;
        break;
    case PanelRows::BarsBelow:
        // The times and controls share the first row and the bars take the second, so the wider
        // row counts.
        w = std::max(t + c + s.sp, s.barsInRow.width());
        break;
    case PanelRows::ControlsAbove:
        // The controls alone on the first row, the times and stacked bars on the second.
        w = std::max(c, t + s.barsStacked.width() + s.sp);
        break;
    }
    return s.m.left() + s.m.right() + w;
}

int CExecDlg::RowsHeight(PanelRows eRows) const {
    const ROW_SIZES s = Sizes();
    const int t = s.times.height(), c = s.controls.height();
    int h = 0;
    switch (eRows) {
    case PanelRows::One:
        h = std::max({t, c, s.barsStacked.height()});
        break;
    case PanelRows::BarsBelow:
        // The taller of times and controls, then the gap between rows and one row of bars.
        h = std::max(t, c) + s.nRowGap + s.barsInRow.height();
        break;
    case PanelRows::ControlsAbove:
        h = c + s.nRowGap + std::max(t, s.barsStacked.height());
        break;
    }
    return s.m.top() + s.m.bottom() + h;
}

CExecDlg::PanelRows CExecDlg::RowsFor(int nWidth) const {
    // One is preferred, then BarsBelow; ControlsAbove is taken for any narrower width, even one
    // below its own need.
    if (nWidth >= RowsWidth(PanelRows::One)) return PanelRows::One;
    if (nWidth >= RowsWidth(PanelRows::BarsBelow)) return PanelRows::BarsBelow;
    return PanelRows::ControlsAbove;
}

int CExecDlg::NarrowWidth() const {
    // The least width of the narrowest layout.
    return RowsWidth(PanelRows::ControlsAbove);
}

int CExecDlg::PanelHeight(int nWidth) const {
    return RowsHeight(RowsFor(nWidth));
}

void CExecDlg::resizeEvent(QResizeEvent* pEvent) {
    // Arrange runs before the base handler, so the layout is right for the new width.
    Arrange(RowsFor(width()));
    QWidget::resizeEvent(pEvent);
}

namespace {

QString DurationText(int64_t t) {
    // Seconds to text without padding: 3725 becomes "1h 2m 5s".
    return QStringLiteral("%1h %2m %3s").arg(t / 3600).arg((t % 3600) / 60).arg(t % 60);
}

int Scaled(int64_t lDone, int64_t lTotal, int nScale) {
    // Done is clamped to 0..total before scaling, and a total of 0 or less gives 0. Example: 30
    // done of 120 on a scale of 1000 gives 250.
    return lTotal > 0 ? int(std::clamp<int64_t>(lDone, 0, lTotal) * nScale / lTotal) : 0;
}

} // namespace

void CExecDlg::SetProgress(const CRunProgress& p) {
    m_pStepBar->setValue(Scaled(p.lStepDone, p.lStepTime, kProgressScale));
    // The step bar shows a percentage, and the test bar shows a step count below.
    m_pStepBar->setFormat(QStringLiteral("%p%"));
    m_pStepBar->setToolTip(tr("経過 %1 / %2").arg(DurationText(p.lStepDone), DurationText(p.lStepTime)));
    m_pTestBar->setValue(Scaled(p.lTimeDone, p.lTimeTotal, kProgressScale));
    m_pTestBar->setFormat(tr("%1 / %2 ステップ").arg(p.nStepsDone).arg(p.nStepsTotal));
    m_pTestBar->setToolTip(tr("%1 / %2 ステップ完了\n経過 %3 / %4")
                               .arg(p.nStepsDone)
                               .arg(p.nStepsTotal)
                               .arg(DurationText(p.lTimeDone), DurationText(p.lTimeTotal)));
    // Screen readers get the same text as the tooltips.
    m_pStepBar->setAccessibleDescription(m_pStepBar->toolTip());
    m_pTestBar->setAccessibleDescription(m_pTestBar->toolTip());
}

QWidget* CExecDlg::MakeReadout(const QString& strCaption, READOUT& r, bool bWithLimit) {
    auto* pRow = new QWidget(this);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(2);
    auto* pCaption = new QLabel(strCaption, pRow);
    pCaption->setFont(UiFont(14));
    // As wide as the longest caption would be drawn: the numbers line up.
    QLabel longest(tr("残り時間(目安)："));
    longest.setFont(pCaption->font());
    // A throwaway label in the same font gives the width the longest caption takes.
    pCaption->setMinimumWidth(longest.sizeHint().width());
    pLayout->addWidget(pCaption);
    const char* units[3] = {"h", "m", "s"};
    for (int i = 0; i < 3; ++i) {
        r.pNumber[i] = new QLabel(QStringLiteral("00"), pRow);
        r.pNumber[i]->setFont(UiFont(14));
        r.pNumber[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for three digits, so hours past 99 keep the columns in line.
        r.pNumber[i]->setMinimumWidth(
            QFontMetrics(r.pNumber[i]->font()).horizontalAdvance(QStringLiteral("000")));
        r.pUnit[i] = new QLabel(QString::fromLatin1(units[i]), pRow);
        r.pUnit[i]->setFont(UiFont(14));
        pLayout->addWidget(r.pNumber[i]);
        pLayout->addWidget(r.pUnit[i]);
    }
    r.pOver = new QLabel(pRow);
    r.pOver->setFont(UiFont(14));
    // Shown by SetReadout only when a readout is over its limit.
    r.pOver->hide();
    pLayout->addWidget(r.pOver);
    pLayout->addStretch(1);
    if (!bWithLimit) r.pOver->setEnabled(false);
    return pRow;
}

void CExecDlg::SetEngine(CRunEngine* pEngine) {
    m_pEngine = pEngine;
    // A null engine only clears the pointer, and the over-limit texts stay as they were.
    if (!pEngine) return;
    const QString over = pEngine->OverLimitText();
    m_readout[READOUT_TOTAL].pOver->setText(over);
    m_readout[READOUT_REMAINING].pOver->setText(over);
}

void CExecDlg::SetStartEnabled(bool bEnable) {
    m_pStart->setEnabled(bEnable);
}

void CExecDlg::SetStopEnabled(bool bEnable) {
    m_pStop->setEnabled(bEnable);
}

void CExecDlg::SetStartFace(bool bPlay) {
    m_pStart->setIcon(bPlay ? StartPlayPicture() : StartPausePicture());
}

void CExecDlg::SetEutLamp(EutLamp eState, const QString& strTip) {
    // Off hides the badge, but the colour and tooltip are still set.
    m_pEut->setVisible(eState != EutLamp::Off);
    // Green while the EUT works, red in an anomaly, grey while its source is down.
    const char* pszColour = eState == EutLamp::Normal    ? "#1a8f2e"
                            : eState == EutLamp::Anomaly ? "#d01818"
                                                         : "#808080";
    m_pEut->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 4px; }")
                              .arg(QLatin1String(pszColour)));
    m_pEut->setToolTip(strTip);
    m_pEut->setAccessibleDescription(strTip);
}

void CExecDlg::SetLamp(bool bLit) {
    m_pLamp->setPixmap(LampPicture(bLit));
}

void CExecDlg::SetLineIndicator(bool bOn, bool bDimmed) {
    // Kept for the key filter, which lets Enter and Space reach LINE only while the line is on.
    m_bLineOn = bOn;
    m_bLineDimmed = bDimmed;
    m_pLine->setIcon(LinePicture(bOn, !bDimmed));
}

void CExecDlg::SetReadout(Readout which, const CReadout& readout) {
    READOUT& r = m_readout[which];
    const QString texts[3] = {readout.strHour, readout.strMin, readout.strSec};
    for (int i = 0; i < 3; ++i) {
        // The numbers are set even while hidden; the over-limit text takes the place of the
        // numbers and units.
        r.pNumber[i]->setText(texts[i]);
        r.pNumber[i]->setVisible(!readout.bOverLimit);
        r.pUnit[i]->setVisible(!readout.bOverLimit);
    }
    r.pOver->setVisible(readout.bOverLimit);
}

QString CExecDlg::ReadoutText(Readout which) const {
    const READOUT& r = m_readout[which];
    // isVisibleTo(this) answers correctly even while the panel itself is hidden.
    if (r.pOver->isVisibleTo(this)) return r.pOver->text();
    return QString("%1h %2m %3s")
        .arg(r.pNumber[0]->text().trimmed(), r.pNumber[1]->text().trimmed(), r.pNumber[2]->text().trimmed());
}

void CExecDlg::FocusStart() {
    m_pStart->setFocus();
}

void CExecDlg::MoveFocusToStop() {
    // Moves only when START had the focus, and the default button moves with it.
    if (m_pStart->hasFocus()) {
        m_pStart->setDefault(false);
        m_pStop->setDefault(true);
        m_pStop->setFocus();
    }
}

void CExecDlg::FocusLineSwitch() {
    m_pLine->setFocus();
}

bool CExecDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    const QEvent::Type t = pEvent->type();
    if (t == QEvent::MouseButtonPress && pWatched == m_pStart && m_pEngine) {
        // While output runs the press pauses at once, without waiting for the release.
        if (static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton && m_pStart->isEnabled() &&
            m_pEngine->OnStartMouseDown())
            return true;
    }
    // Only key presses are handled from here on.
    if (t != QEvent::KeyPress) return QWidget::eventFilter(pWatched, pEvent);
    auto* k = static_cast<QKeyEvent*>(pEvent);
    const bool bEnter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const bool bSpace = k->key() == Qt::Key_Space;
    // Escape is always eaten, and the engine is told only while STOP is enabled.
    if (k->key() == Qt::Key_Escape) {
        if (m_pEngine && m_pStop->isEnabled()) m_pEngine->OnEscape();
        return true;
    }
    // Neither a start nor switching the EUT line on may come from the keyboard.
    if (pWatched == m_pStart && (bEnter || bSpace)) return true;
    // Enter and Space reach LINE only while the line is on, so the keyboard can switch it off but
    // never on.
    if (pWatched == m_pLine && (bEnter || bSpace) && !m_bLineOn) return true;
    // Enter on STOP stops at once; Space falls through to the button itself.
    if (pWatched == m_pStop && bEnter) {
        if (m_pEngine && m_pStop->isEnabled()) m_pEngine->OnStop();
        return true;
    }
    // Enter anywhere else moves the focus on instead of pressing the control.
    if (bEnter) {
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

} // namespace torvex
