/*
 * Turns the plain integers of a port record into Qt serial settings. Every value is checked before
 * the first write to the output, so a refused record leaves *pLine as it was and fills only
 * *pError, while success leaves *pError alone.
 */
#include "lines/serial_line_settings.h"

bool ToSerialLine(const PortSettings& s, SerialLine* pLine, std::string* pError) {
    auto fail = [&](const char* what, int value) {
        *pError = std::string("invalid ") + what + " " + std::to_string(value);
        return false;
    };
    if (s.nBaudRate <= 0) return fail("baud rate", s.nBaudRate);
    if (s.nDataBits < 5 || s.nDataBits > 8) return fail("data bits", s.nDataBits);
    static const QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::EvenParity,
                                                  QSerialPort::OddParity, QSerialPort::MarkParity,
                                                  QSerialPort::SpaceParity};
    // The code indexes kParity further down, so this test must precede the lookup, and the table
    // must keep the order of the record's codes.
    if (s.nParity < kParityNone || s.nParity > kParitySpace) return fail("parity", s.nParity);
    if (s.nStopBits != 1 && s.nStopBits != 2) return fail("stop bits", s.nStopBits);
    static const QSerialPort::FlowControl kFlow[] = {
        QSerialPort::NoFlowControl, QSerialPort::HardwareControl, QSerialPort::SoftwareControl};
    if (s.nFlowControl < kFlowNone || s.nFlowControl > kFlowSoftware)
        return fail("flow control", s.nFlowControl);
    pLine->nBaudRate = s.nBaudRate;
    // Qt numbers these enumerators by their bit count (Data7 is 7), so the cast holds for 5 to 8.
    pLine->dataBits = static_cast<QSerialPort::DataBits>(s.nDataBits);
    pLine->parity = kParity[s.nParity];
    pLine->stopBits = s.nStopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    pLine->flowControl = kFlow[s.nFlowControl];
    return true;
}
