// Fuzz target: the byte stream of the court inputs. A live configuration with a data folder of
// its own, a switch input and a console input with the controller ranges and the outputs the
// header chooses; every byte after the header goes through both inputs' frame assemblers, so switch
// frames reach the switch decoder and the court commands, console frames the console conversion and
// decoder, and the commit thread saves what they applied.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/configuration.h"
#include "engine/engine_parts.h"
#include "fuzz/input_stream_options.h"

namespace {

// One folder for the whole run, in memory where the machine has it, removed at exit.
const std::filesystem::path& DataFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string name = (base / "zeltennis-fuzz-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(DataFolder(), ec);
        });
        return std::filesystem::path(name);
    }();
    return folder;
}

CZelTenPortInput MakeInput(int type, std::uint8_t range) {
    CZelTenPortInput input;
    input.SetInputType(type);
    input.SetFirstController(fuzz_input::kControllers[range & 0x0F]);
    input.SetLastController(fuzz_input::kControllers[range >> 4]);
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallEngineParts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_input;
    if (size < kHeaderSize) return 0;
    const std::uint8_t options = data[0];

    CZelTenConfiguration config;
    config.SetDataDirectory(DataFolder());
    config.SetErrorSink([](const std::string&) {});
    config.SetRefreshSink([] {});
    config.SetScoringSystem(options & kScoringMask);
    config.SetControllerType((options & kBrenmoor) ? kControllerBrenmoor : kControllerOrvale);
    config.SetMaxSetScore((options & kMaxSetScore9) ? 9 : 7);
    config.SetNumDsplyPositions(kDsplyPositions);
    for (int i = 0; i < kDsplyPositions; ++i) {
        config.AddDsplyPosition();
        CZelTenDsplyPosition* dp = config.GetDsplyPositionPtr(i);
        dp->SetController(i < 4 ? i + 1 : i - 3);
        dp->SetEnabled(i < 4 ? TRUE : FALSE);
        dp->SetMatchType((options & kProSet) ? 1 : 0);
    }
    if (options & kStartAtSixAll) {
        const int at = (options & kProSet) ? 8 : 6;
        config.GetDsplyPositionPtr(0)->SetHomeSetScore(0, at);
        config.GetDsplyPositionPtr(0)->SetVisitorSetScore(0, at);
    }
    config.SetInput(-1, MakeInput(kInputSwitch, data[1]));
    config.SetInput(-1, MakeInput((options & kHx700) ? kInputHx700 : kInputKestrix, data[2]));
    const int outputs = data[3] & kOutputCountMask;
    for (int k = 0; k < outputs; ++k) {
        CZelTenPortOutput output;
        output.SetOutputType((data[3] >> (2 + 2 * k)) & 0x03);
        config.SetOutput(-1, output);
        config.GetOutputPtr(k)->SetLiveConfiguration(&config);
    }
    CZelTenPortInput* inputs[] = {config.GetInputPtr(0), config.GetInputPtr(1)};
    for (CZelTenPortInput* input : inputs) {
        input->SetLiveConfiguration(&config);
        input->RebuildDsplyPosMap();
        // Notices of controllers outside the range would flood the fuzzer's output.
        input->SetStatusSink([](const std::string&) {});
    }

    // Byte by byte into both inputs in turn, each byte a chunk of its own: a frame's changes are
    // handed to the commit thread as soon as its last byte is in.
    for (std::size_t i = kHeaderSize; i < size; ++i)
        for (CZelTenPortInput* input : inputs) input->ApplyChunk(&data[i], 1);
    config.WaitForCommits();

    // Whatever the courts sent, the count and the list still agree.
    if (config.GetNumDsplyPositions() != kDsplyPositions) std::abort();
    return 0;
}
