// Fuzz target of the scoreboard monitor's line reader and pictures: any bytes, cut into chunks
// by the first byte, with a pause after every chunk whose first byte is odd; every driver frame
// found is applied and the picture described in every layout.
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/mdp_driver_picture.h"
#include "tools/board_picture.h"
#include "tools/board_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    CBoardStream stream;
    CMdpLinePicture line;
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
        const auto piece = bytes.subspan(i, std::min(chunk, bytes.size() - i));
        for (const auto& m : stream.Feed(piece)) {
            if (m.kind == CBoardMessage::EKind::DriverFrame) line.Apply(m.frame);
            if (m.kind == CBoardMessage::EKind::RtdText)
                if (const auto p = DecodeRtdText(m.text)) DescribeRtdPicture(*p);
        }
        if (piece[0] & 1) stream.Quiet();
    }
    for (const auto layout : {EBoardLayout::Standard, EBoardLayout::Brenmoor, EBoardLayout::Zorrin,
                              EBoardLayout::Drivers})
        DescribeMdpBoard(line, layout);
    return 0;
}
