/*
 * Tests the calibration reminder and the start gate on the settings file that SettingsFixture
 * provides. Dates and reminder periods are written through CCalibrationSetting's own Save and Set
 * calls, then read into a fresh object with Load, because the writers change only the file.
 * IsNoticeDue takes a moment in time, judges it against the stored due date and reminders, and
 * leaves the day count in m_nRemainingDays. NoticeTexts builds the notice's lines from the same
 * record plus the instrument and contact settings. CCalibrationGate::Admit asks a scripted dialog
 * for a reason when START comes after the due date, and records what it checked.
 */
#include "SettingsFixture.h"

#include "config/CalibrationGate.h"
#include "config/CalibrationSetting.h"
#include "config/ContactDefaults.h"
#include "config/Profile.h"
#include "support/ScriptedDialog.h"

namespace torvex {

namespace {

using CalibrationTest = SettingsFixture;

// A fixed day keeps the results independent of the clock; 2024 is a leap year.
const QDate kToday(2024, 5, 15);

QDateTime At(const QTime& time) {
    return QDateTime(kToday, time, Qt::LocalTime);
}

// Stores a due date and reminders through the setting's own writers and loads
// them back the way start-up does.
CCalibrationSetting Stored(int nYear, int nMonth, int nDay, bool bOn1 = true, bool bOn2 = true,
                           int nDays1 = 30, int nDays2 = 60) {
    // The writer's own fields are never read: the saves go to the file, and a separate object
    // loads them as start-up would.
    CCalibrationSetting writer;
    writer.SaveNextDate(nYear, nMonth, nDay);
    writer.SaveDays1(nDays1);
    writer.SaveDays2(nDays2);
    writer.SetNotice1(bOn1);
    writer.SetNotice2(bOn2);
    CCalibrationSetting calib;
    calib.Load();
    return calib;
}

CCalibrationSetting StoredInDays(int nDaysFromToday, bool bOn1 = true, bool bOn2 = true) {
    const QDate due = kToday.addDays(nDaysFromToday);
    return Stored(due.year(), due.month(), due.day(), bOn1, bOn2);
}

TEST_F(CalibrationTest, LoadWithoutFileGivesUnsetDatesAndDefaultReminders) {
    CCalibrationSetting calib;
    calib.Load();
    EXPECT_EQ(calib.m_nNextYear, 0);
    EXPECT_EQ(calib.m_nLastDay, 0);
    EXPECT_TRUE(calib.m_bNotice1 && calib.m_bNotice2);
    EXPECT_EQ(calib.m_nDays1, 30);
    EXPECT_EQ(calib.m_nDays2, 60);
    EXPECT_FALSE(calib.IsNoticeDue(At(QTime(9, 0))));
}

TEST_F(CalibrationTest, DueCheckCountsDaysFromLocalMidnightOfTheDueDate) {
    // Marks a case whose remaining day count is not checked.
    const int kAny = -9999;
    const struct {
        const char* name;
        int nDaysFromToday;
        bool bOn1, bOn2;
        bool bDue;
        int nRemaining;
    } cases[] = {
        {"60 days ahead", 60, true, true, true, 60},
        {"61 days ahead", 61, true, true, false, 61},
        {"tomorrow", 1, true, true, true, 1},
        {"today", 0, true, true, true, 1},
        {"yesterday", -1, true, true, true, 0},
        {"a year ago", -366, true, true, true, -365},
        {"only the 30-day reminder on", 45, true, false, false, 45},
        {"only the 60-day reminder on", 45, false, true, true, 45},
        {"both reminders off", -1, false, false, false, kAny},
    };
    // Every case must hold at the very start, the middle and the very end of the day, so the time
    // of day never changes the result.
    for (const QTime& time : {QTime(0, 0, 1), QTime(10, 30), QTime(23, 59, 59)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + time.toString().toStdString());
            CCalibrationSetting calib = StoredInDays(c.nDaysFromToday, c.bOn1, c.bOn2);
            EXPECT_EQ(calib.IsNoticeDue(At(time)), c.bDue);
            if (c.nRemaining != kAny) {
                EXPECT_EQ(calib.m_nRemainingDays, c.nRemaining);
            }
        }
    }
}

TEST_F(CalibrationTest, UnsetOrImpossibleDueDateGivesNoNotice) {
    const struct {
        int y, m, d;
    } cases[] = {{0, 0, 0},     {2024, 0, 1}, {2024, 2, 30}, {2023, 2, 29},       {2024, 13, 1},
                 {2024, 5, 32}, {-5, 1, 1},   {10000, 1, 1}, {2147483647, 12, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        CCalibrationSetting calib = Stored(c.y, c.m, c.d);
        EXPECT_FALSE(calib.IsNoticeDue(At(QTime(12, 0))));
        const CALIBRATION_NOTICE_TEXTS texts = calib.NoticeTexts(At(QTime(12, 0)));
        EXPECT_TRUE(texts.m_strOverdueLine.isEmpty());
    }
}

TEST_F(CalibrationTest, NoticeShowsDateOverdueLineAndInstrument) {
    const QString overdue =
        QString::fromUtf8("\n校正予定日を過ぎました。\n"
                          "校正が終わりましたら校正時期お知らせ機能の設定を更新してください。");
    CCalibrationSetting yesterday = StoredInDays(-1);
    // Due yesterday: the first line shows the stored date and the overdue line is present, even
    // one second after midnight.
    CALIBRATION_NOTICE_TEXTS texts = yesterday.NoticeTexts(At(QTime(0, 0, 1)));
    EXPECT_EQ(texts.m_strFirstLine, QString::fromUtf8("校正予定日は2024年5月14日です。"));
    EXPECT_EQ(texts.m_strOverdueLine, overdue);
    EXPECT_EQ(texts.m_strTitle, QString::fromUtf8("校正時期お知らせ"));

    CCalibrationSetting today = StoredInDays(0);
    // On the due day itself there is no overdue line, even one second before midnight.
    EXPECT_TRUE(today.NoticeTexts(At(QTime(23, 59, 59))).m_strOverdueLine.isEmpty());

    const struct {
        const char* model; // nullptr: not stored
        const char* serial;
        const char* expected;
    } cases[] = {
        {"1", "TX-0042", "[試験器情報]\n型式: TORVEX-K2\nシリアル番号: TX-0042"},
        {"2", "", "[試験器情報]\n型式: TORVEX-K1\nシリアル番号: 未設定"},
        {"0", "  ", "[試験器情報]\n型式: 未設定\nシリアル番号: 未設定"},
        {"17", "A,B", "[試験器情報]\n型式: 未設定\nシリアル番号: A,B"},
        {nullptr, nullptr, "[試験器情報]\n型式: 未設定\nシリアル番号: 未設定"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case starts from no settings file; a null model writes nothing at all.
        QFile::remove(IniPath());
        if (c.model) {
            WriteProfileValue("INI_SECTION_MACHINE_TYPE", "INI_KEY_MACHINE_TYPE_CALIBRATION", c.model);
            WriteProfileValue("INI_SECTION_MACHINE_TYPE", "INI_KEY_MACHINE_SERIAL",
                              QString::fromUtf8(c.serial));
        }
        EXPECT_EQ(today.NoticeTexts(At(QTime(8, 0))).m_strInstrument, QString::fromUtf8(c.expected));
    }
}

TEST_F(CalibrationTest, NoticeContactBlockShowsTheStoredContact) {
    // Only the company and phone are stored, so the department, fax and mail must come from the
    // defaults.
    WriteRawFile("[INI_SECTION_CONTACT_INFO]\n"
                 "INI_KEY_CONTACT_COMPANY=Acme Lab, Inc.\n"
                 "INI_KEY_PHONE=+81 3 0000 0000\n");
    WriteContactDefaults(); // fills the empty ones only
    const QString dept = ReadProfileValue("INI_SECTION_CONTACT_INFO", "INI_KEY_CONTACT_DEPT", "");
    const QString fax = ReadProfileValue("INI_SECTION_CONTACT_INFO", "INI_KEY_FAX", "");
    const QString mail = ReadProfileValue("INI_SECTION_CONTACT_INFO", "INI_KEY_EMAIL", "");
    ASSERT_FALSE(dept.isEmpty() || fax.isEmpty() || mail.isEmpty());

    const CALIBRATION_NOTICE_TEXTS texts = StoredInDays(10).NoticeTexts(At(QTime(8, 0)));
    // The contact block lists the company, the department, then TEL, FAX and E-mail, each on its
    // own line.
    EXPECT_EQ(texts.m_strContact, QString::fromUtf8("[連絡先]\nAcme Lab, Inc.\n") + dept +
                                      "\nTEL:+81 3 0000 0000\nFAX:" + fax + "\nE-mail:" + mail);
}

// Ticking "do not show again" switches off each reminder whose period reaches
// the remaining days, in the record and in the file.
TEST_F(CalibrationTest, DoNotShowAgainSwitchesOffTheRemindersThatFired) {
    const struct {
        const char* name;
        int nDaysFromToday;
        bool bOn1After, bOn2After;
    } cases[] = {
        {"45 days left", 45, true, false},
        {"30 days left", 30, false, false},
        {"overdue", -3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCalibrationSetting calib = StoredInDays(c.nDaysFromToday);
        ASSERT_TRUE(calib.IsNoticeDue(At(QTime(10, 0))));
        calib.ApplyDoNotShowAgain();
        EXPECT_EQ(calib.m_bNotice1, c.bOn1After);
        EXPECT_EQ(calib.m_bNotice2, c.bOn2After);
        // A fresh load shows the change was written to the file as well.
        CCalibrationSetting reloaded;
        reloaded.Load();
        EXPECT_EQ(reloaded.m_bNotice1, c.bOn1After);
        EXPECT_EQ(reloaded.m_bNotice2, c.bOn2After);
    }
}

TEST_F(CalibrationTest, SavedDatesAndPeriodsChangeTheFileNotTheRecord) {
    CCalibrationSetting calib;
    calib.Load();
    calib.SaveLastDate(2024, 2, 29);
    calib.SaveNextDate(2025, 2, 28);
    calib.SaveDays1(7);
    // The record keeps its loaded values, 0 and 30, until Load is called again.
    EXPECT_EQ(calib.m_nNextYear, 0);
    EXPECT_EQ(calib.m_nDays1, 30);
    calib.Load();
    // Year × 10000 + month × 100 + day packs a date into one number, so the leap day 29 February
    // 2024 must come back as 20240229.
    EXPECT_EQ(calib.m_nLastYear * 10000 + calib.m_nLastMonth * 100 + calib.m_nLastDay, 20240229);
    EXPECT_EQ(calib.m_nNextYear * 10000 + calib.m_nNextMonth * 100 + calib.m_nNextDay, 20250228);
    EXPECT_EQ(calib.m_nDays1, 7);
}

} // namespace

// START past the due date with the gate on asks for a reason, and starts only
// with one; the gate off, a date not passed (the due day itself counts as not
// passed) or no date never asks.
TEST_F(CalibrationTest, TheGateAsksForAReasonOnlyPastTheDueDateAndOnlyWhenOn) {
    const struct {
        bool gate;
        // An invalid date is stored as 0, 0, 0, which the due-date test above treats as unset.
        QDate due;          // invalid: not set
        const char* reason; // typed, nullptr: cancelled
        bool admitted, asked;
    } cases[] = {
        {false, kToday.addDays(-1), nullptr, true, false},
        {true, kToday, nullptr, true, false},
        {true, QDate(), nullptr, true, false},
        {true, kToday.addDays(-1), nullptr, false, true},
        {true, kToday.addDays(-1), "   ", false, true},
        {true, kToday.addDays(-400), " 校正業者の引取り待ち ", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gate << " " << c.due.toString(Qt::ISODate).toStdString());
        // A throwaway setting stores the due date, and the gate reads it from the file.
        CCalibrationSetting().SaveNextDate(c.due.isValid() ? c.due.year() : 0,
                                           c.due.isValid() ? c.due.month() : 0,
                                           c.due.isValid() ? c.due.day() : 0);
        CCalibrationGate::SetEnabled(c.gate);
        CScriptedDialog dialog;
        // With no reason queued, the scripted dialog cancels the question.
        if (c.reason) dialog.QueueReason(QString::fromUtf8(c.reason));
        CCalibrationGate gate;
        EXPECT_EQ(gate.Admit(dialog, kToday), c.admitted);
        // A refusal is told.
        EXPECT_EQ(dialog.m_log.size(), c.asked ? (c.admitted ? 1u : 2u) : 0u);
        EXPECT_EQ(gate.LastCheck().m_bGate, c.gate);
        // Only a due date strictly before today counts as passed.
        EXPECT_EQ(gate.LastCheck().m_bPassed, c.due.isValid() && c.due < kToday);
        // A blank reason is refused, and an accepted reason is kept without its surrounding
        // spaces.
        const QString expected = c.admitted && c.asked ? QStringLiteral("校正業者の引取り待ち") : QString();
        EXPECT_EQ(gate.LastCheck().m_strReason, expected);
        EXPECT_EQ(gate.TakeReason(), expected);
        EXPECT_TRUE(gate.TakeReason().isEmpty()); // the journal takes it once
    }
}

} // namespace torvex
