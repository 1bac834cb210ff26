#pragma once
// The line settings of a port record in the terms of Qt SerialPort, checked in one place: a
// record with a value the line cannot take does not open.
#include <QSerialPort>
#include <string>

#include "devices/port_settings.h"

struct SerialLine {
    qint32 nBaudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
};

// False, with the reason, for a baud rate not above 0, data bits outside 5..8, stop bits other
// than 1 or 2, or a parity or flow control code the record does not define.
bool ToSerialLine(const PortSettings& settings, SerialLine* pLine, std::string* pError);
