// Peak memory of `torvex report` against the number of sequence entries: a
// sequence of 100, 1,000 and 10,000 entries of one 10-step test each. The
// workbook is written sheet by sheet, so the peak should not grow with the
// entries: the figures are each size's peak and its ratio to the 100 entries'
// peak of the same run.
//
//   bench_report_entries [SIZES...]   (default: 100 1000 10000)
#include "Child.h"

#include "files/CollectingDialog.h"
#include "files/TorvexDoc.h"
#include "model/StepExpansion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace torvex;

namespace {

// A sequence file of nEntries tests of 10 steps (2 polarities × 5 voltages).
bool WriteSequence(const QString& strPath, int nEntries) {
    CSettingData cond;
    cond.m_ulMachineType = MODEL_K2;
    cond.m_ulPola = 3;
    cond.m_valVolt = {VALUE_VARIABLE, 500, 0, 0, 0, {1, 1, 1, 1, 1}, {500, 1000, 2000, 3000, 4000}};
    ExpandSteps(cond);
    CCollectingDialog dialog;
    CTorvexDoc doc;
    doc.SetDialog(&dialog);
    doc.SetRecentFilesKept(false);
    for (int i = 0; i < nEntries; ++i) {
        doc.m_sequence.m_listEntry.push_back(std::make_unique<CSettingData>(cond));
        doc.m_sequence.m_listEntry.back()->m_strTestName = QString("entry %1").arg(i + 1);
    }
    if (doc.WriteSequenceFile(strPath)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(strPath),
                 qPrintable(dialog.m_listMessages.join(' ')));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {100, 1000, 10000};
    QTemporaryDir dir;
    const std::string torvex = TORVEX_BINARY_DIR "/torvex";
    const std::string out = dir.filePath("report.xlsx").toStdString();
    std::printf("torvex report of a sequence of N entries of 10 steps each\n");
    std::printf("  %8s  %9s  %9s  %10s  %s\n", "entries", "seconds", "peak MB", "workbook",
                "peak / first size's");
    double dFirstPeak = 0;
    for (const int n : sizes) {
        const QString path = dir.filePath(QString("seq%1.tvxs").arg(n));
        if (!WriteSequence(path, n)) return 1;
        const CHILD_RESULT r =
            RunChild({torvex, "report", path.toStdString(), "--out", out}, "/dev/null", true);
        if (r.m_nExit != 0) {
            std::fprintf(stderr, "torvex report of %d entries failed (exit %d)\n", n, r.m_nExit);
            return 1;
        }
        if (dFirstPeak == 0) dFirstPeak = double(r.m_lPeakKiB);
        std::printf("  %8d  %9.2f  %9.1f  %7.1f MB  %.2f\n", n, r.m_dSeconds, double(r.m_lPeakKiB) / 1024,
                    double(QFileInfo(QString::fromStdString(out)).size()) / 1e6,
                    double(r.m_lPeakKiB) / dFirstPeak);
    }
    return 0;
}
