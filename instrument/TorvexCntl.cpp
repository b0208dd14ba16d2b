/*
 * Drives the instrument through m_protocol. Connect finds it by opening each existing port in turn
 * and sending "QA" until a reply contains the identity text; the port stays open only when it
 * does. Once connected, steps go out as a run of P-commands, and output is started and stopped
 * with C-commands. Status, error code and test time are read back by parsing query replies. Ports
 * that could not be opened for lack of permission or because they were busy are collected for
 * PortProblemText to explain.
 */
#include "instrument/TorvexCntl.h"

#include "instrument/PortAccess.h"
#include "model/SettingData.h"

#include <QCoreApplication>
#include <limits>

namespace torvex {

namespace {

// Repeats per exchange once the instrument is found. Probing uses 0, so a port without the
// instrument costs one attempt.
constexpr int kConnectedRetry = 5;

// The decimal number at the start of text (sign allowed, as C's atol reads it);
// reports through bOk whether it fits 32 bits. No digits give 0.
int64_t LeadingNumber(const QByteArray& text, bool* pbFits = nullptr) {
    // Leading blanks and tabs are skipped; reading stops at the first non-digit, so "+12x" gives
    // 12 and "" gives 0.
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    int64_t lValue = 0;
    bool bFits = true;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        lValue = lValue * 10 + (text[i] - '0');
        // The magnitude is held at 2^31 once it passes the 32-bit maximum, so further digits
        // cannot overflow the 64-bit sum. For "3000000000", bFits becomes false.
        if (lValue > std::numeric_limits<int32_t>::max()) {
            bFits = false;
            lValue = int64_t(std::numeric_limits<int32_t>::max()) + 1;
        }
    }
    if (pbFits) *pbFits = bFits;
    return bNegative ? -lValue : lValue;
}

} // namespace

CTorvexCntl::CTorvexCntl(bool bConnectNow) {
    if (bConnectNow) Connect();
}

CTorvexCntl::~CTorvexCntl() {
    m_protocol.ClosePort();
}

const QString& CTorvexCntl::Identity() {
    static const QString strIdentity = QStringLiteral("KELVORA, TORVEX");
    return strIdentity;
}

bool CTorvexCntl::Connect() {
    m_protocol.ClosePort();
    uint8_t aPorts[128];
    const int nCount = CRsBasicProtocol::EnumComPorts(aPorts);
    m_protocol.m_nRetry = 0;
    m_portProblems.clear();
    for (int i = 0; i < nCount; ++i) {
        // OpenPort also returns false when the port opened but refused a setting. Such a port is
        // still probed; only a port left closed is skipped.
        if (!m_protocol.OpenPort(aPorts[i]) && !m_protocol.IsOpen()) {
            const CRsBasicProtocol::OpenError e = m_protocol.m_eOpenError;
            // A device gone since enumeration, or any other error, is skipped without a message.
            if (e == CRsBasicProtocol::OPEN_PERMISSION || e == CRsBasicProtocol::OPEN_BUSY)
                m_portProblems.append({CRsBasicProtocol::PortPath(aPorts[i]), e});
            continue;
        }
        if (m_protocol.SendQuery(QStringLiteral("QA")) && m_protocol.m_strReply.contains(Identity())) {
            m_bConnect = 1;
            m_protocol.m_nRetry = kConnectedRetry;
            return true;
        }
        // Closed before the next port is tried, so at most one port is ever held.
        m_protocol.ClosePort();
    }
    return false;
}

// One line per problem, joined with newlines. A permission problem names the group to join, taken
// from the device's own facts by PermissionGroup.
QString CTorvexCntl::PortProblemText(const QList<PortProblem>& problems) {
    QStringList lines;
    for (const PortProblem& p : problems)
        lines << (p.eError == CRsBasicProtocol::OPEN_PERMISSION
                      ? QCoreApplication::translate(
                            "TorvexCntl", "%1 を開く権限がありません。ユーザーを %2 グループに加え"
                                          "（sudo usermod -aG %2 $USER）、ログインし直してください。")
                            .arg(p.strPath, PermissionGroup(p.strPath))
                      : QCoreApplication::translate(
                            "TorvexCntl", "%1 は他のプログラムが使用中です。そのプログラムを終了してから"
                                          "接続し直してください。")
                            .arg(p.strPath));
    return lines.join('\n');
}

bool CTorvexCntl::QueryValue(const char* pszQuery, QByteArray& value) {
    value.clear();
    if (!m_protocol.SendQuery(QString::fromLatin1(pszQuery))) return false;
    // The reply's first two characters are dropped, so a reply "AT1" yields "1".
    value = m_protocol.m_strReply.toLatin1().mid(2);
    return true;
}

bool CTorvexCntl::GetModelType(int32_t& nType) {
    nType = MODEL_UNKNOWN;
    // A reply other than "AT0" or "AT1" still returns true, with MODEL_UNKNOWN stored in
    // m_nModelType.
    if (!m_protocol.SendQuery(QStringLiteral("QT"))) return false;
    if (m_protocol.m_strReply == QLatin1String("AT0"))
        nType = MODEL_K2;
    else if (m_protocol.m_strReply == QLatin1String("AT1"))
        nType = MODEL_K1;
    m_nModelType = nType;
    return true;
}

bool CTorvexCntl::GetModelName(int32_t nType, QString& strName) {
    switch (nType) {
    case MODEL_K2:
        strName = QStringLiteral("TORVEX-K2");
        return true;
    case MODEL_K1:
        strName = QStringLiteral("TORVEX-K1");
        return true;
    default:
        strName = QStringLiteral("TORVEX ???");
        return false;
    }
}

QStringList CTorvexCntl::StepCommands(const CExecData& step) {
    const int32_t t = step.m_lTestTime;
    // The line character is 0x20 ORed with the low byte of m_ulInjLine, e.g. 3 gives '#'.
    const char cLines = char(0x20 | (step.m_ulInjLine & 0xFF));
    // 0x30 plus one bit each for trigger (8), modulated (4), continuous (2) and alternative (1).
    // Trigger with continuous gives 0x3A, ':'.
    const char cSpecial = char(0x30 + 8 * (step.m_bTrigger ? 1 : 0) + 4 * (step.m_bModulated ? 1 : 0) +
                               2 * (step.m_bContinuous ? 1 : 0) + (step.m_bAlternative ? 1 : 0));

    // The test time is split into hours/minutes/seconds: 3725 s becomes "PF1/2/5". The frequency
    // goes out divided by 10.
    QStringList commands;
    commands << QString::asprintf("PC%d", step.m_nPola) << QString::asprintf("PD%ld", long(step.m_lVolt))
             << QString::asprintf("PE%ld", long(step.m_lFreq / 10))
             << QString::asprintf("PF%ld/%ld/%ld", long(t / 3600), long((t % 3600) / 60), long(t % 60))
             << QString::asprintf("PG%ld", long(step.m_lBurstPeriod))
             << QString::asprintf("PH%ld", long(step.m_lPulseCount));
    // The route and lines go out as "PI0" + line character + detail; a route other
    // than the CDN names itself in a second PI command.
    commands << QString::asprintf("PI%c%c%ld", '0', cLines, long(step.m_nOutputDetail));
    if (step.m_nOutputPort != PORT_CDN) commands << QString::asprintf("PI%d", step.m_nOutputPort);
    commands << QString::asprintf("PJ%d", step.m_nSync);
    // The angle is sent only for sync mode 1.
    if (step.m_nSync == 1) commands << QString::asprintf("PK%ld", long(step.m_lAngle));
    commands << QString::asprintf("PO%c", cSpecial);
    return commands;
}

bool CTorvexCntl::SendStep(const CExecData& step) {
    // The identity is checked first, so settings go only to the instrument. A failed command stops
    // the run with the earlier ones already applied.
    if (!m_protocol.SendQuery(QStringLiteral("QA")) || !m_protocol.m_strReply.contains(Identity()))
        return false;
    for (const QString& strCommand : StepCommands(step))
        if (!m_protocol.SendCommand(strCommand)) return false;
    return true;
}

START_RESULT CTorvexCntl::StartOutput(uint8_t ucBefore, const std::atomic<bool>* pWithhold) {
    // The bits a "CA" changes, directly or by starting an output that may
    // already have ended again.
    constexpr uint8_t kMask =
        STATUS_RUNNING | STATUS_PAUSED | STATUS_COMPLETE | STATUS_ERROR | STATUS_DISCHARGING;
    const int32_t nRetry = m_protocol.m_nRetry;
    // Each round is a single "CA". After a failure the status decides whether the command took
    // effect before another is sent.
    for (int32_t nAttempt = 0; nAttempt <= nRetry; ++nAttempt) {
        if (m_protocol.SendCommandOnce(QStringLiteral("CA"), pWithhold)) return START_DONE;
        if (m_protocol.m_bWithheld) return START_WITHHELD;
        // A closed port can neither repeat the command nor be asked its status.
        if (!m_protocol.IsOpen()) return START_FAILED;
        uint8_t s = 0;
        // Still the same masked bits, e.g. STATUS_RUNNING clear before and after: the command was
        // not taken, so the loop sends it again.
        if (!GetStatus(s)) return START_FAILED;
        // Only the acknowledgement was lost: sending it again would undo it.
        if ((s & kMask) != (ucBefore & kMask)) return START_DONE;
    }
    return START_FAILED;
}

bool CTorvexCntl::StopOutput() {
    return m_protocol.SendCommand(QStringLiteral("CB"));
}

bool CTorvexCntl::SetLine(bool bOn) {
    return m_protocol.SendCommand(bOn ? QStringLiteral("CC") : QStringLiteral("CD"));
}

bool CTorvexCntl::ClearError() {
    return m_protocol.SendCommand(QStringLiteral("PN"));
}

bool CTorvexCntl::GetStatus(uint8_t& ucStatus) {
    ucStatus = 0;
    QByteArray value;
    // The status needs two characters; a shorter value is a failed read.
    if (!QueryValue("QB", value) || value.size() < 2) return false;
    // The low nibble of each character is used, the second character's nibble going high: "12"
    // gives 0x21.
    ucStatus = uint8_t(((uint8_t(value[1]) & 0x0F) << 4) | (uint8_t(value[0]) & 0x0F));
    return true;
}

bool CTorvexCntl::GetErrorCode(int32_t& nCode) {
    QByteArray value;
    const bool bOk = QueryValue("QM", value);
    bool bFits = true;
    // On a failed query the value is empty, so nCode becomes 0 while false is returned.
    const int64_t lCode = LeadingNumber(value, &bFits);
    // A code beyond 32 bits is none of the table's: keep it unknown, not wrapped.
    nCode = bFits ? int32_t(lCode) : -1;
    return bOk;
}

bool CTorvexCntl::GetErrorMessage(QString& strMessage) {
    int32_t nCode = 0;
    const bool bOk = GetErrorCode(nCode);
    // The message is set even when the read failed; code 0 gives an empty message.
    strMessage = ErrorMessage(nCode);
    return bOk;
}

bool CTorvexCntl::GetTestTime(int32_t& nSeconds) {
    nSeconds = 0;
    QByteArray value;
    if (!QueryValue("QF", value)) return false;
    const int nFirst = value.indexOf('/');
    if (nFirst < 0) return false;
    const int nSecond = value.indexOf('/', nFirst + 1);
    if (nSecond < 0) return false;
    // Each field is parsed from its own start: "1/2/5" gives 1*3600 + 2*60 + 5 = 3725.
    bool bFits[3] = {true, true, true};
    const int64_t lTotal = LeadingNumber(value.left(nFirst), &bFits[0]) * 3600 +
                           LeadingNumber(value.mid(nFirst + 1), &bFits[1]) * 60 +
                           LeadingNumber(value.mid(nSecond + 1), &bFits[2]);
    // A value that does not fit the result is no time at all, not a wrapped one.
    if (!bFits[0] || !bFits[1] || !bFits[2] || lTotal < std::numeric_limits<int32_t>::min() ||
        lTotal > std::numeric_limits<int32_t>::max())
        return false;
    nSeconds = int32_t(lTotal);
    return true;
}

// Codes 1 and 9 share one message. Code 3, and any code not listed, gives the untranslated
// "Unknown Error".
QString CTorvexCntl::ErrorMessage(int32_t nCode) {
    switch (nCode) {
    case 0:
        return QString();
    case 1:
    case 9:
        return QCoreApplication::translate(
            "TorvexCntl",
            "非常停止しました\n安全を確認してください\n\n安全を確認したら非常停止ボタンを解除し、"
            "本体の電源を入れなおしてください");
    case 2:
        return QCoreApplication::translate(
            "TorvexCntl", "システムエラー\n修理が必要です\n\n弊社営業所、修理校正センター、またはご購"
                          "入元へお問合せください");
    case 4:
        return QCoreApplication::translate("TorvexCntl", "ライン同期エラー\n試験を開始できません");
    case 5:
        return QCoreApplication::translate("TorvexCntl", "ライン同期エラー\n試験を停止しました");
    case 6:
        return QCoreApplication::translate("TorvexCntl", "EUT FAIL入力を検出しました");
    case 7:
        return QCoreApplication::translate(
            "TorvexCntl", "パルス出力エラー\n\n修理が必要な状態です。弊社営業所、修理校正センター、"
                          "またはご購入元へお問合せください");
    case 8:
        return QCoreApplication::translate(
            "TorvexCntl", "FANエラーを検出しました\n原因となる要因を排除してください\n\n異物により動作が"
                          "妨げられている場合、異物を取り除いてください");
    default:
        return QStringLiteral("Unknown Error");
    }
}

} // namespace torvex
