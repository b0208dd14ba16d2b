/*
 * Turns the simulator's command-line words into a SimOptions, and offers the same options to a
 * QCommandLineParser for the programs that start a simulator. Value options are found by name in
 * four tables. Plain numbers and texts are written through pointers to members. The error options
 * set code, time and mode together. Options with a form of their own are read by a function each.
 * ParseSimOptions walks a flat name/value list and applies the options in order, so a later one
 * overwrites an earlier one, and it stops at the first bad name or value. SimulatorArgs and
 * ReadSimOptions take that list back out of a parser that was given SimCommandLineOptions.
 */
#include "sim/SimOptions.h"

#include "cmdline/CommandLine.h"

#include <QMap>
#include <utility>

namespace torvex {

namespace {

// Accepts only what QString::toInt reads as a whole number of 0 or more, and leaves nValue
// untouched on failure so a default stays in place. Example: "250" gives 250, while "-1" and "2.5"
// give false.
bool ParseInt(const QString& strText, int& nValue) {
    bool bOk = false;
    const int n = strText.toInt(&bOk);
    if (!bOk || n < 0) return false;
    nValue = n;
    return true;
}

// "CODE@MS" of the error options.
bool ParseError(const QString& strText, int& nCode, int& nAtMs) {
    // Needs exactly one '@', a positive code and a time of 0 or more: "5@2000" gives code 5 at
    // 2000 ms, while "0@100", "5" and "5@1@2" are refused.
    const QStringList parts = strText.split(u'@');
    return parts.size() == 2 && ParseInt(parts[0], nCode) && nCode > 0 && ParseInt(parts[1], nAtMs);
}

// Options whose value is a number of 0 or more.
const std::pair<const char*, int SimOptions::*> kNumberOptions[] = {
    {"--discharge-ms", &SimOptions::nDischargeMs},
    {"--start-delay-ms", &SimOptions::nStartDelayMs},
    {"--baud", &SimOptions::nBaud},
    {"--drop-acks", &SimOptions::nDropAcks},
    {"--late-ack-ms", &SimOptions::nLateAckMs},
    {"--bad-bcc", &SimOptions::nBadBccReplies},
    {"--stray-bytes", &SimOptions::nStrayBytes},
    {"--slow-bytes-ms", &SimOptions::nSlowByteMs},
    {"--hangup-after", &SimOptions::nHangupAfter},
    {"--hangup-at-ms", &SimOptions::nHangupAtMs},
    {"--eut-fail-ms", &SimOptions::nEutFailAtMs},
    {"--eut-fail-above", &SimOptions::nEutFailAboveVolts}};
// Options whose value is a text taken as it is.
const std::pair<const char*, QString SimOptions::*> kTextOptions[] = {
    {"--identity", &SimOptions::strIdentity}, {"--log", &SimOptions::strLogFile}};
// The error options ("CODE@MS") and when their error comes.
const std::pair<const char*, SimOptions::ErrorMode> kErrorOptions[] = {
    {"--error", SimOptions::ERROR_IDLE},
    {"--error-running", SimOptions::ERROR_RUNNING},
    {"--error-ending", SimOptions::ERROR_RUNNING_ENDED}};

// Takes either model name in any letter case, so "k1" selects MODEL_K1; the option name is not
// needed here.
bool ReadModel(const QString&, const QString& strValue, SimOptions& opt, QString& strError) {
    if (strValue.compare("K2", Qt::CaseInsensitive) == 0)
        opt.eModel = SimOptions::MODEL_K2;
    else if (strValue.compare("K1", Qt::CaseInsensitive) == 0)
        opt.eModel = SimOptions::MODEL_K1;
    else {
        strError = QStringLiteral("--model: '%1' is neither K2 nor K1").arg(strValue);
        return false;
    }
    return true;
}

bool ReadReply(const QString&, const QString& strValue, SimOptions& opt, QString& strError) {
    // The query must be two characters starting with an upper-case Q, so the '=' must be the third
    // character: "QB=ABC" maps "QB" to "ABC". Everything after that '=' is kept whole, so the text
    // may be empty or hold more '='. A second --reply for the same query replaces the first, as
    // QMap::insert does.
    const qsizetype nEq = strValue.indexOf(u'=');
    if (nEq != 2 || !strValue.startsWith(u'Q')) {
        strError = QStringLiteral("--reply: '%1' is not QUERY=TEXT").arg(strValue);
        return false;
    }
    opt.mapReplies.insert(strValue.left(2), strValue.mid(3));
    return true;
}

bool ReadTimeScale(const QString&, const QString& strValue, SimOptions& opt, QString& strError) {
    bool bOk = false;
    opt.dTimeScale = strValue.toDouble(&bOk);
    // The negated comparison also refuses NaN. Fractions are allowed up to 1e6, so 0.5 counts half
    // a simulated second per real second.
    if (!bOk || !(opt.dTimeScale > 0) || opt.dTimeScale > 1e6) {
        strError = QStringLiteral("--time-scale: '%1' is not a factor above 0").arg(strValue);
        return false;
    }
    return true;
}

// --drop-ack-of and --drop-acks-after: "CMD:N".
bool ReadDropAck(const QString& strName, const QString& strValue, SimOptions& opt, QString& strError) {
    // The last colon splits, so the command part may itself hold colons; nColon > 0 requires a
    // non-empty command.
    const int nColon = strValue.lastIndexOf(u':');
    int n = 0;
    bool bOk = false;
    // The comma expression runs toInt, storing its success in bOk, and then yields that success;
    // short-circuiting skips it when there is no command. "CA:2" gives command "CA" and count 2,
    // while "CA:0", ":2" and "CA" are refused.
    bOk = nColon > 0 && (n = strValue.mid(nColon + 1).toInt(&bOk), bOk) && n > 0;
    if (!bOk) {
        strError = QStringLiteral("%1: '%2' is not CMD:N").arg(strName, strValue);
        return false;
    }
    // Both drop-acknowledgement options share this reader, and any name other than --drop-ack-of
    // fills the drop-after pair.
    if (strName == u"--drop-ack-of") {
        opt.strDropAckOf = strValue.left(nColon);
        opt.nDropAckOf = n;
    } else {
        opt.strDropAfter = strValue.left(nColon);
        opt.nDropAfter = n;
    }
    return true;
}

// --fault: "KIND:CMD:N".
bool ReadFault(const QString&, const QString& strValue, SimOptions& opt, QString& strError) {
    // Needs exactly three colon-separated parts, with the kind matched case-sensitively against
    // the table. So "hangup:CA:3" makes the third frame starting with CA hang up the line. Only
    // one fault is kept: a later --fault replaces the earlier one.
    const QStringList parts = strValue.split(u':');
    static const QMap<QString, SimOptions::Fault> kinds = {
        {QStringLiteral("lose-ack"), SimOptions::FAULT_LOSE_ANSWER},
        {QStringLiteral("bad-bcc"), SimOptions::FAULT_BAD_BCC},
        {QStringLiteral("silence"), SimOptions::FAULT_SILENCE},
        {QStringLiteral("hangup"), SimOptions::FAULT_HANGUP}};
    int n = 0;
    if (parts.size() != 3 || !kinds.contains(parts[0]) || parts[1].isEmpty() || !ParseInt(parts[2], n) ||
        n <= 0) {
        strError = QStringLiteral("--fault: '%1' is not KIND:CMD:N").arg(strValue);
        return false;
    }
    opt.eFault = kinds.value(parts[0]);
    opt.strFaultAt = parts[1];
    opt.nFaultNth = n;
    return true;
}

bool ReadRecoverAfter(const QString&, const QString& strValue, SimOptions& opt, QString& strError) {
    // The word "never" is stored as -1, which SimOptions reads as an EUT that never recovers. Any
    // other value must be seconds of 0 or more, fractions allowed.
    if (strValue == u"never") {
        opt.dEutRecoverAfter = -1;
        return true;
    }
    bool bOk = false;
    opt.dEutRecoverAfter = strValue.toDouble(&bOk);
    if (!bOk || opt.dEutRecoverAfter < 0) {
        strError = QStringLiteral("--eut-recover-after: '%1' is neither seconds nor never").arg(strValue);
        return false;
    }
    return true;
}

// Options whose value has a form of its own.
using ReadOption = bool (*)(const QString& strName, const QString& strValue, SimOptions& opt,
                            QString& strError);
// Each reader also gets the option name, which lets one function serve both drop-acknowledgement
// options.
const std::pair<const char*, ReadOption> kFormOptions[] = {{"--model", ReadModel},
                                                           {"--reply", ReadReply},
                                                           {"--time-scale", ReadTimeScale},
                                                           {"--drop-ack-of", ReadDropAck},
                                                           {"--drop-acks-after", ReadDropAck},
                                                           {"--fault", ReadFault},
                                                           {"--eut-recover-after", ReadRecoverAfter}};

// Searches linearly for the exact name. The return type is a pointer to the table's entry type,
// null when no entry matches.
template <typename TABLE> auto Find(const TABLE& table, const QString& strName) -> decltype(&table[0]) {
    for (const auto& entry : table)
        if (strName == QLatin1String(entry.first)) return &entry;
    return nullptr;
}

// Every option but --silent takes a value, so this decides both whether a name is known and
// whether the next word belongs to it.
bool IsValueOption(const QString& strName) {
    return Find(kNumberOptions, strName) || Find(kTextOptions, strName) || Find(kErrorOptions, strName) ||
           Find(kFormOptions, strName);
}

// One option with a value; false, strError told, when the value is not of its form.
bool ReadValueOption(const QString& strName, const QString& strValue, SimOptions& opt, QString& strError) {
    // The tables are searched in this order. A bad number leaves the field as it was, since
    // ParseInt writes only on success.
    if (const auto* pNumber = Find(kNumberOptions, strName)) {
        if (ParseInt(strValue, opt.*(pNumber->second))) return true;
        strError = QStringLiteral("%1: '%2' is not a number of 0 or more").arg(strName, strValue);
        return false;
    }
    if (const auto* pText = Find(kTextOptions, strName)) {
        opt.*(pText->second) = strValue;
        return true;
    }
    // The three error options share one code, time and mode, so whichever is given last decides
    // when and how the single error comes.
    if (const auto* pError = Find(kErrorOptions, strName)) {
        if (!ParseError(strValue, opt.nErrorCode, opt.nErrorAtMs)) {
            strError = QStringLiteral("%1: '%2' is not CODE@MS").arg(strName, strValue);
            return false;
        }
        opt.eErrorMode = pError->second;
        return true;
    }
    // Reached only for names that IsValueOption accepted and the three tables above did not hold,
    // so this lookup finds a form option.
    return Find(kFormOptions, strName)->second(strName, strValue, opt, strError);
}

} // namespace

QString SimOptionsHelp() {
    return QStringLiteral(
        "  --model K2|K1            instrument model (default K2; \"QT\" answers AT0 / AT1)\n"
        "  --identity TEXT          reply to \"QA\" (default \"KELVORA, TORVEX\")\n"
        "  --reply QUERY=TEXT       answer QUERY (e.g. QB) with TEXT, whatever the state\n"
        "  --time-scale F           simulated seconds per real second (default 1; 100 runs\n"
        "                           a 60 s step in 0.6 s)\n"
        "  --discharge-ms MS        discharging time after every output end (default 0)\n"
        "  --start-delay-ms MS      after CA the step runs at once but counts down only\n"
        "                           after MS\n"
        "  --baud N                 pass bytes at N baud both ways, as a real line does\n"
        "                           (default 9600; 0 as fast as the pseudo-terminal)\n"
        "  --silent                 never answer anything\n"
        "  --drop-acks N            leave out the next N acknowledgements\n"
        "  --late-ack-ms MS         send every acknowledgement MS late\n"
        "  --bad-bcc N              the next N reply frames carry a wrong check byte\n"
        "  --stray-bytes N          N junk bytes after every answer\n"
        "  --slow-bytes-ms MS       pause MS between the bytes of a reply frame\n"
        "  --drop-ack-of CMD:N      leave out the acknowledgement of the next N frames\n"
        "                           starting with CMD (the command takes effect)\n"
        "  --drop-acks-after CMD:N  after a frame starting with CMD, leave out the next N\n"
        "                           acknowledgements\n"
        "  --hangup-after N         drop the line after N received frames\n"
        "  --hangup-at-ms MS        drop the line MS after the start\n"
        "  --fault KIND:CMD:N       once, at the Nth frame starting with CMD (or, with CMD\n"
        "                           \"discharging\", the Nth frame while discharging):\n"
        "                           lose-ack (taken, its acknowledgement or reply lost),\n"
        "                           bad-bcc (a reply with a wrong check byte; a command\n"
        "                           damaged and ignored), silence (lost, and nothing\n"
        "                           answered from then on), hangup (answered, then the\n"
        "                           line drops)\n"
        "  --error CODE@MS          raise error CODE MS after the start\n"
        "  --error-running CODE@MS  raise error CODE MS into a step; the output goes on\n"
        "  --error-ending CODE@MS   raise error CODE MS into a step; the output ends\n"
        "  --eut-fail-ms MS         EUT FAIL (error 6) ends the first step that runs MS\n"
        "  --eut-fail-above VOLTS   simulate an EUT on a second pseudo-terminal (its\n"
        "                           device is the second line printed): \"OK\" every\n"
        "                           100 ms, \"FAIL ...\" when an output at VOLTS or more\n"
        "                           starts, silent until it recovers\n"
        "  --eut-recover-after S    the EUT writes \"RECOVERED\" S seconds (of the\n"
        "                           instrument's time) after failing; \"never\": it stays\n"
        "                           failed (default 1)\n"
        "  --log FILE               write every command and query received to FILE\n"
        "  --help                   this text\n");
}

// Walks args as name/value pairs, with --silent the only option without a value. The word after a
// name is taken as its value even when it starts with "--". For ["--baud", "0", "--silent",
// "--baud", "1200"], nBaud ends as 1200. On failure, opt keeps what the options before the bad one
// set.
bool ParseSimOptions(const QStringList& args, SimOptions& opt, QString& strError) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& strName = args[i];
        if (strName == u"--silent") {
            opt.bSilent = true;
            continue;
        }
        if (!IsValueOption(strName)) {
            strError = QStringLiteral("unknown option '%1'").arg(strName);
            return false;
        }
        if (i + 1 >= args.size()) {
            strError = QStringLiteral("%1 needs a value").arg(strName);
            return false;
        }
        if (!ReadValueOption(strName, args[++i], opt, strError)) return false;
    }
    return true;
}

// Offers the same 24 value options as the four tables above, named without the dashes, plus the
// flag --silent. Names in except are compared exactly and left out, so a program can declare its
// own option of that name.
QList<QCommandLineOption> SimCommandLineOptions(const QStringList& except) {
    static const char* const kWithValue[] = {"model",
                                             "identity",
                                             "reply",
                                             "time-scale",
                                             "discharge-ms",
                                             "start-delay-ms",
                                             "baud",
                                             "drop-acks",
                                             "late-ack-ms",
                                             "bad-bcc",
                                             "stray-bytes",
                                             "slow-bytes-ms",
                                             "drop-ack-of",
                                             "drop-acks-after",
                                             "hangup-after",
                                             "hangup-at-ms",
                                             "fault",
                                             "error",
                                             "error-running",
                                             "error-ending",
                                             "eut-fail-ms",
                                             "eut-fail-above",
                                             "eut-recover-after",
                                             "log"};
    QList<QCommandLineOption> options;
    for (const char* pszName : kWithValue) {
        const QString name = QString::fromLatin1(pszName);
        if (!except.contains(name)) options << QCommandLineOption(name, QString(), QStringLiteral("value"));
    }
    if (!except.contains(QStringLiteral("silent"))) options << QCommandLineOption(QStringLiteral("silent"));
    return options;
}

bool ReadSimOptions(const QCommandLineParser& parser, const QList<QCommandLineOption>& options,
                    SimOptions& opt, QString& strError) {
    // Values the parser read are checked only here, by ParseSimOptions, and the first bad one ends
    // reading with strError set.
    return ParseSimOptions(GivenOptions(parser, options), opt, strError);
}

bool SimulatorArgs(const QCommandLineParser& parser, const QList<QCommandLineOption>& options, bool bSimulate,
                   QStringList& args, QString& strError) {
    // The list is filled before the check, so the caller gets the given options even on false; the
    // message names only the first of them.
    args = GivenOptions(parser, options);
    if (!bSimulate && !args.isEmpty()) {
        strError = QStringLiteral("%1 is an option of the simulator: it needs --simulate").arg(args.first());
        return false;
    }
    return true;
}

} // namespace torvex
