/*
 * Checks how CTestLog::ReserveFileName names a log from a folder and a start time: the name is the
 * date and time, the flag picks the extension, a name already taken in that folder gets a numeric
 * suffix, and a folder that does not exist gives an empty string.
 */
#include "run/TestLog.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace torvex {

TEST(TestLog, NamedAfterTheStartAndNeverReplacingALog) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QDateTime when(QDate(2024, 4, 3), QTime(14, 5, 9));
    EXPECT_EQ(CTestLog::ReserveFileName(folder, when, false), folder + "20240403_140509.tvx");
    EXPECT_EQ(CTestLog::ReserveFileName(folder, when, true), folder + "20240403_140509.tvxs");
    // The first call created the .tvx file, so the same second now needs the _2 suffix, while the
    // .tvxs name did not clash with it.
    EXPECT_EQ(CTestLog::ReserveFileName(folder, when, false), folder + "20240403_140509_2.tvx");
    EXPECT_TRUE(CTestLog::ReserveFileName(folder + "missing/", when, false).isEmpty());
}

// Runs that start in the same second, in programs of their own, never take
// one name: each name is taken by creating its file.
TEST(TestLog, StartsInTheSameSecondTakeNamesOfTheirOwn) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QDateTime when(QDate(2024, 4, 3), QTime(14, 5, 9));
    std::vector<QString> names(40);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&, i] { names[i] = CTestLog::ReserveFileName(folder, when, false); });
    for (std::thread& t : threads)
        t.join();
    const QSet<QString> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), qsizetype(names.size()));
    EXPECT_FALSE(distinct.contains(QString()));
}

} // namespace torvex
