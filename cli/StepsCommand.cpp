/*
 * Implements the steps command, which reads one data or sequence file against a chosen model and
 * streams each step as a line through a CStepListing bound to WriteOut. Options and the path are
 * validated first, and InputFileFound rejects paths that cannot be a readable, non-empty file
 * before any document exists. PrepareDocument links a CTorvexDoc to a CCollectingDialog so load
 * messages are kept, and TellNotLoaded prints them if loading fails. A sequence file prints each
 * entry's stored steps, and a data file prints its expanded steps only if their total stays within
 * kMaxSteps.
 */
#include "cli/Commands.h"
#include "files/DataFile.h"
#include "files/TorvexDoc.h"
#include "model/StepExpansion.h"

#include "results/StepListing.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace torvex {

// Exit code for a condition above the step limit.
constexpr int EXIT_TOO_MANY_STEPS = 3;

namespace {

// ParseCommand prints this on --help through QString::fromUtf8, not through the translator, so it
// stays English whatever --lang says.
const char* kUsage = "Usage: torvex steps FILE [--model K2|K1] [--format tsv|csv|json]\n"
                     "\n"
                     "Prints the steps of a data file (.tvx: the steps its condition expands\n"
                     "into) or of every entry of a sequence file (.tvxs: the steps stored with\n"
                     "each entry), one step a line, as the output goes: memory stays flat\n"
                     "whatever the file's size. Without --format: the step list's texts under\n"
                     "its captions, tab-separated, in the language of --lang (the SETTINGS tab's\n"
                     "choice, else the system's: English under a C or English locale).\n"
                     "\n"
                     "  --model K2|K1   the instrument model files are checked against (K2)\n"
                     "  --format FORM   tsv, csv: a header line of English field names, then\n"
                     "                  one line per step; json: one JSON object per line and\n"
                     "                  step (JSON Lines). Fields: entry, test_name, step,\n"
                     "                  polarity, voltage_v, frequency_hz, pulse_count,\n"
                     "                  burst_duration_us, burst_period_ms, test_time_s, output,\n"
                     "                  output_detail, lines, line_sync, phase_angle_deg,\n"
                     "                  alternating_polarity, continuous, modulated,\n"
                     "                  external_trigger. Numbers are numbers in those units,\n"
                     "                  texts as the step list shows them, flags true or false,\n"
                     "                  and a value a step does not have is null (empty in\n"
                     "                  tsv and csv). A data file is entry 1.\n"
                     "\n"
                     "The steps go to standard output, messages to standard error.\n"
                     "Exit codes: 0 done, 1 the file cannot be loaded (missing, a folder or a\n"
                     "device, not readable, made for the other model) or the output cannot be\n"
                     "written, 2 wrong usage, 3 the condition describes more than 1000 steps.\n";

} // namespace

int RunSteps(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({kModelOption, kFormatOption});
    if (const int nExit = ParseCommand("steps", parser, args, kUsage); nExit != kGoOn) return nExit;
    int nFormat = STEP_FORMAT_TABLE;
    if (!ReadStepFormat("steps", parser, nFormat)) return EXIT_USAGE;
    QString path;
    uint32_t ulModel = 0;
    if (!ReadFilesAndModel("steps", parser, 1, {&path}, ulModel)) return EXIT_USAGE;
    // This runs before the document is made, so a missing, empty or unreadable path gets its own
    // message instead of the document's load messages.
    if (!InputFileFound("steps", path)) return EXIT_FAILED;

    CCollectingDialog dialog;
    CTorvexDoc doc;
    PrepareDocument(doc, dialog, ulModel);
    const bool bSequence = IsSequenceFile(path);
    CStepListing listing(nFormat, bSequence, WriteOut);
    if (bSequence) {
        // The file is checked whole before the first line goes out.
        bool bHeader = false;
        // The entry index is shifted by one so entries are numbered from 1, like a data file's
        // single condition, and step numbers restart at 1 for each entry.
        const bool bRead = doc.ForEachSequenceEntry(path, [&](int32_t nEntry, int32_t, CSettingData& cond) {
            // The header is written only once an entry arrives, so a file that fails to load
            // leaves standard output without one.
            if (!bHeader) listing.WriteHeader();
            bHeader = true;
            int nStep = 0;
            for (const CExecData& step : cond.m_listExec)
                listing.WriteStep(nEntry + 1, cond.m_strTestName, ++nStep, step);
        });
        if (!bRead) {
            TellNotLoaded("steps", dialog, ulModel);
            return EXIT_FAILED;
        }
        // A sequence with no entries still prints the header alone.
        if (!bHeader) listing.WriteHeader();
    } else {
        if (!doc.ReadDocument(path)) {
            TellNotLoaded("steps", dialog, ulModel);
            return EXIT_FAILED;
        }
        // Only data files are bounded, because their condition is expanded into steps. The total
        // is checked before any line goes out, so an oversized condition writes nothing to
        // standard output and exits 3.
        const int64_t total = doc.ManualStepTotal();
        if (total > kMaxSteps) {
            // The text is a translation key, where %1 receives the current total and %2 the limit.
            Err(QCoreApplication::translate("Cli", "現在のステップ数は%1ステップです。\nステップ数が%"
                                                   "2以下となるように設定を変更してください。\n")
                    .arg(total)
                    .arg(kMaxSteps));
            return EXIT_TOO_MANY_STEPS;
        }
        listing.WriteHeader();
        int nStep = 0;
        for (const CExecData& step : doc.m_settingManual.m_listExec)
            listing.WriteStep(1, doc.m_settingManual.m_strTestName, ++nStep, step);
    }
    listing.Finish(); // output that could not be written is told by main
    return EXIT_OK;
}

// Shared with `torvex resave`.
bool IsSequenceFile(const QString& strPath) {
    // Only the part after the last dot counts, and case is ignored. "a.b.TVXS" is a sequence file,
    // and every other name, including one with no suffix, is read as a data file.
    return QFileInfo(strPath).suffix().compare(QLatin1String("tvxs"), Qt::CaseInsensitive) == 0;
}

void PrepareDocument(CTorvexDoc& doc, CCollectingDialog& dialog, uint32_t ulModel) {
    doc.SetDialog(&dialog);
    doc.SetRecentFilesKept(false);
    doc.SetMachine(ulModel, 0);
    doc.SetTab(TAB_MANUAL);
    doc.NewDocument();
}

const QCommandLineOption kModelOption(QStringLiteral("model"), QString(), QStringLiteral("K2|K1"));
const QCommandLineOption kFormatOption(QStringLiteral("format"), QString(), QStringLiteral("FORM"));

bool ReadStepFormat(const QString& command, const QCommandLineParser& parser, int& nFormat) {
    if (!parser.isSet(kFormatOption) || StepFormatFromName(parser.value(kFormatOption), nFormat)) return true;
    UsageError(command, QString("unknown format '%1' (tsv, csv or json)").arg(parser.value(kFormatOption)));
    return false;
}

// ulModel is reset to K2 first, so it holds K2 even when false is returned. The positional count
// must equal nFiles exactly, and files must hold no more than nFiles pointers, since they are
// filled by index in order.
bool ReadFilesAndModel(const QString& command, const QCommandLineParser& parser, int nFiles,
                       std::initializer_list<QString*> files, uint32_t& ulModel) {
    ulModel = MODEL_K2;
    if (parser.isSet(kModelOption) && !ModelFromName(parser.value(kModelOption), ulModel)) {
        UsageError(command, QString("unknown model '%1' (K2 or K1)").arg(parser.value(kModelOption)));
        return false;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != nFiles) {
        UsageError(command, nFiles == 1 ? "expects one FILE" : "expects IN and OUT");
        return false;
    }
    int i = 0;
    for (QString* p : files)
        *p = positional[i++];
    return true;
}

// The order matters because a folder also exists and is not a file, so it is named before the
// generic non-regular case (a device or pipe). Opening is tried only on an existing regular file,
// and the size test only on a readable one, so /dev/null gives "is not a regular file".
bool InputFileFound(const QString& command, const QString& strPath) {
    const QFileInfo info(strPath);
    QString why;
    if (info.isDir())
        why = QString("%1 is a folder, not a file").arg(strPath);
    else if (info.exists() && !info.isFile())
        why = QString("%1 is not a regular file").arg(strPath);
    else if (!info.exists())
        why = QString("no such file: %1").arg(strPath);
    else if (QFile file(strPath); !file.open(QIODevice::ReadOnly))
        why = QString("cannot read %1: %2").arg(strPath, file.errorString());
    else if (info.size() == 0) // an empty file holds no condition: reading it would make up a default test
        why = QString("%1 is empty: it holds no test condition").arg(strPath);
    else
        return true;
    Err(QString("torvex %1: %2\n").arg(command, why));
    return false;
}

// The hint names the model not in use: a K2 run suggests --model K1, and a K1 run suggests K2.
void TellNotLoaded(const QString& command, const CCollectingDialog& dialog, uint32_t ulModel) {
    Err(dialog.m_listMessages.join('\n') + '\n');
    if (dialog.m_listMessages.contains(ReadResultMessage(READ_OTHER_MODEL)))
        Err(QString("torvex %1: the file was made for the other model; try --model %2\n")
                .arg(command, ulModel == MODEL_K1 ? "K2" : "K1"));
}

} // namespace torvex
