/*
 * Reads the EUT's lines from a serial port, a TCP connection or the output of a shell command, and
 * reports them one by one. Make parses the spec, and Open builds the device through MakeDevice and
 * connects or starts it. OnReadable splits the bytes into lines. Any failure goes through Retry,
 * which reports the source down, discards the device and starts a single-shot timer that calls
 * Open again. Each device handler checks that its device is still m_pDevice, so late signals from
 * a discarded device do nothing.
 */
#include "eut/EutSource.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

namespace torvex {

namespace {
// Delay between a failure and the next Open.
const int kRetryMs = 2000;
// A line longer than this is cut: a source that never ends its lines must not
// grow without bound.
const int kMaxLine = 4096;

} // namespace

// Returns null with strError set when the spec fits no form.
std::unique_ptr<CEutSource> CEutSource::Make(const QString& strSpec, QString& strError) {
    // Splits at the first colon only, so the rest may hold more colons: "exec:sleep 1; echo a:b"
    // keeps its whole command.
    const QString kind = strSpec.section(u':', 0, 0);
    const QString rest = strSpec.section(u':', 1);
    if (kind == u"exec" && !rest.trimmed().isEmpty())
        return std::unique_ptr<CEutSource>(new CEutSource(EXEC, rest, 0));
    if (kind == u"serial" && !rest.isEmpty()) {
        // A path may hold no colon; a number after the last one is the baud rate.
        bool bNumber = false;
        // "serial:/dev/ttyUSB0:115200" gives the path /dev/ttyUSB0 at 115200 baud. A last part
        // that is no positive number, as in "serial:a:b", falls through to the error.
        const int nBaud = rest.section(u':', -1).toInt(&bNumber);
        if (bNumber && rest.contains(u':') && nBaud > 0)
            return std::unique_ptr<CEutSource>(new CEutSource(SERIAL, rest.section(u':', 0, -2), nBaud));
        // "serial:/dev/ttyS0" takes 9600 baud.
        if (!rest.contains(u':')) return std::unique_ptr<CEutSource>(new CEutSource(SERIAL, rest, 9600));
    }
    // The port is taken after the last colon, so "tcp:host:5000" reads host and 5000; the port
    // must lie in 1–65535.
    if (kind == u"tcp") {
        bool bNumber = false;
        const int nPort = rest.section(u':', -1).toInt(&bNumber);
        const QString host = rest.section(u':', 0, -2);
        if (bNumber && nPort > 0 && nPort < 65536 && !host.isEmpty())
            return std::unique_ptr<CEutSource>(new CEutSource(TCP, host, nPort));
    }
    strError =
        QCoreApplication::translate(
            "EutSource",
            "EUTの接続先 \"%1\" は serial:PATH[:BAUD]、tcp:HOST:PORT、exec:COMMAND のいずれでもありません。")
            .arg(strSpec);
    return nullptr;
}

// The retry timer is single-shot: each failure schedules one new Open.
CEutSource::CEutSource(Kind eKind, const QString& strWhere, int nNumber)
    : m_eKind(eKind), m_strWhere(strWhere), m_nNumber(nNumber), m_pRetry(new QTimer(this)) {
    m_pRetry->setSingleShot(true);
    m_pRetry->setInterval(kRetryMs);
    connect(m_pRetry, &QTimer::timeout, this, &CEutSource::Open);
}

// Disconnecting first keeps the process's finished and error handlers from calling Retry on an
// object being destroyed.
CEutSource::~CEutSource() {
    if (auto* pProcess = qobject_cast<QProcess*>(m_pDevice)) {
        // The command is ours: it goes with the monitor, without a wait.
        pProcess->disconnect(this);
        pProcess->kill();
        pProcess->waitForFinished(1000);
    }
}

void CEutSource::SetUp(bool bUp, const QString& strProblem) {
    // A repeated "up" is suppressed, but every "down" is sent, so each new problem text reaches
    // the monitor.
    if (bUp == m_bUp && bUp) return;
    m_bUp = bUp;
    emit stateChanged(bUp, strProblem);
}

// Also used from inside the device's own signal handlers, hence deleteLater rather than an
// immediate delete.
void CEutSource::Retry(const QString& strProblem) {
    SetUp(false, strProblem);
    // A fragment from the old connection must not begin the first line of the next one.
    m_partial.clear();
    if (m_pDevice) {
        m_pDevice->disconnect(this);
        m_pDevice->deleteLater();
        m_pDevice = nullptr;
    }
    m_pRetry->start();
}

// Creates the device and its signal handling, but does not open it.
void CEutSource::MakeDevice() {
    switch (m_eKind) {
    case SERIAL: {
        auto* pPort = new QSerialPort(m_strWhere, this);
        pPort->setBaudRate(m_nNumber);
        m_pDevice = pPort;
        // Serial errors start a retry only once the port is up; a failed open is handled in Open
        // from its return value.
        connect(pPort, &QSerialPort::errorOccurred, this, [this, pPort](QSerialPort::SerialPortError e) {
            // A pseudo-terminal refuses the modem lines; that is no fault of the source.
            if (e == QSerialPort::NoError || e == QSerialPort::UnsupportedOperationError) return;
            if (pPort == m_pDevice && m_bUp) Retry(pPort->errorString());
        });
        break;
    }
    case TCP: {
        auto* pSocket = new QTcpSocket(this);
        m_pDevice = pSocket;
        connect(pSocket, &QTcpSocket::connected, this, [this] { SetUp(true); });
        connect(pSocket, &QTcpSocket::errorOccurred, this, [this, pSocket](QAbstractSocket::SocketError) {
            if (pSocket == m_pDevice) Retry(pSocket->errorString());
        });
        break;
    }
    case EXEC: {
        auto* pProcess = new QProcess(this);
        // Only standard output is read as EUT lines; the command's standard error goes to this
        // program's own.
        pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pDevice = pProcess;
        connect(pProcess, &QProcess::started, this, [this] { SetUp(true); });
        connect(pProcess, &QProcess::errorOccurred, this, [this, pProcess](QProcess::ProcessError) {
            if (pProcess == m_pDevice) Retry(pProcess->errorString());
        });
        // Reads what is still buffered, then sends the unterminated tail, then restarts the
        // command after the retry delay.
        connect(pProcess, &QProcess::finished, this, [this, pProcess](int nCode) {
            if (pProcess != m_pDevice) return;
            OnReadable();
            // Its last line needs no line end.
            if (!m_partial.isEmpty()) emit lineReceived(QString::fromUtf8(m_partial));
            Retry(QCoreApplication::translate("EutSource", "コマンドが終了しました（終了コード %1）。")
                      .arg(nCode));
        });
        break;
    }
    }
    // All three kinds share this one reader.
    connect(m_pDevice, &QIODevice::readyRead, this, &CEutSource::OnReadable);
}

void CEutSource::Open() {
    // Guards against a second device, such as when the retry timer fires while one already exists.
    if (m_pDevice) return;
    MakeDevice();
    switch (m_eKind) {
    case SERIAL: {
        auto* pPort = static_cast<QSerialPort*>(m_pDevice);
        // A failed open retries at once, without ever having been up.
        if (!pPort->open(QIODevice::ReadOnly)) {
            Retry(pPort->errorString());
            return;
        }
        // What the EUT wrote before the monitor opened its port is no news.
        pPort->clear(QSerialPort::Input);
        // A serial port counts as up as soon as it opens; TCP and exec wait for their connected
        // and started signals.
        SetUp(true);
        break;
    }
    case TCP:
        static_cast<QTcpSocket*>(m_pDevice)->connectToHost(m_strWhere, quint16(m_nNumber),
                                                           QIODevice::ReadOnly);
        break;
    case EXEC:
        static_cast<QProcess*>(m_pDevice)->start(QStringLiteral("/bin/sh"),
                                                 {QStringLiteral("-c"), m_strWhere}, QIODevice::ReadOnly);
        break;
    }
    // Added after the connect call, once per device, so a dropped connection schedules a new one.
    if (m_eKind == TCP) {
        auto* pSocket = static_cast<QTcpSocket*>(m_pDevice);
        connect(pSocket, &QTcpSocket::disconnected, this, [this, pSocket] {
            if (pSocket == m_pDevice) Retry(QCoreApplication::translate("EutSource", "接続が切れました。"));
        });
    }
}

// Returns when the device is gone, such as after Retry has already run.
void CEutSource::OnReadable() {
    if (!m_pDevice) return;
    m_partial += m_pDevice->readAll();
    for (;;) {
        const qsizetype nEnd = m_partial.indexOf('\n');
        QByteArray line;
        if (nEnd >= 0) {
            line = m_partial.left(nEnd);
            m_partial.remove(0, nEnd + 1);
        } else if (m_partial.size() > kMaxLine) {
            line = m_partial.left(kMaxLine);
            m_partial.remove(0, kMaxLine);
        } else {
            return;
        }
        // A line that arrived with its newline but longer than the limit loses everything past
        // 4096 bytes.
        line.truncate(kMaxLine);
        // Strips carriage returns so that lines ending in CR LF match the same patterns as LF
        // ones.
        while (line.endsWith('\r'))
            line.chop(1);
        emit lineReceived(QString::fromUtf8(line));
    }
}

} // namespace torvex
