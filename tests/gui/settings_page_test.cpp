/*
 * Tests the settings page by sending it real Qt key and mouse events. The session's dialogs are
 * scripted, and each test checks what the page shows, what reached the profile, and what the
 * session took up: its engine, calibration record, property record and EUT monitor. Every test
 * opens the page through OpenPage and waits until the window is active, so storing a field when
 * focus leaves it behaves as it does for an operator. The fixture marks the session not connected
 * for each test. The reconnect tests start simulated ports to see which instrument model the page
 * accepts.
 */
#include "config/CalibrationSetting.h"
#include "config/EutSetting.h"
#include "config/IniKeys.h"
#include "config/Language.h"
#include "config/Profile.h"
#include "config/Reconnect.h"
#include "config/SettingsFixture.h"
#include "config/TestProperty.h"
#include "eut/EutMonitor.h"
#include "gui/config/SettingsDlg.h"
#include "gui/widgets/LeaveLineEdit.h"
#include "gui/widgets/NumericLineEdit.h"
#include "instrument/TorvexCntl.h"
#include "session/Session.h"
#include "support/ScriptedDialog.h"
#include "support/SimulatedPort.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace torvex {

namespace {

// The "<missing>" default lets a test tell a key that was never written apart from one written as
// an empty string.
QString Stored(const char* section, const char* key) {
    return ReadProfileValue(section, key, QStringLiteral("<missing>"));
}

} // namespace

// Members are built in declaration order, so m_dialog must come before m_session, which takes it
// by reference. m_calib and m_property are references into m_session, so they must come after it.
class SettingsPageTest : public SettingsFixture {
protected:
    // Calibration is loaded and the machine type set before the page is built, so they are in
    // place when the page fills its fields. The page must be active, or the focus changes the
    // tests rely on would not happen.
    CSettingsDlg& OpenPage() {
        m_session.Calibration().Load();
        m_session.SetMachineType(1);
        m_page = std::make_unique<CSettingsDlg>(m_session);
        m_page->show();
        m_page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
        return *m_page;
    }
    // On the box itself: a check box reacts to its square and its text only.
    static void ClickBox(QCheckBox* pBox) {
        QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(6, pBox->height() / 2));
    }

    // Each test starts with the session marked not connected, as in demo mode, and teardown clears
    // the mark again.
    SettingsPageTest() { m_session.SetNotConnected(true); }
    ~SettingsPageTest() override { m_session.SetNotConnected(false); }

    CScriptedDialog m_dialog;
    CSession m_session{m_dialog};
    CCalibrationSetting& m_calib = m_session.Calibration();
    CTestProperty& m_property = m_session.Property();
    std::unique_ptr<CSettingsDlg> m_page;
};

TEST_F(SettingsPageTest, FirstStartWritesBothSwitchesOnAndShowsUnsetDates) {
    CSettingsDlg& page = OpenPage();
    // The fixture gives a fresh profile, so these ON values can only have been written by opening
    // the page.
    EXPECT_EQ(Stored(INI_SECTION_INITIAL_STATE, INI_KEY_USE_TIPS), "ON");
    EXPECT_EQ(Stored(INI_SECTION_INITIAL_STATE, INI_KEY_STOP_EVERY_TIME), "ON");
    EXPECT_TRUE(page.m_pUseTips->isChecked());
    EXPECT_TRUE(page.m_pStopEveryStep->isChecked());
    EXPECT_TRUE(m_session.Engine().StopEveryStep());
    // With no instrument the connection label shows the not-connected text and the demo-mode
    // indicator is visible.
    EXPECT_EQ(page.m_pConnection->text(), "未接続");
    EXPECT_FALSE(page.m_pDemoMode->isHidden());
    EXPECT_EQ(page.m_pModelName->text(), "TORVEX-K2");
    // No calibration date is stored yet, so the page shows the placeholder date instead of a real
    // one.
    EXPECT_EQ(page.m_pLastDate->text(), "----年--月--日");
    EXPECT_TRUE(page.m_pLogFolder->text().endsWith("/Kelvora/TORVEX_Pilot/LOG/"));

    // Switched off: stored, and the engine's switch follows.
    ClickBox(page.m_pStopEveryStep);
    // One click both writes OFF to the profile and turns the engine's stop-every-step switch off,
    // with no separate apply step.
    EXPECT_EQ(Stored(INI_SECTION_INITIAL_STATE, INI_KEY_STOP_EVERY_TIME), "OFF");
    EXPECT_FALSE(m_session.Engine().StopEveryStep());
}

// Each case gives typed text, shown text and stored text. "12.7" is accepted while typing and
// becomes 12 on leaving. "1234" is clamped to 999. Empty becomes 0. For "4a5.6.7", the 'a' is
// refused, the second point replaces the first one typed, and 7 is appended, giving "456.7";
// leaving then drops the fraction to 456.
TEST_F(SettingsPageTest, ReminderPeriodIsFilteredWhileTypedAndStoredWhenLeft) {
    CSettingsDlg& page = OpenPage();
    const struct {
        const char* typed;
        const char* shown;
        const char* stored;
    } cases[] = {{"12.7", "12", "12"}, {"1234", "999", "999"}, {"", "0", "0"}, {"4a5.6.7", "456", "456"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        page.m_pDays1->setFocus();
        page.m_pDays1->selectAll();
        QTest::keyClicks(page.m_pDays1, c.typed);
        // keyClicks types nothing for the empty case, so Delete is needed to clear the selected
        // old value.
        if (QString(c.typed) == "") QTest::keyClick(page.m_pDays1, Qt::Key_Delete);
        if (QString(c.typed) == "4a5.6.7") {
            // A newly typed point replaces the earlier one.
            EXPECT_EQ(page.m_pDays1->text(), "456.7");
        }
        // Enter moves on to the next control, which is leaving the field.
        QTest::keyClick(page.m_pDays1, Qt::Key_Return);
        // The field must have lost focus, since leaving it is what triggers the filter and the
        // store.
        EXPECT_FALSE(page.m_pDays1->hasFocus());
        EXPECT_EQ(page.m_pDays1->text(), c.shown);
        EXPECT_EQ(Stored(INI_SECTION_PROPERTY, INI_KEY_HOW_MANY_DAYS_UNTIL1), c.stored);
    }
}

TEST_F(SettingsPageTest, LastDateButtonSetsTheNextDateAYearLaterWhenConfirmed) {
    CSettingsDlg& page = OpenPage();
    // 29 February is chosen because the following year has no such day, so the next date a year
    // later falls to 28 February 2021.
    page.m_pCalendar->setSelectedDate(QDate(2020, 2, 29));

    // The No answer is queued before the click, and declining stores nothing at all.
    m_dialog.QueueAnswer(COperatorDialog::No);
    QTest::mouseClick(page.m_pChangeLast, Qt::LeftButton);
    EXPECT_EQ(Stored(INI_SECTION_PROPERTY, INI_KEY_LAST_CALIBRATION_YEAR), "<missing>");

    m_dialog.QueueAnswer(COperatorDialog::Yes);
    QTest::mouseClick(page.m_pChangeLast, Qt::LeftButton);
    // The log holds the declined question and the accepted one. Entry 1 is the question that led
    // to the change.
    ASSERT_EQ(m_dialog.m_log.size(), 2u);
    EXPECT_EQ(m_dialog.m_log[1].kind, "yesno");
    EXPECT_EQ(m_dialog.m_log[1].text, "前回校正日を変更してもよろしいですか。\n"
                                      "変更すると校正予定日が前回校正日の1年後に自動で変更されます。");
    EXPECT_EQ(page.m_pLastDate->text(), "2020年2月29日");
    EXPECT_EQ(page.m_pNextDate->text(), "2021年2月28日");
    EXPECT_EQ(Stored(INI_SECTION_PROPERTY, INI_KEY_NEXT_CALIBRATION_YEAR), "2021");
    EXPECT_EQ(Stored(INI_SECTION_PROPERTY, INI_KEY_NEXT_CALIBRATION_MONTH), "2");
    EXPECT_EQ(Stored(INI_SECTION_PROPERTY, INI_KEY_NEXT_CALIBRATION_DAY), "28");
    // The record is the start-up check's: it changes at the next start only.
    EXPECT_EQ(m_calib.m_nNextYear, 0);

    // The next date alone, without a question.
    page.m_pCalendar->setSelectedDate(QDate(2025, 7, 4));
    QTest::mouseClick(page.m_pChangeNext, Qt::LeftButton);
    // The log does not grow, which shows that the next-date button asks no question.
    EXPECT_EQ(m_dialog.m_log.size(), 2u);
    EXPECT_EQ(page.m_pNextDate->text(), "2025年7月4日");
    EXPECT_EQ(Stored(INI_SECTION_PROPERTY, INI_KEY_NEXT_CALIBRATION_DAY), "4");
}

TEST_F(SettingsPageTest, TheHighlightedDayOnAFreshPageIsTheDayTheButtonStores) {
    CSettingsDlg& page = OpenPage();
    // The calendar's day grid is its inner QTableView. On a fresh page exactly one cell is
    // selected, and the cell's text is its day number.
    const auto* pGrid = page.m_pCalendar->findChild<QTableView*>();
    ASSERT_NE(pGrid, nullptr);
    const QModelIndexList chosen = pGrid->selectionModel()->selectedIndexes();
    ASSERT_EQ(chosen.size(), 1);
    const QString shown = pGrid->model()->data(chosen.first()).toString();

    QTest::mouseClick(page.m_pChangeNext, Qt::LeftButton);
    EXPECT_EQ(shown, Stored(INI_SECTION_PROPERTY, INI_KEY_NEXT_CALIBRATION_DAY));
    // Both comparisons together tie the highlighted cell, the stored day and today's date to the
    // same number.
    EXPECT_EQ(shown, QString::number(QDate::currentDate().day()));
}

TEST_F(SettingsPageTest, TestInformationIsStoredWhenLeftAndEquipmentAtEveryChange) {
    // Written before the page opens, so the page reads it while filling itself and copies it into
    // the property record.
    WriteProfileValue(INI_SECTION_TEST_INFO, INI_KEY_OPTION2_MODEL, "PA-100");
    CSettingsDlg& page = OpenPage();
    // Filling the page fills the record's equipment.
    EXPECT_EQ(m_property.m_aeqOption[1].m_strModel, "PA-100");

    QLineEdit* pCompany = page.m_apTestInfo[0];
    pCompany->setFocus();
    QTest::keyClicks(pCompany, "ACME");
    // Typing alone stores nothing while the field keeps focus.
    EXPECT_EQ(Stored(INI_SECTION_TEST_INFO, INI_KEY_COMPANY_NAME), "<missing>");
    // Moving focus to another control counts as leaving the field, and that is when the value is
    // stored.
    page.m_pReconnect->setFocus();
    EXPECT_EQ(Stored(INI_SECTION_TEST_INFO, INI_KEY_COMPANY_NAME), "ACME");
    EXPECT_EQ(m_property.m_strCompanyName, "ACME");

    QLineEdit* pTesterSerial = page.m_apTestInfo[9];
    pTesterSerial->setFocus();
    QTest::keyClicks(pTesterSerial, "S-1");
    // This field is stored at each change, while it still has focus, unlike the company name.
    EXPECT_EQ(Stored(INI_SECTION_TEST_INFO, INI_KEY_SIMULATOR_SERIAL), "S-1");
    EXPECT_EQ(m_property.m_strSimulatorSerial, "S-1");

    // A field still being typed in when the page goes is not lost.
    pCompany->setFocus();
    QTest::keyClicks(pCompany, " Ltd");
    // Hiding the page stores the text of the field that still has focus.
    page.hide();
    EXPECT_EQ(Stored(INI_SECTION_TEST_INFO, INI_KEY_COMPANY_NAME), "ACME Ltd");
}

TEST_F(SettingsPageTest, EutMonitorChoicesAreStoredAndTakenByTheMonitor) {
    CSettingsDlg& page = OpenPage();
    EXPECT_FALSE(m_session.Eut().IsActive());
    // Clears the field with select-all and Backspace, types the text, then moves focus away so the
    // leave-triggered store runs.
    const auto type = [&](CLeaveLineEdit* pEdit, const char* pszText) {
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Backspace);
        QTest::keyClicks(pEdit, QString::fromUtf8(pszText));
        page.m_pReconnect->setFocus();
    };
    type(page.m_pEutSource, "exec:true");
    type(page.m_pEutFail, "^FAIL");
    type(page.m_pEutAlive, "^OK$");
    // The seconds typed are stored as milliseconds: 0.5 becomes 500.
    type(page.m_pEutAliveWithin, "0.5");
    page.m_pEutAccept->setCurrentIndex(page.m_pEutAccept->findData(int(EUT_A)));
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user choice. It is
    // emitted here so the page reacts as it would to the operator.
    emit page.m_pEutAccept->activated(page.m_pEutAccept->currentIndex());

    const EUT_SETTING stored = LoadEutSetting();
    EXPECT_EQ(stored.m_strSource, "exec:true");
    EXPECT_EQ(stored.m_strFail, "^FAIL");
    EXPECT_EQ(stored.m_strAlive, "^OK$");
    EXPECT_EQ(stored.m_nAliveWithinMs, 500);
    EXPECT_EQ(stored.m_nAccept, EUT_A);
    // The accept choice is written to the profile as a letter, not as its enum number.
    EXPECT_EQ(Stored(INI_SECTION_EUT_MONITOR, INI_KEY_EUT_ACCEPT), "A");
    EXPECT_TRUE(m_session.Eut().IsActive());
    // The monitor runs with the same setting that was written to the profile.
    EXPECT_TRUE(m_session.Eut().Setting() == stored);
    EXPECT_TRUE(page.m_pEutProblem->isHidden());

    // A pattern that is no regular expression is said on the page; the monitor is off.
    type(page.m_pEutFail, "FAIL(");
    EXPECT_FALSE(page.m_pEutProblem->isHidden());
    EXPECT_TRUE(page.m_pEutProblem->text().contains("FAIL("));
    EXPECT_FALSE(m_session.Eut().IsActive());
    // No source: no monitor, and nothing to tell.
    type(page.m_pEutFail, "FAIL");
    // The fail pattern is made valid again first, so the hidden problem label below is due only to
    // the empty source.
    type(page.m_pEutSource, "");
    EXPECT_FALSE(m_session.Eut().IsActive());
    EXPECT_TRUE(page.m_pEutProblem->isHidden());
    // Gives the monitor a default-constructed setting before the session goes away.
    m_session.Eut().Configure(EUT_SETTING());
}

TEST_F(SettingsPageTest, ReconnectWithoutInstrumentShowsNotConnectedAndNoMessage) {
    CSettingsDlg& page = OpenPage();
    // The title carries the not-connected mark beforehand, so an unwanted change to it would show.
    page.window()->setWindowTitle("MANUAL - TORVEX_Pilot 未接続");
    QTest::mouseClick(page.m_pReconnect, Qt::LeftButton);
    EXPECT_EQ(page.m_pConnection->text(), "未接続");
    EXPECT_TRUE(m_dialog.m_log.empty());
    EXPECT_TRUE(m_session.NotConnected());
    EXPECT_EQ(page.window()->windowTitle(), "MANUAL - TORVEX_Pilot 未接続");
}

TEST_F(SettingsPageTest, LanguageIsStoredOnlyWhenTheOperatorChoosesOne) {
    CSettingsDlg& page = OpenPage();
    EXPECT_EQ(page.m_pLanguage->currentData().toString(), "auto");
    EXPECT_EQ(Stored(INI_SECTION_INITIAL_STATE, INI_KEY_LANGUAGE), "<missing>");
    // RawFile is checked as well, so even an empty LANGUAGE key written to the file would fail the
    // test.
    EXPECT_FALSE(RawFile().contains("LANGUAGE"));

    // Chosen from the keyboard: 自動 → 日本語 → English.
    page.m_pLanguage->setFocus();
    QTest::keyClick(page.m_pLanguage, Qt::Key_Down);
    EXPECT_EQ(Stored(INI_SECTION_INITIAL_STATE, INI_KEY_LANGUAGE), "ja");
    QTest::keyClick(page.m_pLanguage, Qt::Key_Down);
    EXPECT_EQ(Stored(INI_SECTION_INITIAL_STATE, INI_KEY_LANGUAGE), "en");

    // The next page shows the stored choice.
    m_page.reset();
    EXPECT_EQ(OpenPage().m_pLanguage->currentData().toString(), "en");
}

// Started in demo mode as a TORVEX-K2; then an instrument is attached.
TEST_F(SettingsPageTest, ReconnectAcceptsOnlyTheModelTheProgramStartedWith) {
    // OpenPage sets machine type 1, which the model list shows as the K2. So only the K2
    // instrument is accepted, and the K1 is refused with a message.
    const struct {
        const char* name;
        SimOptions::Model eModel;
        bool bConnected;
    } cases[] = {{"other model", SimOptions::MODEL_K1, false}, {"same model", SimOptions::MODEL_K2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimOptions opt;
        opt.eModel = c.eModel;
        // One simulated port with the case's model, alive for this iteration only.
        CSimulatedPorts ports({opt});
        ASSERT_TRUE(ports.Started());
        // The not-connected mark and the dialog log are reset each time, because an earlier
        // iteration may have connected or logged a message.
        m_session.SetNotConnected(true);
        m_dialog.Clear();
        CSettingsDlg& page = OpenPage();
        page.window()->setWindowTitle("MANUAL - TORVEX_Pilot 未接続");

        QTest::mouseClick(page.m_pReconnect, Qt::LeftButton);
        EXPECT_EQ(m_session.IsOpen(), c.bConnected);
        EXPECT_EQ(m_session.NotConnected(), !c.bConnected);
        EXPECT_EQ(page.m_pDemoMode->isHidden(), c.bConnected);
        if (c.bConnected) {
            EXPECT_EQ(page.m_pConnection->text(), "接続");
            EXPECT_TRUE(m_dialog.m_log.empty());
            EXPECT_EQ(page.window()->windowTitle(), "MANUAL - TORVEX_Pilot");
            // The machine type reaches the profile only on a successful connect. The refused case
            // leaves it missing.
            EXPECT_EQ(Stored(INI_SECTION_MACHINE_TYPE, INI_KEY_MACHINE_TYPE), "1");
            // After connecting, the session's hardware version is the one the link reports.
            EXPECT_EQ(m_session.HWVersion(), m_session.Link().HWVersion());
        } else {
            EXPECT_EQ(page.m_pConnection->text(), "未接続");
            EXPECT_EQ(m_dialog.Messages(),
                      QStringList{"アプリケーション起動時と機器モデルが異なります。\n"
                                  "接続する場合はアプリケーションを再起動してください。"});
            EXPECT_EQ(page.window()->windowTitle(), "MANUAL - TORVEX_Pilot 未接続");
            EXPECT_EQ(Stored(INI_SECTION_MACHINE_TYPE, INI_KEY_MACHINE_TYPE), "<missing>");
        }
        m_page.reset();
    }
}

// Only the trailing not-connected mark is removed. Titles without it, whatever their file name,
// come back unchanged.
TEST(ReconnectTitleTest, OnlyTheNotConnectedMarkIsTakenOff) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"MANUAL - TORVEX_Pilot 未接続", "MANUAL - TORVEX_Pilot"},
        {"MANUAL - TORVEX_Pilot", "MANUAL - TORVEX_Pilot"},
        {"my test.tvx - TORVEX_Pilot 未接続", "my test.tvx - TORVEX_Pilot"},
        {"my test", "my test"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleAfterReconnect(c.before), c.after) << c.before;
}

} // namespace torvex
