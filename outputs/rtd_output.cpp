// RTD output: the court text sent in one go to the controller that drives the boards, and its
// flash picture drawn ahead of the save that makes it durable.
//
// A board shows only what is on disk: a pass draws the newest state that a save has made durable
// (the snapshot it is handed), never a change whose save may still be lost, and the live state
// only while saves fail. The flash items alone come from the live configuration (run state, see
// LiveFlashItems); the inputs signal a flash after the save of the press that caused it.
#include "config/configuration.h"
#include "config/flash_picture_slot.h"
#include "outputs/flash_bookkeeping.h"
#include "outputs/output_types.h"
#include "outputs/rtd_text.h"
#include "platform/trace_points.h"

// What a flash picture drawn ahead leaves to the flash pass that its signal runs.
struct CFlashAheadPicture {
    std::uint64_t nGen = 0;
    std::vector<int> items;  // the flash items it shows, the live ones after the signal
    std::vector<CFlashShown> counted;
    std::vector<int> disabled;
    std::string text;  // the picture, the last on the line once the pass finds it written
};

namespace {
// The key of the RTD picture among the bytes waiting on a network port: a newer picture
// replaces one the line has not taken yet.
constexpr int kRtdPictureKey = 1;

// Draws the flash picture of a save still running (TakeFlashAhead) into the slot.
void RtdFlashAhead(OutputContext& c) {
    OutputDrawn& drawn = c.drawn;
    CZelTenConfiguration::CFlashAhead ahead = c.live.TakeFlashAhead(drawn.nFlashAheadSeen);
    if (!ahead.pState) return;
    drawn.nFlashAheadSeen = ahead.nGen;
    if (ahead.nGen <= drawn.nDrawnGen) return;  // a pass has drawn that state already
    // The flash items as the signal after the save will leave them (MarkFlash).
    std::vector<int> items = LiveFlashItems(c.live);
    bool marked = false;
    for (const FlashSignal& f : ahead.flashes) {
        if (f.nDsplyPosition < 0 || f.nDsplyPosition >= static_cast<int>(items.size())) continue;
        items[static_cast<std::size_t>(f.nDsplyPosition)] = f.nFlashItem;
        marked = true;
    }
    if (!marked) return;
    CRtdPicture picture = BuildRtdText(*ahead.pState, true, &items);
    const bool network = c.run.nKind == kPortNetwork;
    auto prepared = c.line.PreparePicture(!network, network ? kRtdPictureKey : 1, picture.text);
    if (!prepared) return;
    drawn.pFlashAhead = std::make_shared<CFlashAheadPicture>(
        CFlashAheadPicture{ahead.nGen, std::move(items), std::move(picture.counted),
                           std::move(picture.disabled), std::move(picture.text)});
    TracePoint(ETracePoint::kPicturePrepared, static_cast<std::int64_t>(ahead.nGen));
    c.slot.Prepared(ahead.nGen, [prepared] { return CQxCommPort::WritePreparedNow(*prepared); });
}

bool RtdDraw(const OutputPass& pass, const ShownSnapshot& shown, OutputContext& c) {
    OutputDrawn& drawn = c.drawn;
    const bool flashPhase = pass.bFlashPhase;
    const std::uint64_t generation = shown.nGen;
    // The text takes the live flash items apart from the state: no copy of the whole state.
    std::vector<int> flash;
    if (flashPhase) flash = LiveFlashItems(c.live);
    if (flashPhase && pass.bCount && drawn.pFlashAhead && drawn.pFlashAhead->nGen == generation) {
        // Drawn ahead of this state's save and written when it became durable: when it shows
        // exactly what this pass would and is still the last picture on the line, the pass only
        // does its bookkeeping.
        const std::shared_ptr<CFlashAheadPicture> ahead = std::move(drawn.pFlashAhead);
        drawn.pFlashAhead.reset();
        if (ahead->items == flash && c.slot.TakeWritten(generation)) {
            ClearFlashItemsOfDisabled(c.live, ahead->disabled);
            CountFlashPasses(c.live, ahead->counted);
            drawn.strLastPicture = ahead->text;
            drawn.pDrawnState = shown.pState;
            drawn.nDrawnGen = generation;
            return true;
        }
    }
    const CRtdPicture picture =
        BuildRtdText(*shown.pState, flashPhase, flashPhase ? &flash : nullptr);
    ClearFlashItemsOfDisabled(c.live, picture.disabled);
    if (flashPhase && pass.bCount) CountFlashPasses(c.live, picture.counted);
    // The state a save has replaced goes away after this picture, not in GetShownState.
    drawn.pDrawnState = shown.pState;
    drawn.nDrawnGen = generation;
    if (!drawn.IsNewPicture(picture.text, pass.bOnlyIfChanged)) return false;

    const int length = static_cast<int>(picture.text.size());
    // Through the slot: never after a picture of a newer state written ahead.
    c.slot.WritePass(generation, [&] {
        if (c.run.nKind == kPortNetwork)
            return c.line.WriteLatest(kRtdPictureKey, picture.text.data(), length) >= 0;
        return c.line.ERTDSendData(1, reinterpret_cast<const unsigned char*>(picture.text.data()),
                                   length, 2, 1, 0) >= 0;
    });
    return true;
}
}  // namespace

OutputType RtdOutputType() {
    // RTD over a network line is redrawn every 5 s only.
    return {kOutputRtd, false, nullptr, &RtdDraw, &RtdFlashAhead, true, false, true};
}
