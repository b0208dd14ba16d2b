#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QIODevice;
class QTimer;

namespace torvex {

// Where the EUT's lines come from: a serial port ("serial:PATH[:BAUD]", 9600
// baud unless given), a TCP port ("tcp:HOST:PORT") or the standard output of
// a command ("exec:COMMAND", run by /bin/sh). It reads through Qt's signals on
// the thread that owns it and never waits; a source that cannot be opened, or
// that closes, is tried again every few seconds.
class CEutSource : public QObject {
    Q_OBJECT
public:
    // Null, with strError, for a text that names no source.
    static std::unique_ptr<CEutSource> Make(const QString& strSpec, QString& strError);
    ~CEutSource() override;

    void Open();
    bool IsUp() const { return m_bUp; }

signals:
    // One line, without its line end.
    void lineReceived(const QString& strLine);
    // Up (lines may come) or down, with why.
    void stateChanged(bool bUp, const QString& strProblem);

private:
    enum Kind { SERIAL, TCP, EXEC };
    CEutSource(Kind eKind, const QString& strWhere, int nNumber);
    void MakeDevice();
    void OnReadable();
    void SetUp(bool bUp, const QString& strProblem = QString());
    void Retry(const QString& strProblem);

    Kind m_eKind;
    QString m_strWhere; // path, host or command
    int m_nNumber;      // baud or port
    QIODevice* m_pDevice = nullptr;
    QTimer* m_pRetry;
    QByteArray m_partial; // a line not yet ended
    bool m_bUp = false;
};

} // namespace torvex
