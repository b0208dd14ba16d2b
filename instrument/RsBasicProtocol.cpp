#include "instrument/RsBasicProtocol.h"

#include "instrument/Frame.h"
#include "instrument/SerialLink.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace torvex {

namespace {

using frame::ACK;
using frame::ENQ;
using frame::ETX;
using frame::kMaxTextBytes;
using frame::STX;

constexpr int kMaxPort = 128;
constexpr int kMaxReplyBytes = 254;
constexpr int kByteTimeoutMs = 500;
constexpr int kWriteTimeoutMs = 100;
// How long the line must stay quiet after a wrong byte before the next attempt,
// and how many bytes at most are dropped waiting for that.
constexpr int kSettleQuietMs = 250;
constexpr int kMaxSettleBytes = 512;

QStringList& ExtraPorts() {
    static QStringList paths;
    return paths;
}

// The device a link leads to; any other path as given (a missing device too).
QString DevicePath(const QString& strPath) {
    const QFileInfo info(strPath);
    if (!info.isSymLink()) return strPath;
    const QString strTarget = info.canonicalFilePath();
    return strTarget.isEmpty() ? strPath : strTarget;
}

// Qt reports a device we may not open and one another program holds alike;
// the device's own permissions tell them apart.
CRsBasicProtocol::OpenError OpenErrorOf(const QString& strPath, QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return CRsBasicProtocol::OPEN_NO_DEVICE;
    case QSerialPort::PermissionError:
        return access(QFile::encodeName(strPath).constData(), R_OK | W_OK) != 0 && errno == EACCES
                   ? CRsBasicProtocol::OPEN_PERMISSION
                   : CRsBasicProtocol::OPEN_BUSY;
    default:
        return CRsBasicProtocol::OPEN_OTHER;
    }
}

} // namespace

CRsBasicProtocol::CRsBasicProtocol() = default;

CRsBasicProtocol::~CRsBasicProtocol() {
    ClosePort();
}

void CRsBasicProtocol::SetExtraPorts(const QStringList& paths) {
    ExtraPorts() = paths;
}

QStringList CRsBasicProtocol::PortPaths() {
    QStringList paths;
    if (qgetenv("TORVEX_PORTS_ONLY") != "1") {
        const auto infos = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo& info : infos)
            paths << info.systemLocation();
        std::sort(paths.begin(), paths.end());
    }
    QStringList extra = ExtraPorts();
    extra += QString::fromLocal8Bit(qgetenv("TORVEX_PORTS")).split(u':', Qt::SkipEmptyParts);
    for (const QString& strGiven : extra) {
        const QString strPath = DevicePath(strGiven);
        if (!paths.contains(strPath)) paths << strPath;
    }
    if (paths.size() > kMaxPort) paths.resize(kMaxPort);
    return paths;
}

QString CRsBasicProtocol::PortPath(int n) {
    const QStringList paths = PortPaths();
    return (n >= 1 && n <= paths.size()) ? paths[n - 1] : QString();
}

int CRsBasicProtocol::EnumComPorts(uint8_t list[128]) {
    const QStringList paths = PortPaths();
    int nCount = 0;
    list[0] = 0;
    // Existence is enough: a port held by another program is still listed, and
    // probing by opening would toggle the lines of devices that are not ours.
    // Number 128 is never listed, so the list always ends with a 0.
    for (int n = 1; n < kMaxPort && n <= paths.size(); ++n) {
        if (!QFileInfo::exists(paths[n - 1])) continue;
        list[nCount++] = uint8_t(n);
        list[nCount] = 0;
    }
    list[127] = 0;
    return nCount;
}

bool CRsBasicProtocol::IsOpen() const {
    return m_pLink && m_pLink->IsOpen();
}

bool CRsBasicProtocol::OpenPort(int nPort) {
    if (nPort < 1 || nPort > kMaxPort) return false;
    if (IsOpen()) return false;
    const QString strPath = PortPath(nPort);
    m_eOpenError = OPEN_NO_DEVICE;
    if (strPath.isEmpty()) return false;
    auto pSerial = std::make_unique<CSerialLink>();
    QSerialPort::SerialPortError eError = QSerialPort::NoError;
    if (!pSerial->Open(strPath, eError)) {
        m_eOpenError = OpenErrorOf(strPath, eError);
        m_nPort = 0;
        return false;
    }
    const bool bOk = pSerial->Configure(m_ulBaudRate);
    m_pLink = std::move(pSerial);
    m_eOpenError = OPEN_OK;
    m_nPort = nPort;
    m_strPortPath = strPath;
    m_nExchanges = m_nRetries = m_nFailures = 0;
    m_bLastExchangeOk = false;
    m_bUnsettled = false;
    return bOk;
}

void CRsBasicProtocol::AttachLink(std::unique_ptr<CByteLink> pLink, const QString& strPath) {
    ClosePort();
    m_pLink = std::move(pLink);
    m_eOpenError = OPEN_OK;
    m_nPort = 1;
    m_strPortPath = strPath;
    m_nExchanges = m_nRetries = m_nFailures = 0;
    m_bLastExchangeOk = false;
    m_bUnsettled = false;
}

bool CRsBasicProtocol::ClosePort() {
    if (!IsOpen()) {
        m_pLink.reset();
        return false;
    }
    m_pLink->Close();
    m_pLink.reset();
    m_nPort = 0;
    m_strPortPath.clear();
    m_bLastExchangeOk = false;
    return true;
}

int CRsBasicProtocol::BuildFrame(const QString& strText) {
    const QByteArray bytes = strText.toLatin1().left(kMaxTextBytes);
    int n = 0;
    m_abFrame[n++] = STX;
    for (char c : bytes)
        m_abFrame[n++] = uint8_t(c);
    m_abFrame[n++] = ETX;
    m_abFrame[n++] = frame::Bcc(bytes);
    m_abFrame[n] = 0;
    return n;
}

bool CRsBasicProtocol::ReadByte(uint8_t& b) {
    if (m_pLink && m_pLink->ReadByte(b, kByteTimeoutMs)) return true;
    m_bError = 1;
    return false;
}

bool CRsBasicProtocol::ReadExpected(uint8_t expected) {
    uint8_t b = 0;
    if (!ReadByte(b)) return false;
    if (b == expected) return true;
    // Another byte than the answer: more of something may be on its way.
    m_bUnsettled = true;
    return false;
}

void CRsBasicProtocol::SettleLine() {
    if (!m_bUnsettled || !IsOpen()) return;
    m_bUnsettled = false;
    // What is still coming after a wrong byte (the rest of an answer, the
    // acknowledgements of handshakes already given up) would be taken for the
    // next attempt's answers: acknowledgements carry no number. So the line
    // must first be quiet for a while, bytes read and dropped meanwhile.
    uint8_t b = 0;
    for (int n = 0; n < kMaxSettleBytes && m_pLink->ReadByte(b, kSettleQuietMs); ++n) {
    }
}

bool CRsBasicProtocol::WriteFrame(const uint8_t* pData, int nLength) {
    if (IsOpen() && m_pLink->Write(pData, nLength, kWriteTimeoutMs)) return true;
    m_bError = 1;
    return false;
}

bool CRsBasicProtocol::WriteByte(uint8_t b) {
    return WriteFrame(&b, 1);
}

bool CRsBasicProtocol::FlushInput() {
    if (IsOpen() && m_pLink->FlushInput(kByteTimeoutMs)) return true;
    m_bError = 1;
    return false;
}

bool CRsBasicProtocol::SendFrameAttempt(const QString& strText, const std::atomic<bool>* pWithhold) {
    SettleLine();
    if (!FlushInput()) return false;
    if (!m_bNoEnq && (!WriteByte(ENQ) || !ReadExpected(ACK))) return false;
    if (pWithhold && pWithhold->load()) {
        m_bWithheld = true;
        return false;
    }
    const int nLength = BuildFrame(strText);
    return WriteFrame(m_abFrame, nLength);
}

void CRsBasicProtocol::Count(bool bOk, int nAttempts) {
    ++m_nExchanges;
    if (nAttempts > 1) m_nRetries += nAttempts - 1;
    if (!bOk) ++m_nFailures;
    m_bLastExchangeOk = bOk;
}

bool CRsBasicProtocol::SendCommandAttempts(const QString& strText, int nRetry,
                                           const std::atomic<bool>* pWithhold) {
    m_bError = 0;
    m_bWithheld = false;
    if (nRetry < 0) return false;
    int nAttempt = 0;
    for (; nAttempt <= nRetry; ++nAttempt) {
        if (!IsOpen()) break; // nothing to repeat on a closed port
        if (SendFrameAttempt(strText, pWithhold) && ReadExpected(ACK)) {
            Count(true, nAttempt + 1);
            return true;
        }
        if (m_bWithheld) break;
    }
    Count(false, nAttempt);
    return false;
}

bool CRsBasicProtocol::SendCommand(const QString& strText) {
    return SendCommandAttempts(strText, m_nRetry);
}

bool CRsBasicProtocol::SendCommandOnce(const QString& strText, const std::atomic<bool>* pWithhold) {
    return SendCommandAttempts(strText, m_nRetry < 0 ? -1 : 0, pWithhold);
}

bool CRsBasicProtocol::ReadReplyFrame() {
    uint8_t b = 0;
    if (!ReadExpected(STX)) return false;
    QByteArray text;
    uint8_t bcc = 0;
    for (;;) {
        if (!ReadByte(b)) return false;
        if (b == ETX) break;
        if (text.size() == kMaxReplyBytes) {
            m_bUnsettled = true;
            return false;
        }
        text.append(char(b));
        bcc ^= b;
    }
    bcc ^= ETX;
    if (!ReadExpected(bcc)) return false;
    if (!WriteByte(ACK)) return false;
    m_strReply = QString::fromLatin1(text);
    return true;
}

bool CRsBasicProtocol::SendQuery(const QString& strText) {
    m_strReply.clear();
    m_bError = 0;
    if (m_nRetry < 0) return false;
    int nAttempt = 0;
    for (; nAttempt <= m_nRetry; ++nAttempt) {
        if (!IsOpen()) break;
        if (SendFrameAttempt(strText) && ReadReplyFrame()) {
            Count(true, nAttempt + 1);
            return true;
        }
    }
    Count(false, nAttempt);
    return false;
}

} // namespace torvex
