/*
 * Tests the EUT monitor's judging of steps, its refusal of settings that cannot work, and its exec
 * and TCP line sources. The table test lays each case out as timed events on a virtual clock. "["
 * begins a step, "]" judges and ends it, "!" notes the instrument's FAIL input, and any other text
 * is fed as an EUT line. The criterion and summary that JudgeStep writes for each step are then
 * compared in order. The other tests call Configure, then BeginStep, Feed and JudgeStep, then
 * EndStep, and run real sources through the event loop.
 */
#include "eut/EutMonitor.h"
#include "eut/EutSource.h"
#include "model/ExecData.h"
#include "simulation/VirtualClock.h"
#include "support/Wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace torvex {

namespace {

// What happens at a time of a case: a line of the EUT, or a step boundary.
struct AT {
    int ms;
    const char* pszLine; // "[" a step starts, "]" it ends (judged), "!" the EUT FAIL input
};

struct RULES {
    const char* pszFail;
    const char* pszAlive;
    int nAliveWithinMs;
    const char* pszRecover;
};

struct CASE {
    const char* pszName;
    RULES rules;
    std::vector<AT> events;
    // Each judged step: its criterion and summary.
    std::vector<std::pair<int32_t, QString>> expected;
};

// kAll watches fails, silences longer than 300 ms after the last "OK" line, and recoveries.
// kNoRecover lets an alive line end a fail. kFailOnly has nothing that can end a fail, so each
// fail counts as a moment. With kAll, Alive(0, 1100) ends at 1000, the limit runs out at 1300, and
// silence to 2000 is a C of 0.7 s. A gap from 400 to 650 stays within the limit.
const RULES kAll{"FAIL", "^OK$", 300, "RECOVERED"};
const RULES kNoRecover{"FAIL", "^OK$", 300, ""};
const RULES kFailOnly{"FAIL", "", 0, ""};

// Alive lines every 100 ms over [from, to).
std::vector<AT> Alive(int from, int to) {
    // Alive(0, 300) gives lines at 0, 100 and 200, so its last alive line is at 200 and the 300 ms
    // limit runs out at 500.
    std::vector<AT> v;
    for (int t = from; t < to; t += 100)
        v.push_back({t, "OK"});
    return v;
}

std::vector<AT> Join(std::initializer_list<std::vector<AT>> parts) {
    std::vector<AT> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    // stable_sort orders by time but keeps the listed order for equal times. So a "[" at 0 that is
    // listed first begins the step before the "OK" at 0, and a "]" at 2000 ends one step before a
    // "[" at 2000 begins the next.
    std::stable_sort(all.begin(), all.end(), [](const AT& a, const AT& b) { return a.ms < b.ms; });
    return all;
}

class EutMonitorCases : public ::testing::TestWithParam<CASE> {};

TEST_P(EutMonitorCases, ProposesTheCriterionOfEachStep) {
    const CASE& c = GetParam();
    CVirtualClock clock;
    CEutMonitor monitor(clock);
    EUT_SETTING s;
    s.m_strSource = QStringLiteral("exec:true");
    s.m_strFail = QString::fromLatin1(c.rules.pszFail);
    s.m_strAlive = QString::fromLatin1(c.rules.pszAlive);
    s.m_nAliveWithinMs = c.rules.nAliveWithinMs;
    s.m_strRecover = QString::fromLatin1(c.rules.pszRecover);
    ASSERT_TRUE(monitor.Configure(s, false));

    std::vector<std::pair<int32_t, QString>> judged;
    // nStep counts from 0: each "[" advances it and the following "]" ends the same step. step is
    // reset at each "[" so a judgment never sees the previous step's summary.
    int nStep = -1;
    CExecData step;
    for (const AT& e : c.events) {
        // Table times in ms are scaled by 1000 for the clock. e is copied into the callback
        // because the loop's reference is gone by the time the clock runs it.
        clock.At(int64_t(e.ms) * 1000, [&, e] {
            const QString line = QString::fromLatin1(e.pszLine);
            if (line == "[") {
                step = CExecData();
                monitor.BeginStep(1, -1, ++nStep);
            } else if (line == "]") {
                // The engine's result is given as a pass, so what JudgeStep writes reflects only
                // what the EUT did.
                monitor.JudgeStep(&step, JUDGE_PASS);
                monitor.EndStep(-1, nStep);
                judged.emplace_back(step.m_nEutCriterion, step.m_strComment);
            } else if (line == "!") {
                monitor.NoteEutFailInput();
            } else {
                monitor.Feed(line);
            }
        });
    }
    // The predicate never stops the run, so the clock plays every event up to the time of the last
    // one. back() is the latest only because the events are in time order.
    clock.RunUntil([] { return false; }, int64_t(c.events.back().ms) * 1000);
    EXPECT_EQ(judged, c.expected);
}

// Summaries give the criterion, the anomaly count and their length in seconds. A fail at 300
// recovered at 800 is B with 0.5 s. A fail still open at "]" counts to the step's end and is C, so
// 300 to 2000 gives 1.7 s. In the boundary case the fail at 1900 is C with 0.1 s in the first
// step. It is B with 0.5 s in the next, which begins at 2000 and sees RECOVERED at 2500.
const QString kA0 = QStringLiteral("EUT: A、異常0件、0.0秒");

INSTANTIATE_TEST_SUITE_P(
    Table, EutMonitorCases,
    ::testing::Values(
        CASE{"normal throughout", kAll, Join({{{0, "["}}, Alive(0, 2000), {{2000, "]"}}}), {{EUT_A, kA0}}},
        CASE{"a fail that recovers is B",
             kAll,
             Join({{{0, "["}, {300, "FAIL: reset"}, {800, "RECOVERED"}, {2000, "]"}},
                   Alive(0, 300),
                   Alive(800, 2000)}),
             {{EUT_B, "EUT: B、異常1件、0.5秒"}}},
        CASE{"a fail still going at the end is C",
             kAll,
             Join({{{0, "["}, {300, "FAIL"}, {2000, "]"}}, Alive(0, 2000)}),
             {{EUT_C, "EUT: C、異常1件、1.7秒"}}},
        CASE{"silence longer than the gap, then alive again, is B",
             kAll,
             Join({{{0, "["}, {2000, "]"}}, Alive(0, 600), Alive(1500, 2000)}),
             // The last line at 500, the gap out at 800, alive again at 1500.
             {{EUT_B, "EUT: B、異常1件、0.7秒"}}},
        CASE{"silence to the end is C",
             kAll,
             Join({{{0, "["}, {2000, "]"}}, Alive(0, 1100)}),
             {{EUT_C, "EUT: C、異常1件、0.7秒"}}},
        CASE{"a gap within the limit is no anomaly",
             kAll,
             Join({{{0, "["}, {2000, "]"}}, Alive(0, 500), Alive(650, 2000)}),
             {{EUT_A, kA0}}},
        CASE{"without a recover pattern an alive line ends a fail",
             kNoRecover,
             Join({{{0, "["}, {300, "FAIL"}, {2000, "]"}}, Alive(0, 300), Alive(400, 2000)}),
             {{EUT_B, "EUT: B、異常1件、0.1秒"}}},
        CASE{"with a recover pattern alive lines do not end a fail",
             kAll,
             Join({{{0, "["}, {300, "FAIL"}, {2000, "]"}}, Alive(0, 2000)}),
             {{EUT_C, "EUT: C、異常1件、1.7秒"}}},
        CASE{"a fail with nothing to tell its end is one of a moment",
             kFailOnly,
             {{0, "["}, {300, "FAIL"}, {900, "FAIL again"}, {2000, "]"}},
             {{EUT_B, "EUT: B、異常2件、0.0秒"}}},
        CASE{"a silence a fail joins needs the recovery",
             kAll,
             Join({{{0, "["}, {900, "FAIL"}, {1700, "RECOVERED"}, {2000, "]"}},
                   Alive(0, 500),
                   Alive(1500, 2000)}),
             // Silent from 700 on, a fail at 900, alive at 1500, recovered at 1700.
             {{EUT_B, "EUT: B、異常1件、1.0秒"}}},
        CASE{"an anomaly across the boundary counts in both steps",
             kAll,
             Join({{{0, "["}, {1900, "FAIL"}, {2000, "]"}, {2000, "["}, {2500, "RECOVERED"}, {4000, "]"}},
                   Alive(0, 1900),
                   Alive(2500, 4000)}),
             {{EUT_C, "EUT: C、異常1件、0.1秒"}, {EUT_B, "EUT: B、異常1件、0.5秒"}}},
        CASE{"an anomaly between steps touches neither",
             kAll,
             Join({{{0, "["}, {1000, "]"}, {1200, "FAIL"}, {1500, "RECOVERED"}, {2000, "["}, {3000, "]"}},
                   Alive(0, 1200),
                   Alive(1500, 3000)}),
             {{EUT_A, kA0}, {EUT_A, kA0}}},
        CASE{"the instrument's EUT FAIL input is an anomaly",
             kAll,
             Join({{{0, "["}, {500, "!"}, {1000, "RECOVERED"}, {2000, "]"}}, Alive(0, 2000)}),
             {{EUT_B, "EUT: B、異常1件、0.5秒"}}},
        // It must not leave every later step a C when nothing can end it.
        CASE{"the EUT FAIL input with nothing to tell its end is one of a moment",
             kFailOnly,
             {{0, "["}, {500, "!"}, {1000, "]"}, {1000, "["}, {2000, "]"}},
             {{EUT_B, "EUT: B、異常1件、0.0秒"}, {EUT_A, kA0}}}),
    [](const ::testing::TestParamInfo<CASE>& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the case's name becomes '_'.
        std::string name;
        for (const char* p = info.param.pszName; *p; ++p)
            name += std::isalnum(uchar(*p)) ? *p : '_';
        return name;
    });

TEST(EutMonitor, JudgmentFollowsTheAcceptedCriteriaAndKeepsTheOperatorsComment) {
    struct {
        int32_t nAccept;
        int32_t nEngine;
        const char* pszRecover; // "" leaves the fail open: C; else B
        int32_t nJudge;
    } const cases[] = {
        {EUT_B, JUDGE_PASS, "RECOVERED", JUDGE_PASS}, {EUT_A, JUDGE_PASS, "RECOVERED", JUDGE_FAIL},
        {EUT_B, JUDGE_PASS, "", JUDGE_FAIL},          {EUT_C, JUDGE_PASS, "", JUDGE_PASS},
        {EUT_C, JUDGE_FAIL, "RECOVERED", JUDGE_FAIL}, {EUT_B, JUDGE_NONE, "", JUDGE_NONE},
    };
    // With the engine passing, B passes when B is accepted and fails when only A is, and C fails
    // under B and passes under C. An engine fail stays a fail, and JUDGE_NONE stays none.
    for (const auto& c : cases) {
        CVirtualClock clock;
        CEutMonitor monitor(clock);
        EUT_SETTING s;
        s.m_strSource = QStringLiteral("exec:true");
        s.m_strFail = QStringLiteral("FAIL");
        s.m_strRecover = QStringLiteral("RECOVERED");
        s.m_nAccept = c.nAccept;
        ASSERT_TRUE(monitor.Configure(s, false));
        CExecData step;
        step.m_strComment = QStringLiteral("EUT: A、異常0件、0.0秒"); // an earlier run's summary
        monitor.BeginStep(1, -1, 0);
        monitor.Feed(QStringLiteral("FAIL"));
        // Time passes after the fail, so the anomaly has a length before a recover line ends it or
        // the judgment finds it open.
        clock.PassTo(1000000);
        if (*c.pszRecover) monitor.Feed(QString::fromLatin1(c.pszRecover));
        EXPECT_EQ(monitor.JudgeStep(&step, c.nEngine), c.nJudge) << c.nAccept << " " << c.nEngine;
        if (c.nEngine == JUDGE_NONE) {
            EXPECT_EQ(step.m_nEutCriterion, EUT_NONE);
            // An unjudged step gets EUT_NONE and no step result, so StepResult gives a null
            // pointer.
            EXPECT_FALSE(monitor.StepResult(1, -1, 0));
        } else {
            // The earlier run's "EUT: A" summary is replaced by the new one.
            EXPECT_TRUE(step.m_strComment.startsWith(*c.pszRecover ? "EUT: B" : "EUT: C"));
        }
        monitor.EndStep(-1, 0);
    }

    // The operator's own words stay.
    CVirtualClock clock;
    // A comment that is not a monitor summary is left as it was, even when the step is judged A.
    CEutMonitor monitor(clock);
    EUT_SETTING s;
    s.m_strSource = QStringLiteral("exec:true");
    s.m_strFail = QStringLiteral("FAIL");
    ASSERT_TRUE(monitor.Configure(s, false));
    CExecData step;
    step.m_strComment = QStringLiteral("電源ケーブル交換後");
    monitor.BeginStep(1, -1, 0);
    EXPECT_EQ(monitor.JudgeStep(&step, JUDGE_PASS), JUDGE_PASS);
    EXPECT_EQ(step.m_strComment, QStringLiteral("電源ケーブル交換後"));
    EXPECT_EQ(step.m_nEutCriterion, EUT_A);
}

TEST(EutMonitor, RefusesSettingsThatCannotWork) {
    CEutMonitor monitor;
    const struct {
        const char* pszSource;
        const char* pszFail;
    } bad[] = {{"com1", "FAIL"},  {"tcp:host", "FAIL"},           {"tcp:host:99999", "FAIL"},
               {"exec:", "FAIL"}, {"serial:/dev/x:fast", "FAIL"}, {"exec:true", "FAIL("}};
    // The sources have no scheme, a TCP address without a port or with one above 65535, exec
    // without a command, or a serial setting ending in a word. The last fail pattern has an
    // unclosed parenthesis. Each is refused, leaves the monitor inactive and sets an error text.
    for (const auto& b : bad) {
        EUT_SETTING s;
        s.m_strSource = QString::fromLatin1(b.pszSource);
        s.m_strFail = QString::fromLatin1(b.pszFail);
        EXPECT_FALSE(monitor.Configure(s)) << b.pszSource;
        EXPECT_FALSE(monitor.IsActive());
        EXPECT_FALSE(monitor.ConfigError().isEmpty());
    }
    // An empty setting is accepted but leaves the monitor inactive.
    EXPECT_TRUE(monitor.Configure(EUT_SETTING()));
    EXPECT_FALSE(monitor.IsActive());
}

// The sources deliver whole lines, however the bytes arrive, and come back
// after the other side went away.
TEST(EutSource, ExecAndTcpGiveWholeLines) {
    QString error;
    // The command splits "two" across a 0.1 s pause, ends a line with CR LF, and leaves "three"
    // without a newline. The expected lines show the parts joined, the CR dropped, and the
    // unterminated text given as a line.
    auto exec =
        CEutSource::Make(QStringLiteral("exec:printf 'one\\r\\ntw'; sleep 0.1; printf 'o\\nthree'"), error);
    ASSERT_TRUE(exec) << error.toStdString();
    QStringList lines;
    bool bUpSeen = false;
    QObject::connect(exec.get(), &CEutSource::lineReceived, [&](const QString& l) { lines << l; });
    QObject::connect(exec.get(), &CEutSource::stateChanged,
                     [&](bool bUp, const QString&) { bUpSeen |= bUp; });
    exec->Open();
    // A command that ends is started again: its lines come twice.
    EXPECT_TRUE(WaitFor([&] { return lines.size() >= 4; }, 10000));
    EXPECT_TRUE(bUpSeen);
    // After "three" comes the restarted command's first line.
    EXPECT_EQ(lines.mid(0, 4), QStringList({"one", "two", "three", "one"}));
    exec.reset();

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    auto tcp = CEutSource::Make(QStringLiteral("tcp:127.0.0.1:%1").arg(server.serverPort()), error);
    ASSERT_TRUE(tcp);
    QStringList got;
    QObject::connect(tcp.get(), &CEutSource::lineReceived, [&](const QString& l) { got << l; });
    tcp->Open();
    // waitForNewConnection blocks up to 50 ms per poll, and hasPendingConnections catches a
    // connection that already arrived.
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections() || server.waitForNewConnection(50); }));
    QTcpSocket* peer = server.nextPendingConnection();
    // "FA" and "IL 42\n" arrive apart, so the source must join them into one line.
    peer->write("OK\nFA");
    peer->flush();
    Idle(50);
    peer->write("IL 42\n");
    EXPECT_TRUE(WaitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got, QStringList({"OK", "FAIL 42"}));
    // Closing the peer takes the source down; it then connects again by itself.
    peer->close();
    EXPECT_TRUE(WaitFor([&] { return !tcp->IsUp(); }));
    // Reconnected after the retry delay (the source's timer needs the event loop).
    EXPECT_TRUE(
        WaitFor([&] { return server.hasPendingConnections() || server.waitForNewConnection(50); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return tcp->IsUp(); }));
}

} // namespace

} // namespace torvex
