/*
 * Simulates a drive's scope trace: a write of the set-up block arms it, and reads of the trace
 * block then report a state and word count and hand out recorded words. TakeSetUp chooses the
 * source at each arming: a live source if it accepts the set-up, else a generated stream, else a
 * fixed recording. Read sends each request through Status and TakeWords, which share one cursor
 * counted from the arming. Serial handlers and CANopen callbacks work on the same State under its
 * mutex, so a word taken through one is gone for the other.
 */
#include "tools/drivesim/ScopeTraceRecorder.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {
namespace scope_trace_recorder {

// The packet reads of the drive from level 47: words read in all, and the
// recorded words one of them holds at most (the rest is the 32-bit status
// and the count word).
struct PacketRead {
    std::size_t words;
    std::size_t samples;
};
// Each size is its sample count plus three words, as in 28 = 25 + 3. The order matters too,
// because CanObject turns a sub-index into a position in this table.
constexpr PacketRead kPacketReads[] = {
    {28, 25}, {56, 53}, {105, 102}, {154, 151}, {182, 179}, {203, 200}, {255, 252},
};
constexpr std::size_t kStatusWords = 2;
constexpr std::size_t kChunkHeaderWords = 3;
// Three header words and up to 127 recorded words.
constexpr std::size_t kLargestChunkRead = 130;
// The trace selectors' words in the set-up image, and the buffer size (the
// words one captured trace holds).
constexpr std::size_t kSelectorOffset = 18;
// A byte offset like the one above; the selectors begin right behind this word and run to the end
// of the 34-byte image, which leaves room for eight.
constexpr std::size_t kBufferSizeOffset = 16;
constexpr std::uint32_t kStreamedTraceMode = 2;

// Appends the low 16 bits, low byte first. Higher bits are dropped, so callers limit a count to
// 0xFFFF beforehand.
void PutWord(std::vector<std::uint8_t>& image, std::uint32_t value)
{
    image.push_back(static_cast<std::uint8_t>(value & 0xFF));
    image.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace scope_trace_recorder
}  // namespace

// Held by shared pointer, so a callback that still runs keeps it alive after the recorder is
// destroyed. The mutex is not recursive: TakeSetUp and Read lock it themselves and must not be
// called with it held.
struct ScopeTraceRecorder::State {
    explicit State(std::uint32_t featureLevel) : level(featureLevel) {}

    std::uint8_t TakeSetUp(const std::vector<std::uint8_t>& data);
    Answer Read(const Request& request);
    // The state word and the recorded word count a status read reports
    // (lock held); `poll` counts the read against the busy polls.
    std::pair<std::uint32_t, std::uint32_t> Status(bool poll);
    // The next `n` recorded words (lock held), zero-padded; how many were
    // recorded words.
    std::size_t TakeWords(std::vector<std::uint8_t>& image, std::size_t n);

    // Words that can be read now (lock held).
    std::size_t Readable();
    // The index is ignored for a live source, whose oldest word is removed by the call. Call it
    // only while Readable is not 0, since the recording is indexed unchecked.
    std::uint16_t WordAt(std::size_t index) const;

    // Constant, and therefore read without the lock.
    const std::uint32_t level;
    mutable std::mutex lock;
    // The Polls fields are settings that last; the Left fields are countdowns that TakeSetUp
    // reloads from them at each arming.
    std::size_t partialPolls = 0;
    std::size_t partialWords = 0;
    std::size_t partialLeft = 0;
    Generator generator;
    double rate = 0.0;
    Clock clock;
    bool streaming = false;
    std::shared_ptr<LiveSource> live;
    bool liveArmed = false;
    std::chrono::steady_clock::time_point streamStart{};
    // What the test supplied last. An arming copies it to `recording`, so a new recording does not
    // disturb a trace being read.
    std::vector<std::uint16_t> pending;
    std::vector<std::uint16_t> recording;
    // Keeps its full size for good, which is why the fixed offsets into it are read without a
    // check.
    std::vector<std::uint8_t> setUp = std::vector<std::uint8_t>(kSetUpBytes, 0);
    bool armed = false;
    std::size_t busyPolls = 0;
    std::size_t busyLeft = 0;
    // Words handed out since the arming, and so also the index of the next one.
    std::size_t cursor = 0;
    std::size_t armings = 0;
    std::size_t sampleReads = 0;
    std::size_t refused = 0;
    std::size_t largest = 0;
};

std::uint8_t ScopeTraceRecorder::State::TakeSetUp(const std::vector<std::uint8_t>& data)
{
    std::lock_guard guard(lock);
    // Refused before anything changes: the trace armed earlier goes on as it was and the arming is
    // not counted.
    if (data.empty() || data.size() > kSetUpBytes)
        return kStatusRefused;
    // A short write replaces the leading bytes only; the rest stay as earlier set-ups left them.
    std::copy(data.begin(), data.end(), setUp.begin());
    // A copy and not a move, so that the next arming can play the same words again.
    recording = pending;
    // A captured trace ends when the drive's buffer is full: what the test
    // recorded past it is never part of this trace.
    const std::uint32_t mode = setUp[0] | setUp[1] << 8;
    const std::size_t buffer =
        setUp[scope_trace_recorder::kBufferSizeOffset] | setUp[scope_trace_recorder::kBufferSizeOffset + 1] << 8;
    // With a buffer of 600 words a recording of 1000 is cut to 600; one of 400 stays whole.
    if (mode != scope_trace_recorder::kStreamedTraceMode && buffer != 0 && recording.size() > buffer)
        recording.resize(buffer);
    cursor = 0;
    armed = true;
    busyLeft = busyPolls;
    partialLeft = partialPolls;
    // The source sees the merged image and not just the bytes of this write. Its acceptance rules
    // out the stream below.
    liveArmed = live && live->Arm(setUp);
    streaming = !liveArmed && generator && rate > 0.0 && mode == scope_trace_recorder::kStreamedTraceMode;
    if (streaming)
        streamStart = clock ? clock() : std::chrono::steady_clock::now();
    ++armings;
    return kStatusSuccess;
}

// The order of the cases is the order a host sees them in: not armed, busy, then the source's own
// state, and for a fixed recording the partial polls before completion.
std::pair<std::uint32_t, std::uint32_t> ScopeTraceRecorder::State::Status(bool poll)
{
    if (!armed)
        return {1, 0};
    // With busyPolls at 2, two polls answer state 1 and the third gets past this. Reads that fetch
    // samples pass `poll` as false and leave the countdown alone.
    if (busyLeft != 0) {
        if (poll)
            --busyLeft;
        return {1, 0};
    }
    if (liveArmed) {
        // For a captured trace of 600 words with 100 read, 100 + 500 still reports 600, while a
        // running stream reports just what is waiting.
        const std::uint32_t state = live->TraceState();
        // A capture's count is its size, the words read included.
        const std::size_t words = state == 0 ? cursor + Readable() : Readable();
        // The count travels in one 16-bit word; without the limit 65536 would arrive as 0.
        return {state, static_cast<std::uint32_t>(std::min<std::size_t>(words, 0xFFFF))};
    }
    if (streaming)
        return {2, static_cast<std::uint32_t>(std::min<std::size_t>(Readable(), 0xFFFF))};
    if (partialLeft != 0) {
        if (poll)
            --partialLeft;
        // Never more than the recording holds: 500 partial words on a recording of 300 report 300.
        return {2, static_cast<std::uint32_t>(std::min({partialWords, recording.size(), std::size_t{0xFFFF}}))};
    }
    return {0, static_cast<std::uint32_t>(std::min<std::size_t>(recording.size(), 0xFFFF))};
}

std::size_t ScopeTraceRecorder::State::Readable()
{
    // While the drive is busy nothing can be read, so a sample read then gets zeros and the cursor
    // stays put.
    if (!armed || busyLeft != 0)
        return 0;
    if (liveArmed)
        return live->Readable();
    if (!streaming)
        return cursor < recording.size() ? recording.size() - cursor : 0;
    const auto now = clock ? clock() : std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - streamStart).count();
    // Half a second at 1000 words a second makes 500 words; with the cursor at 200, 300 are left
    // to read. A started word is cut off, and the floor of 0 keeps a clock behind the start from
    // giving a negative value, which has no defined conversion to an unsigned type.
    const auto recorded = static_cast<std::size_t>(std::max(0.0, seconds * rate));
    return recorded > cursor ? recorded - cursor : 0;
}

std::uint16_t ScopeTraceRecorder::State::WordAt(std::size_t index) const
{
    if (liveArmed)
        return live->Take();
    return streaming ? generator(index) : recording[index];
}

// Appends exactly `n` words whatever is available. The cursor moves for recorded words only, not
// for padding.
std::size_t ScopeTraceRecorder::State::TakeWords(std::vector<std::uint8_t>& image, std::size_t n)
{
    std::size_t taken = 0;
    // Asked once before the loop, so words a stream gains during the copy wait for the next read.
    std::size_t readable = Readable();
    for (std::size_t i = 0; i < n; ++i) {
        if (readable != 0) {
            scope_trace_recorder::PutWord(image, WordAt(cursor++));
            --readable;
            ++taken;
        } else {
            scope_trace_recorder::PutWord(image, 0);
        }
    }
    return taken;
}

Answer ScopeTraceRecorder::State::Read(const Request& request)
{
    std::lock_guard guard(lock);
    // Comes before the size checks, so a refused read moves the source on as well.
    if (live)
        live->OnTraceRead();
    const std::size_t words = request.words;
    Answer answer;
    if (level < kPacketLevel) {
        if (words == 0 || words > scope_trace_recorder::kLargestChunkRead) {
            ++refused;
            answer.status = kStatusRefused;
            return answer;
        }
        // Only the short reads of one or two words count as polls. The status is taken before any
        // words, so the count still includes those this read carries away.
        const auto [state, count] = Status(words <= 2);
        const std::uint32_t header[scope_trace_recorder::kChunkHeaderWords] = {state, count, 0};
        // A read of one word gets the state alone, and one of two the state and the count.
        for (std::size_t i = 0; i < std::min(words, scope_trace_recorder::kChunkHeaderWords); ++i)
            scope_trace_recorder::PutWord(answer.data, header[i]);
        if (words > scope_trace_recorder::kChunkHeaderWords) {
            TakeWords(answer.data, words - scope_trace_recorder::kChunkHeaderWords);
            ++sampleReads;
        }
        largest = std::max(largest, words);
        return answer;
    }
    // Polls end here and touch neither the sample read counter nor the largest read.
    if (words == scope_trace_recorder::kStatusWords) {
        const auto [state, count] = Status(true);
        scope_trace_recorder::PutWord(answer.data, state);
        scope_trace_recorder::PutWord(answer.data, count);
        return answer;
    }
    // The size must match an entry exactly; a read of 30 words is refused, not rounded to 28.
    const auto read =
        std::find_if(std::begin(scope_trace_recorder::kPacketReads), std::end(scope_trace_recorder::kPacketReads),
                     [&](const scope_trace_recorder::PacketRead& r) { return r.words == words; });
    if (read == std::end(scope_trace_recorder::kPacketReads)) {
        ++refused;
        answer.status = kStatusRefused;
        return answer;
    }
    const auto [state, count] = Status(false);
    scope_trace_recorder::PutWord(answer.data, state);
    scope_trace_recorder::PutWord(answer.data, count);
    std::size_t available = Readable();
    if (streaming) {
        // A streamed packet holds whole sample rows: one word per selector
        // the set-up names.
        std::size_t rowWords = 0;
        // A selector counts when either of its bytes is set.
        for (std::size_t at = scope_trace_recorder::kSelectorOffset; at + 1 < setUp.size(); at += 2)
            rowWords += (setUp[at] | setUp[at + 1]) != 0 ? 1 : 0;
        // With no selector set a row is taken as one word, which avoids a division by zero.
        rowWords = std::max<std::size_t>(rowWords, 1);
        // With three selectors and 100 words waiting, a packet for 25 samples carries 25 / 3 * 3 =
        // 24, so no row is split between packets.
        available = std::min(available, read->samples) / rowWords * rowWords;
    }
    scope_trace_recorder::PutWord(answer.data, static_cast<std::uint32_t>(std::min(read->samples, available)));
    // Takes no more than the count word announced; anything beyond stays at the front for the next
    // packet.
    const std::size_t taken = TakeWords(answer.data, std::min(read->samples, available));
    // Fills the packet up, because the answer must have the requested length however few words
    // there were.
    for (std::size_t i = taken; i < read->samples; ++i)
        scope_trace_recorder::PutWord(answer.data, 0);
    ++sampleReads;
    largest = std::max(largest, words);
    return answer;
}

std::optional<ScopeTraceRecorder::CanObjectRead> ScopeTraceRecorder::CanObject(std::uint32_t level,
                                                                               std::uint8_t subIndex)
{
    using namespace scope_trace_recorder;
    if (level >= kPacketLevel) {
        if (subIndex == 1)
            return CanObjectRead{static_cast<std::uint8_t>(kStatusWords), 0};
        // Sub-index 3 picks the second entry, a read of 56 words, and 9 is past the end of the
        // table.
        if (subIndex >= 2 && subIndex - 2u < std::size(kPacketReads))
            return CanObjectRead{static_cast<std::uint8_t>(kPacketReads[subIndex - 2].words), 0};
        return std::nullopt;
    }
    // Sub-index 2 reads two words and skips two bytes, which leaves the word count.
    if (subIndex >= 1 && subIndex <= kChunkHeaderWords)
        return CanObjectRead{subIndex, 2u * (subIndex - 1u)};
    // Sub-index 130 reads 130 words and drops the 6 header bytes, leaving 254 bytes or 127
    // recorded words.
    if (subIndex > kChunkHeaderWords && subIndex <= kLargestChunkRead)
        return CanObjectRead{subIndex, 2u * kChunkHeaderWords};
    return std::nullopt;
}

ScopeTraceRecorder::ScopeTraceRecorder(DriveSimulator& drive, std::uint32_t level)
    : drive_(drive),
      s_(std::make_shared<State>(level))
{
    // The handlers capture this copy and not the recorder itself, so they hold no pointer to an
    // object that may be gone.
    std::shared_ptr<State> s = s_;
    DriveSimulator* d = &drive;
    drive.SetCommandHandler(kSetUpIndex, [s, d](const std::vector<std::uint8_t>& data) {
        const std::uint8_t status = s->TakeSetUp(data);
        if (status == kStatusSuccess) {
            // The set-up reads back as written.
            std::vector<std::uint8_t> image;
            {
                // Copied under the lock but handed over after its release, so the drive is not
                // called with the lock held. The copy is the full image even after a short write.
                std::lock_guard guard(s->lock);
                image = s->setUp;
            }
            d->SetBlockImage(kSetUpIndex, std::move(image));
        }
        return status;
    });
    drive.SetReadHandler(kTraceIndex, [s](const Request& request) { return s->Read(request); });
}

ScopeTraceRecorder::~ScopeTraceRecorder()
{
    // Uses the drive by reference, so the drive must outlive the recorder.
    drive_.SetCommandHandler(kSetUpIndex, {});
    drive_.SetReadHandler(kTraceIndex, {});
}

void ScopeTraceRecorder::ServeCan(CanOpenNode& node)
{
    const std::shared_ptr<State> s = s_;
    // Counted in an unsigned, since a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (unsigned sub = 1; sub <= 0xFF; ++sub) {
        const auto subIndex = static_cast<std::uint8_t>(sub);
        const std::optional<CanObjectRead> read = CanObject(s->level, subIndex);
        if (!read)
            continue;
        served_.Serve(node, kTraceObject, subIndex,
                      [s, read = *read](std::vector<std::uint8_t>* value) -> std::uint32_t {
                          Request request;
                          request.index = kTraceIndex;
                          request.words = read.words;
                          const Answer answer = s->Read(request);
                          // The size is checked before the skip, which would otherwise form an
                          // iterator past the end of the answer.
                          if (answer.status != kStatusSuccess || answer.data.size() < read.skip)
                              return CanOpenNode::kAbortNotStored;
                          value->assign(answer.data.begin() + static_cast<std::ptrdiff_t>(read.skip),
                                        answer.data.end());
                          return 0;
                      },
                      {});
    }
    const std::optional<CatalogBlock> setUp = FindCatalogObject(kSetUpObject);
    const CatalogLayout* layout = setUp ? setUp->LayoutAt(s->level) : nullptr;
    // Without a layout for this level only the trace objects are served.
    if (layout == nullptr)
        return;
    DriveSimulator* d = &drive_;
    for (unsigned sub = 1; sub <= 0xFF; ++sub) {
        const auto subIndex = static_cast<std::uint8_t>(sub);
        const std::optional<CatalogField> field = FieldAt(*layout, subIndex);
        if (!field)
            continue;
        served_.Serve(node, kSetUpObject, subIndex, {},
                      [s, d, offset = field->offset](const std::vector<std::uint8_t>& value) -> std::uint32_t {
                          // A two-byte field at offset 16 becomes an 18-byte write: bytes 0 to 15
                          // from the current image, then the new value. TakeSetUp leaves the bytes
                          // behind it unchanged.
                          std::vector<std::uint8_t> leading;
                          {
                              // Released before WriteCommand, whose handler ends in TakeSetUp and
                              // takes the same lock.
                              std::lock_guard guard(s->lock);
                              leading.assign(s->setUp.begin(), s->setUp.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                                      offset, s->setUp.size())));
                          }
                          leading.insert(leading.end(), value.begin(), value.end());
                          const std::optional<std::uint8_t> status = d->WriteCommand(kSetUpIndex, leading);
                          return status ? CanOpenNode::CommandResult(*status) : CanOpenNode::kAbortNotStored;
                      });
    }
}

void ScopeTraceRecorder::SetRecording(std::vector<std::uint16_t> words)
{
    std::lock_guard guard(s_->lock);
    s_->pending = std::move(words);
}

void ScopeTraceRecorder::SetBusyPolls(std::size_t polls)
{
    std::lock_guard guard(s_->lock);
    s_->busyPolls = polls;
}

void ScopeTraceRecorder::SetPartialPolls(std::size_t polls, std::size_t words)
{
    std::lock_guard guard(s_->lock);
    s_->partialPolls = polls;
    s_->partialWords = words;
}

void ScopeTraceRecorder::SetLiveSource(std::shared_ptr<LiveSource> source)
{
    std::lock_guard guard(s_->lock);
    s_->live = std::move(source);
    // The new source has not been armed, and a null one must not be called, so the live path stays
    // closed until the next arming.
    s_->liveArmed = false;
}

// Whether a trace streams is decided when it is armed, so a stream set afterwards starts with the
// next set-up write.
void ScopeTraceRecorder::SetStream(Generator generator, double wordsPerSecond, Clock clock)
{
    std::lock_guard guard(s_->lock);
    s_->generator = std::move(generator);
    s_->rate = wordsPerSecond;
    s_->clock = std::move(clock);
}

std::size_t ScopeTraceRecorder::StreamedWords() const
{
    std::lock_guard guard(s_->lock);
    if (!s_->streaming)
        return 0;
    // Words read plus words waiting, as in 200 + 300 = 500.
    return s_->cursor + s_->Readable();
}

std::size_t ScopeTraceRecorder::Armings() const
{
    std::lock_guard guard(s_->lock);
    return s_->armings;
}

std::vector<std::uint8_t> ScopeTraceRecorder::SetUpImage() const
{
    std::lock_guard guard(s_->lock);
    return s_->setUp;
}

std::size_t ScopeTraceRecorder::WordsDelivered() const
{
    std::lock_guard guard(s_->lock);
    // Zero padding is not included, since the cursor does not move for it.
    return s_->cursor;
}

std::size_t ScopeTraceRecorder::SampleReads() const
{
    std::lock_guard guard(s_->lock);
    return s_->sampleReads;
}

std::size_t ScopeTraceRecorder::RefusedReads() const
{
    std::lock_guard guard(s_->lock);
    return s_->refused;
}

std::size_t ScopeTraceRecorder::LargestRead() const
{
    std::lock_guard guard(s_->lock);
    return s_->largest;
}

}  // namespace drivesim
