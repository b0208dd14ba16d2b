#pragma once

#include "run/RunView.h"

#include <QMargins>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace torvex {

class CRunEngine;

// The run panel: START, STOP, the output lamp, the EUT LINE switch and the
// three time read-outs. It only shows what the run engine tells it and hands
// the operator's clicks and keys to the engine.
class CExecDlg : public QWidget {
    Q_OBJECT
public:
    explicit CExecDlg(QWidget* pParent = nullptr);

    void SetEngine(CRunEngine* pEngine);

    void SetStartEnabled(bool bEnable);
    void SetStopEnabled(bool bEnable);
    void SetStartFace(bool bPlay);
    void SetLamp(bool bLit);
    void SetLineIndicator(bool bOn, bool bDimmed);
    // The EUT monitor's live state beside the lamp; hidden while it is off.
    enum class EutLamp { Off, Normal, Anomaly, NoSource };
    void SetEutLamp(EutLamp eState, const QString& strTip);
    void SetReadout(Readout which, const CReadout& readout);
    void SetProgress(const CRunProgress& progress);
    void FocusStart();
    void MoveFocusToStop();
    void FocusLineSwitch();

    QPushButton* StartButton() const { return m_pStart; }
    QPushButton* StopButton() const { return m_pStop; }
    QToolButton* LineSwitch() const { return m_pLine; }
    QLabel* Lamp() const { return m_pLamp; }
    QLabel* EutIndicator() const { return m_pEut; }
    // The three read-outs with their captions.
    QWidget* Readouts() const { return m_pTimesBox; }
    QProgressBar* StepProgress() const { return m_pStepBar; }
    QProgressBar* TestProgress() const { return m_pTestBar; }
    // The text a read-out shows, for the tests ("0h 1m 0s" or "24時間以上").
    QString ReadoutText(Readout which) const;

    // The panel in one row where it is wide enough; narrower, the progress
    // bars go to a row below; narrower still, START, STOP, LINE and the lamp
    // take the first row and the read-outs with the bars the second. The rows
    // follow the panel's width; the window gives it the height they need.
    enum class PanelRows { One, BarsBelow, ControlsAbove };
    int RowsWidth(PanelRows eRows) const;
    int NarrowWidth() const;
    int PanelHeight(int nWidth) const;
    PanelRows Rows() const { return m_eRows; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    struct READOUT {
        QLabel* pNumber[3];
        QLabel* pUnit[3];
        QLabel* pOver;
    };
    // What the arrangements are made of, at their least.
    struct ROW_SIZES {
        QMargins m;
        int sp = 0;      // between the boxes of a row
        int nRowGap = 0; // between the rows
        QSize times, controls, barsStacked, barsInRow;
    };
    ROW_SIZES Sizes() const;
    void Arrange(PanelRows eRows);
    int RowsHeight(PanelRows eRows) const;
    PanelRows RowsFor(int nWidth) const;
    QWidget* MakeReadout(const QString& strCaption, READOUT& r, bool bWithLimit);

    CRunEngine* m_pEngine = nullptr;
    READOUT m_readout[3];
    QPushButton* m_pStart;
    QPushButton* m_pStop;
    QToolButton* m_pLine;
    QLabel* m_pLamp;
    QLabel* m_pEut;
    QProgressBar* m_pStepBar;
    QProgressBar* m_pTestBar;
    QLabel* m_pBarCaption[2];
    QWidget* m_pBarsBox;
    QWidget* m_pTimesBox;
    QWidget* m_pControlsBox;
    QGridLayout* m_pBars;
    QHBoxLayout* m_pRow[2];
    PanelRows m_eRows = PanelRows::One;
    static constexpr int kBarMinWidth = 80;
    static constexpr int kProgressScale = 1000;
    bool m_bLineOn = false;
    bool m_bLineDimmed = false;
};

} // namespace torvex
