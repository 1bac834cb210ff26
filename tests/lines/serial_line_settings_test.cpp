/*
 * Checks that ToSerialLine turns a PortSettings record into the Qt values of a SerialLine, or
 * refuses it with a message. One table pairs accepted records with the expected Qt enumerators,
 * the other pairs a single changed field with the exact error text. Both tests work on local
 * values and open no port themselves.
 */
#include "lines/serial_line_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialLineSettings, MapsEveryRecordValue) {
    struct Case {
        int baud, dataBits, parity, stopBits, flow;
        QSerialPort::DataBits qtData;
        QSerialPort::Parity qtParity;
        QSerialPort::StopBits qtStop;
        QSerialPort::FlowControl qtFlow;
    };
    // Between them the rows use 5 to 8 data bits, five parities, one and two stop bits and three
    // flow controls. 300 and 250000 are not among Qt's named baud rates, so the rate has to pass
    // through as a plain number.
    const Case cases[] = {
        {9600, 8, kParityNone, 1, kFlowNone, QSerialPort::Data8, QSerialPort::NoParity,
         QSerialPort::OneStop, QSerialPort::NoFlowControl},
        {19200, 7, kParityEven, 2, kFlowHardware, QSerialPort::Data7, QSerialPort::EvenParity,
         QSerialPort::TwoStop, QSerialPort::HardwareControl},
        {1200, 6, kParityOdd, 1, kFlowSoftware, QSerialPort::Data6, QSerialPort::OddParity,
         QSerialPort::OneStop, QSerialPort::SoftwareControl},
        {300, 5, kParityMark, 1, kFlowNone, QSerialPort::Data5, QSerialPort::MarkParity,
         QSerialPort::OneStop, QSerialPort::NoFlowControl},
        {250000, 8, kParitySpace, 2, kFlowNone, QSerialPort::Data8, QSerialPort::SpaceParity,
         QSerialPort::TwoStop, QSerialPort::NoFlowControl},
    };
    for (const Case& c : cases) {
        PortSettings s;
        s.nBaudRate = c.baud;
        s.nDataBits = c.dataBits;
        s.nParity = c.parity;
        s.nStopBits = c.stopBits;
        s.nFlowControl = c.flow;
        SerialLine line;
        std::string error;
        // A refused row ends the test here, before the fields of an unfilled line are compared,
        // and prints the reason.
        ASSERT_TRUE(ToSerialLine(s, &line, &error)) << error;
        EXPECT_EQ(line.nBaudRate, c.baud);
        EXPECT_EQ(line.dataBits, c.qtData);
        EXPECT_EQ(line.parity, c.qtParity);
        EXPECT_EQ(line.stopBits, c.qtStop);
        EXPECT_EQ(line.flowControl, c.qtFlow);
    }
}

TEST(SerialLineSettings, RefusesValuesTheLineCannotTake) {
    // Each entry spoils one field of a default record, so its message appears only if the other
    // defaults are accepted. Data bits 4 and 9 lie just outside the 5 to 8 accepted above.
    const std::pair<void (*)(PortSettings&), const char*> cases[] = {
        {[](PortSettings& s) { s.nBaudRate = 0; }, "invalid baud rate 0"},
        {[](PortSettings& s) { s.nBaudRate = -9600; }, "invalid baud rate -9600"},
        {[](PortSettings& s) { s.nDataBits = 4; }, "invalid data bits 4"},
        {[](PortSettings& s) { s.nDataBits = 9; }, "invalid data bits 9"},
        {[](PortSettings& s) { s.nParity = 5; }, "invalid parity 5"},
        {[](PortSettings& s) { s.nParity = -1; }, "invalid parity -1"},
        {[](PortSettings& s) { s.nStopBits = 0; }, "invalid stop bits 0"},
        {[](PortSettings& s) { s.nStopBits = 15; }, "invalid stop bits 15"},
        {[](PortSettings& s) { s.nFlowControl = 3; }, "invalid flow control 3"},
    };
    for (const auto& [change, message] : cases) {
        PortSettings s;
        change(s);
        SerialLine line;
        std::string error;
        EXPECT_FALSE(ToSerialLine(s, &line, &error)) << message;
        // The whole text is compared, so the refused value must appear in it with its sign, as in
        // -9600.
        EXPECT_EQ(error, message);
    }
}

}  // namespace
