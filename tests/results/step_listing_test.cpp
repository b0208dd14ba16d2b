#include "results/StepListing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace torvex {

// Output goes on in chunks, but a record longer than a chunk (a long test
// name, one that needs quoting) arrives whole and exact in every form.
TEST(StepListing, RecordsLongerThanAChunkArriveWhole) {
    const QString strName = QString(100000, QChar(u'é')) + "\",\t\\";
    for (const int nFormat : {STEP_FORMAT_JSON, STEP_FORMAT_CSV, STEP_FORMAT_TSV}) {
        SCOPED_TRACE(nFormat);
        std::string out;
        int nWrites = 0;
        CStepListing listing(nFormat, true, [&](const char* p, size_t n) {
            out.append(p, n);
            ++nWrites;
            return true;
        });
        listing.WriteHeader();
        for (int i = 1; i <= 3; ++i)
            listing.WriteStep(1, i == 2 ? strName : QStringLiteral("short"), i, CExecData());
        ASSERT_TRUE(listing.Finish());
        EXPECT_GE(nWrites, 2); // chunks, not one piece at the end

        QStringList lines = QString::fromUtf8(out.data(), qsizetype(out.size())).split('\n');
        ASSERT_EQ(lines.size(), nFormat == STEP_FORMAT_JSON ? 4 : 5);
        if (nFormat != STEP_FORMAT_JSON) lines.removeFirst();
        const QString& record = lines[1];
        if (nFormat == STEP_FORMAT_JSON) {
            EXPECT_EQ(QJsonDocument::fromJson(record.toUtf8()).object().value("test_name").toString(),
                      strName);
            EXPECT_EQ(QJsonDocument::fromJson(lines[2].toUtf8()).object().value("step").toInt(), 3);
        } else if (nFormat == STEP_FORMAT_CSV) {
            QString quoted = strName;
            EXPECT_TRUE(record.startsWith("1,\"" + quoted.replace("\"", "\"\"") + "\",2,"));
            EXPECT_TRUE(lines[2].startsWith("1,short,3,"));
        } else {
            EXPECT_TRUE(record.startsWith("1\t" + QString(100000, QChar(u'é')) + "\",\\t\\\\\t2\t"));
            EXPECT_TRUE(lines[2].startsWith("1\tshort\t3\t"));
        }
    }
}

// A write that fails is told by Finish(), and nothing more is written after it.
TEST(StepListing, AFailedWriteIsToldAtTheEnd) {
    int nWrites = 0;
    CStepListing listing(STEP_FORMAT_JSON, false, [&](const char*, size_t) {
        ++nWrites;
        return false;
    });
    listing.SetUnbuffered(true);
    for (int i = 1; i <= 3; ++i)
        listing.WriteStep(1, QStringLiteral("t"), i, CExecData());
    EXPECT_FALSE(listing.Finish());
    EXPECT_EQ(nWrites, 1);
}

} // namespace torvex
