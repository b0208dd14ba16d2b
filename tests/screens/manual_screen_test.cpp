/*
 * Drives the manual test screen through the fixture's Type, Click, Spin and Show helpers, as an
 * operator would, and checks both the widgets and the manual condition held in the document. Each
 * test opens the screen on a session for a model, edits fields, then reads back the condition, the
 * fields' text, their enabled and visible states, the step list's counts and the run engine. A
 * probe on the engine sets whether the condition changed since a run and the run state, so the
 * screen's asking and locking rules can be exercised.
 */
#include "ScreenFixture.h"
#include "gui/screens/CouplingPhaseDlg.h"
#include "gui/screens/CouplingPhaseSweepDlg.h"
#include "gui/screens/ManualDlg.h"
#include "gui/screens/ValueDlg.h"
#include "gui/screens/ValuePage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace torvex {

namespace {

// The screen is built only when a test asks for it, so a test can change the condition or the
// model first.
struct ManualScreenTest : ScreenFixture {
    // Builds the screen on a session for the given model, MODEL_K1 unless a test says otherwise,
    // and shows it.
    void Open(uint32_t ulModel = MODEL_K1) {
        pScreen = std::make_unique<CManualDlg>(Session(ulModel), list);
        Show(*pScreen);
    }
    // The same data the screen edits, so assertions read exactly what the screen wrote.
    CSettingData& Cond() { return doc.m_settingManual; }
    QLineEdit* Burst(CManualDlg::BURST_BOX e) const { return pScreen->BurstField(e).m_pBox; }
    // The fixed frequency page has a single row, and its box is the frequency field.
    QLineEdit* FreqBox() const { return pScreen->FreqEditor()->Page(VALUE_FIXED)->Rows()[0].m_pBox; }
    std::unique_ptr<CManualDlg> pScreen;
};

} // namespace

TEST_F(ManualScreenTest, BurstDurationMovesThePulseCount) {
    Open();
    // The typed duration is not kept as typed: the pulse count follows it and the duration is
    // shown again from that count, here 76 pulses giving 15.20.
    Type(Burst(CManualDlg::BURST_DURA), "15.10");
    EXPECT_EQ(Burst(CManualDlg::BURST_PULSES)->text(), "76");
    EXPECT_EQ(Burst(CManualDlg::BURST_DURA)->text(), "15.20");
    Type(Burst(CManualDlg::BURST_DURA), "14.99");
    EXPECT_EQ(Cond().m_lPalseCount, 74);
    // A frequency change corrects them through the value editor.
    Type(Burst(CManualDlg::BURST_PULSES), "300");
    Type(FreqBox(), "1.0");
    EXPECT_EQ(Burst(CManualDlg::BURST_PULSES)->text(), "299");
    // The step list still holds one row after these edits.
    EXPECT_EQ(list.nRows, 1);
}

TEST_F(ManualScreenTest, ContinuousOutputBlanksTheBurstAndLimitsTheValues) {
    Open();
    Click(pScreen->FunctionBox(FUNC_CONTINUOUS));
    ASSERT_EQ(Cond().m_bContinuous, 1);
    for (auto e : {CManualDlg::BURST_PERIOD, CManualDlg::BURST_PULSES, CManualDlg::BURST_DURA}) {
        EXPECT_TRUE(Burst(e)->text().isEmpty());
        EXPECT_FALSE(Burst(e)->isEnabled());
        EXPECT_FALSE(pScreen->BurstField(e).m_pSpin->isEnabled());
    }
    EXPECT_EQ(Cond().m_lPalseCount, 75); // kept for later
    EXPECT_FALSE(pScreen->FunctionBox(FUNC_TRIGGER)->isEnabled());
    EXPECT_FALSE(pScreen->FunctionBox(FUNC_ALTERNATION)->isEnabled());

    Type(pScreen->VoltEditor()->Page(VALUE_FIXED)->Rows()[0].m_pBox, "3000"); // 5 kHz: at most 1000 V
    EXPECT_EQ(Cond().m_valVolt.m_lValue, 1000);
    // A frequency above what continuous output allows is cut, so 50 is shown as 10.
    Type(FreqBox(), "50");
    EXPECT_EQ(FreqBox()->text(), "10");
    // One hour is more than continuous output allows, so the test time is held at 600, which the
    // minutes field shows as 10.
    Type(pScreen->TimeField(CManualDlg::TIME_HOUR).m_pBox, "1");
    EXPECT_EQ(Cond().m_lTestTime, 600);
    EXPECT_EQ(pScreen->TimeField(CManualDlg::TIME_MIN).m_pBox->text(), "10");

    // Leaving continuous output restores the kept pulse count and enables trigger again.
    Click(pScreen->FunctionBox(FUNC_CONTINUOUS));
    EXPECT_EQ(Burst(CManualDlg::BURST_PULSES)->text(), "75");
    EXPECT_TRUE(pScreen->FunctionBox(FUNC_TRIGGER)->isEnabled());
}

TEST_F(ManualScreenTest, AlternationStaysCheckedButGreyedWhenItsConditionFails) {
    Open();
    Type(Burst(CManualDlg::BURST_PERIOD), "500");
    Type(FreqBox(), "1.1");
    Click(pScreen->FunctionBox(FUNC_ALTERNATION));
    ASSERT_EQ(Cond().m_bAlternative, 1);
    Type(Burst(CManualDlg::BURST_PULSES), "500"); // the rest between bursts falls below 100 ms
    EXPECT_TRUE(pScreen->FunctionBox(FUNC_ALTERNATION)->isChecked());
    EXPECT_FALSE(pScreen->FunctionBox(FUNC_ALTERNATION)->isEnabled());
    // The flag stays set while greyed, so alternation applies again as soon as the rest between
    // bursts is long enough.
    EXPECT_EQ(Cond().m_bAlternative, 1);
    Type(Burst(CManualDlg::BURST_PULSES), "100");
    EXPECT_TRUE(pScreen->FunctionBox(FUNC_ALTERNATION)->isEnabled());
}

TEST_F(ManualScreenTest, AChangeAfterARunAsksOnce) {
    Open();
    CRunEngineProbe(engine).SetManualUnchanged(false);
    // Cancel leaves the polarity as it was and puts the check back on the first button.
    dialog.QueueAnswer(COperatorDialog::Cancel);
    Click(pScreen->PolarityButton(1));
    EXPECT_EQ(Cond().m_ulPola, 1u);
    EXPECT_TRUE(pScreen->PolarityButton(0)->isChecked());

    dialog.QueueAnswer(COperatorDialog::Ok); // OK replays the click once
    Click(pScreen->PolarityButton(1));
    EXPECT_EQ(Cond().m_ulPola, 2u);
    Click(pScreen->PolarityButton(2)); // no question now
    EXPECT_EQ(Cond().m_ulPola, 3u);
    // Two questions so far: the cancelled one and the accepted one.
    EXPECT_EQ(dialog.Texts().size(), 2);

    // A spin click that asked is dropped; the operator repeats it.
    CRunEngineProbe(engine).SetManualUnchanged(false);
    const CSpinButtons* pSpin = pScreen->BurstField(CManualDlg::BURST_PULSES).m_pSpin;
    Spin(const_cast<CSpinButtons*>(pSpin), true);
    EXPECT_EQ(Cond().m_lPalseCount, 75);
    Spin(const_cast<CSpinButtons*>(pSpin), true);
    EXPECT_EQ(Cond().m_lPalseCount, 76);

    // Running: nothing asked, nothing changed; locked: clicks dropped.
    CRunEngineProbe(engine).SetManualUnchanged(false);
    CRunEngineProbe(engine).SetRunState(RunState::Running);
    Click(pScreen->PolarityButton(0));
    // Locking the screens drops these clicks before any question, including the click on the
    // frequency tabs.
    CRunEngineProbe(engine).SetManualUnchanged(true);
    engine.LockScreens(false);
    Click(pScreen->PolarityButton(0));
    Click(pScreen->FreqEditor()->TabBar());
    EXPECT_EQ(Cond().m_ulPola, 3u);
    // The third question is the spin's; neither the clicks while running nor the locked ones
    // asked.
    EXPECT_EQ(dialog.Texts().size(), 3);
}

TEST_F(ManualScreenTest, MoreThanAThousandStepsBlockStartAndSaving) {
    Open();
    QSignalSpy spy(pScreen.get(), &CManualDlg::saveAllowedChanged);
    // Polarity 3 gives two polarities, and the five variable voltages multiply the step count by
    // five.
    Cond().m_ulPola = 3;
    Cond().m_valVolt = VALUE_STRUCT{VALUE_VARIABLE, 500, 0, 0, 0, {1, 1, 1, 1, 1}, {500, 600, 700, 800, 900}};
    OUTPUT_PORT_STRUCT& port = Cond().m_outOutput.m_aopOutputPort[PORT_CDN];
    port.m_nSync = 1;
    port.m_valAngle = VALUE_STRUCT{VALUE_SWEEP, 0, 0, 99, 1, {}, {}};
    pScreen->Refresh();
    const auto& rows = pScreen->AngleEditor()->Page(VALUE_SWEEP)->Rows();
    Type(rows[1].m_pBox, "100"); // 101 angles × 5 voltages × 2 polarities
    // Over the limit, the list reports the count, 1010, and holds no rows.
    EXPECT_EQ(list.nLimitShown, 1010);
    EXPECT_EQ(list.nRows, -1);
    EXPECT_FALSE(CRunEngineProbe(engine).StartAllowed());
    EXPECT_FALSE(view.bStartEnabled);
    EXPECT_FALSE(pScreen->SaveButton()->isEnabled());
    EXPECT_FALSE(pScreen->SaveAsButton()->isEnabled());
    EXPECT_FALSE(pScreen->IsSaveAllowed());
    // Now 100 angles × 5 × 2 = 1000, which is still allowed, so exactly 1000 steps pass the limit.
    Type(rows[1].m_pBox, "99");
    EXPECT_EQ(list.nRows, 1000);
    EXPECT_TRUE(CRunEngineProbe(engine).StartAllowed());
    EXPECT_TRUE(pScreen->SaveButton()->isEnabled());
    EXPECT_TRUE(pScreen->SaveAsButton()->isEnabled());
    // At least one change for the block and one for the release.
    EXPECT_GE(spy.count(), 2);
    // A run locks the file buttons whatever the count.
    pScreen->LockFileButtons(true);
    EXPECT_FALSE(pScreen->LoadButton()->isEnabled());
    EXPECT_FALSE(pScreen->SaveButton()->isEnabled());
    pScreen->LockFileButtons(false);
    EXPECT_TRUE(pScreen->SaveButton()->isEnabled());
}

TEST_F(ManualScreenTest, OutputSyncAndModelDecideWhatIsShown) {
    // Set before opening: the K2 session has no three-phase network, so opening corrects it to
    // single phase.
    Cond().m_outOutput.m_aopOutputPort[PORT_CDN].m_nOutputDetail = DETAIL_THREE;
    Open(MODEL_K2);
    EXPECT_EQ(Cond().m_outOutput.m_aopOutputPort[PORT_CDN].m_nOutputDetail, DETAIL_SINGLE);
    EXPECT_FALSE(pScreen->PhaseButton(DETAIL_THREE)->isVisible());
    EXPECT_TRUE(pScreen->PhaseGroup()->isVisible());
    EXPECT_FALSE(pScreen->AngleGroup()->isVisible());
    Click(pScreen->SyncButton(true));
    EXPECT_TRUE(pScreen->AngleGroup()->isVisible());
    // The pulse output has no sync, angle or phase settings, so all three groups are hidden.
    Click(pScreen->OutputButton(PORT_PULSE_OUT));
    EXPECT_FALSE(pScreen->SyncGroup()->isVisible());
    EXPECT_FALSE(pScreen->AngleGroup()->isVisible());
    EXPECT_FALSE(pScreen->PhaseGroup()->isVisible());
    // The sync choice made for the CDN port was kept, so its angle group shows again.
    Click(pScreen->OutputButton(PORT_CDN));
    EXPECT_TRUE(pScreen->AngleGroup()->isVisible());
    EXPECT_FALSE(pScreen->PhaseButton(DETAIL_THREE)->isVisible());
}

// At start-up the controls are made before the instrument's model is known;
// what they show and allow is decided by the model found, once attached.
TEST_F(ManualScreenTest, ControlsMadeBeforeTheModelFollowTheModelFound) {
    // Built untied to the document, so nothing is read or corrected until Attach.
    pScreen = std::make_unique<CManualDlg>(Session(MODEL_K2), list, nullptr, CManualDlg::Tie::Later);
    Cond().m_outOutput.m_aopOutputPort[PORT_CDN].m_nOutputDetail = DETAIL_THREE;
    Cond().m_strTestName = QStringLiteral("BEFORE");
    emit doc.manualConditionReplaced(); // not yet tied: nothing is read or corrected
    EXPECT_EQ(Cond().m_outOutput.m_aopOutputPort[PORT_CDN].m_nOutputDetail, DETAIL_THREE);
    EXPECT_NE(pScreen->NameField()->text(), "BEFORE");

    Session(MODEL_K1); // the model found has the three-phase network
    Cond().m_strTestName = QStringLiteral("FOUND");
    // Attach reads the condition for the model now in the session and keeps the three-phase
    // detail, which K1 allows.
    pScreen->Attach();
    Show(*pScreen);
    EXPECT_EQ(Cond().m_outOutput.m_aopOutputPort[PORT_CDN].m_nOutputDetail, DETAIL_THREE);
    EXPECT_TRUE(pScreen->PhaseButton(DETAIL_THREE)->isVisible());
    EXPECT_TRUE(pScreen->PhaseButton(DETAIL_THREE)->isChecked());
    EXPECT_EQ(pScreen->NameField()->text(), "FOUND");
    Cond().m_strTestName = QStringLiteral("RENAMED");
    emit doc.manualNameChanged(); // tied now: the document's changes are shown
    EXPECT_EQ(pScreen->NameField()->text(), "RENAMED");
}

TEST_F(ManualScreenTest, CouplingLinesKeepOneLineAndTwoMasks) {
    Open();
    CCouplingPhaseDlg* pEditor = pScreen->CouplingEditor();
    CCouplingPhaseSweepDlg* pFix = pEditor->Page(0);
    // Single phase shows fewer line boxes, so the fourth is hidden and the first is labelled plain
    // L.
    EXPECT_FALSE(pFix->LineBox(3)->isVisible());
    EXPECT_EQ(pFix->LineBox(0)->text(), "L");
    Click(pScreen->PhaseButton(DETAIL_THREE));
    EXPECT_EQ(pFix->LineBox(0)->text(), "L1");
    EXPECT_TRUE(pFix->LineBox(4)->isVisible());
    const OUTPUT_PORT_STRUCT& port = Cond().m_outOutput.m_aopOutputPort[PORT_CDN];
    for (int i : {0, 2, 3, 4})
        Click(pFix->LineBox(i));
    EXPECT_EQ(port.m_aulInjBitFix[DETAIL_THREE], 2u);
    Click(pFix->LineBox(1)); // the only line left stays
    EXPECT_EQ(port.m_aulInjBitFix[DETAIL_THREE], 2u);
    EXPECT_TRUE(pFix->LineBox(1)->isChecked());
    // With one line left there is nothing to take each in turn, so the Each choice is greyed.
    EXPECT_FALSE(pFix->EachButton()->isEnabled());

    // Opening the sweep tab sets coupling type 1, and its mask starts with all five lines, 31.
    pEditor->TabBar()->setCurrentIndex(1);
    EXPECT_EQ(port.m_uCouplingType, 1u);
    EXPECT_EQ(port.m_aulInjBitSweep[DETAIL_THREE], 31u);
    EXPECT_TRUE(pEditor->Page(1)->LineBox(0)->isChecked());
    // All and Each exclude each other; All sets the sweep type to 1.
    Click(pEditor->Page(1)->AllButton());
    EXPECT_EQ(port.m_uSweepType, 1u);
    EXPECT_TRUE(pEditor->Page(1)->AllButton()->isChecked());
    EXPECT_FALSE(pEditor->Page(1)->EachButton()->isChecked());
}

} // namespace torvex
