#include "instrument/SerialLink.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <termios.h>
#include <unistd.h>

namespace torvex {

namespace {

bool IsPseudoTerminal(const QString& strPath) {
    return strPath.startsWith(QLatin1String("/dev/pts/"));
}

} // namespace

CSerialLink::~CSerialLink() {
    Close();
}

bool CSerialLink::Open(const QString& strPath, QSerialPort::SerialPortError& eError) {
    m_strPath = strPath;
    m_serial.setPortName(strPath);
    m_serial.clearError();
    const bool bOpen = m_serial.open(QIODevice::ReadWrite);
    eError = m_serial.error();
    m_serial.clearError();
    return bOpen;
}

bool CSerialLink::Configure(uint32_t ulBaudRate) {
    bool bOk = m_serial.setBaudRate(qint32(ulBaudRate)) && m_serial.setDataBits(QSerialPort::Data8) &&
               m_serial.setParity(QSerialPort::NoParity) && m_serial.setStopBits(QSerialPort::OneStop) &&
               m_serial.setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal has no modem lines and refuses DTR/RTS; a real port must take them.
    const bool bLines = m_serial.setDataTerminalReady(true) && m_serial.setRequestToSend(true);
    if (!bLines && !IsPseudoTerminal(m_strPath)) bOk = false;
    m_serial.clearError();
    return bOk;
}

bool CSerialLink::IsOpen() const {
    return m_serial.isOpen();
}

void CSerialLink::Close() {
    if (!m_serial.isOpen()) return;
    // The last acknowledgement must have left the wire before the lines drop:
    // wait until the driver has sent every byte, as long as that takes and no
    // longer (a fixed pause cost every probe and every exit its length). A
    // pseudo-terminal has nothing in flight and returns at once.
    m_serial.flush();
    if (m_serial.handle() >= 0) ::tcdrain(m_serial.handle());
    m_serial.setRequestToSend(false);
    m_serial.setDataTerminalReady(false);
    m_serial.close();
    m_serial.clearError();
}

bool CSerialLink::ReadByte(uint8_t& b, int nTimeoutMs) {
    QDeadlineTimer deadline(nTimeoutMs);
    for (;;) {
        if (m_serial.bytesAvailable() > 0) {
            char c = 0;
            m_serial.getChar(&c);
            b = uint8_t(c);
            return true;
        }
        if (deadline.hasExpired() || !m_serial.isOpen()) break;
        m_serial.clearError();
        if (!m_serial.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            // Anything but a time-out (a dropped line) will not get better by waiting.
            if (m_serial.error() != QSerialPort::TimeoutError && m_serial.error() != QSerialPort::NoError)
                break;
        }
    }
    m_serial.clearError();
    return false;
}

bool CSerialLink::Write(const uint8_t* pData, int nLength, int nTimeoutMs) {
    if (!m_serial.isOpen()) return false;
    m_serial.clearError();
    bool bOk = m_serial.write(reinterpret_cast<const char*>(pData), nLength) == nLength;
    QDeadlineTimer deadline(nTimeoutMs);
    while (bOk && m_serial.bytesToWrite() > 0) {
        const qint64 nLeft = deadline.remainingTime();
        if (nLeft <= 0 || !m_serial.waitForBytesWritten(int(nLeft))) bOk = m_serial.bytesToWrite() == 0;
        if (nLeft <= 0) break;
    }
    if (!bOk || m_serial.bytesToWrite() > 0) {
        // Drop what did not go out, so it cannot reach the instrument later.
        m_serial.clear(QSerialPort::Output);
        m_serial.clearError();
        return false;
    }
    return true;
}

bool CSerialLink::FlushInput(int nTimeoutMs) {
    if (!m_serial.isOpen()) return false;
    // Pull in what the driver already holds, then drop it and the driver's queue.
    m_serial.clearError();
    m_serial.waitForReadyRead(0);
    m_serial.readAll();
    if (m_serial.clear(QSerialPort::Input)) {
        m_serial.clearError();
        return true;
    }
    QDeadlineTimer deadline(nTimeoutMs);
    while (!deadline.hasExpired()) {
        m_serial.clearError();
        if (!m_serial.waitForReadyRead(0)) {
            m_serial.clearError();
            return true;
        }
        m_serial.readAll();
    }
    m_serial.clearError();
    return false;
}

} // namespace torvex
