#pragma once

#include "instrument/ByteLink.h"

#include <QSerialPort>
#include <QString>

namespace torvex {

// A byte link over a serial device (QSerialPort), 8-N-1 without flow control.
class CSerialLink : public CByteLink {
public:
    ~CSerialLink() override;

    // Opens the device; false, with Qt's reason, when it cannot be opened.
    bool Open(const QString& strPath, QSerialPort::SerialPortError& eError);
    // 8-N-1 at the baud rate, no flow control, DTR and RTS raised; false when
    // the port refused a setting.
    bool Configure(uint32_t ulBaudRate);

    bool IsOpen() const override;
    bool Write(const uint8_t* pData, int nLength, int nTimeoutMs) override;
    bool ReadByte(uint8_t& b, int nTimeoutMs) override;
    bool FlushInput(int nTimeoutMs) override;
    void Close() override;

private:
    QSerialPort m_serial;
    QString m_strPath;
};

} // namespace torvex
