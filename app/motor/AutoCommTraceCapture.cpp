/*
 * Fetches a recording in blocks: ReadVerified queues a read and returns its ticket, and the ticket
 * is polled until the drive has answered. A run calls RequestFirstTraceCount once, then repeats
 * GetNewTraceWords and RequestNextTraceBlock, putting the words found into state.wordsTaken
 * between the two. The state carries the ticket and the samples still expected from one round to
 * the next. The recorded values are not returned here: the worker takes them from the server after
 * the last read.
 */
#include "app/motor/AutoCommTraceCapture.h"

#include "platform/com/ComError.h"

namespace qvx_motor {

namespace {

constexpr std::uint32_t kCountWordLimit = 120;

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

IPellix* Server(IPellix* pellix)
{
    // A missing server becomes E_POINTER and so raises the same _com_error as a failed call.
    if (pellix == nullptr)
        Check(E_POINTER);
    return pellix;
}

bool CountWordProtocol(IPellix* pellix)
{
    LONG available = 0;
    Check(Server(pellix)->IsAvailable(static_cast<LONG>(kTraceCountWord), &available));
    return available != 0;
}

std::uint32_t ReadVerified(IPellix* pellix, std::uint32_t code)
{
    ULONG handle = 0;
    LONG queued = 0;
    Check(Server(pellix)->ReadParameterVerifiedFromDrive(code, &handle, &queued));
    return handle;
}

bool Answered(IPellix* pellix, std::uint32_t ticket)
{
    ULONG status = 0;
    ULONG sent = 0;
    // The wait time is 0, so this looks once and returns; the pauses belong to WaitForAnswer.
    Check(Server(pellix)->MessageVerifiedSentStatus(ticket, &status, 0, &sent));
    return sent != 0;
}

bool Stopped(const TraceCaptureContext& context)
{
    return context.stopped && context.stopped();
}

// Polls the ticket every `milliseconds` until it is answered or the run stops.
void WaitForAnswer(const TraceCaptureContext& context, std::uint32_t ticket, int milliseconds)
{
    // The answer is tested before the stop, so a ticket already answered costs no pause. Without a
    // sleep function the loop polls without a break.
    while (!Answered(context.pellix, ticket) && !Stopped(context)) {
        if (context.sleep)
            context.sleep(milliseconds);
    }
}

void ReportProgress(const TraceCaptureContext& context, const TraceCaptureState& state)
{
    // The test also keeps a run of 0 samples from dividing by zero. With 1440 expected and 720
    // remaining this reports 50; a negative remaining gives more than 100.
    if (context.progress && state.expected > 0)
        context.progress(static_cast<double>(state.expected - state.remaining) * 100.0 /
                         static_cast<double>(state.expected));
}

}  // namespace

TraceReadCodeTable BuildTraceReadCodeTable()
{
    TraceReadCodeTable table;
    for (std::uint32_t words = 1; words <= 123; ++words)
        table[words] = 0x40003 + (words - 1);
    return table;
}

std::uint32_t GetTraceCountCode(IPellix* pellix)
{
    return CountWordProtocol(pellix) ? kTraceCountWord : kTraceStatusWord;
}

std::uint32_t GetTraceReadLimit(IPellix* pellix, int wordsPerSample)
{
    if (CountWordProtocol(pellix))
        return kCountWordLimit;
    // Both limits hold whole samples: 250 is 50 samples of 5 words, 252 is 42 samples of 6.
    return wordsPerSample == 5 ? 250 : 252;
}

std::uint32_t StatusWordReadCode(std::uint32_t words)
{
    // The codes do not rise with the sizes: 0x40085 serves 152 to 179 words.
    if (words == 0)
        return 0x40082;
    // Each bound belongs to the band it closes: 102 words give 0x40086, 103 give 0x40087.
    if (words <= 25)
        return 0x40083;
    if (words <= 53)
        return 0x40084;
    if (words <= 102)
        return 0x40086;
    if (words <= 151)
        return 0x40087;
    if (words <= 179)
        return 0x40085;
    if (words <= 200)
        return 0x40088;
    return 0x40089;
}

std::uint32_t GetTraceReadCode(IPellix* pellix, std::uint32_t words, const TraceReadCodeTable& table)
{
    if (CountWordProtocol(pellix)) {
        const auto entry = table.find(words);
        // The fallback continues the table's own formula: 120 words give 0x4007A either way.
        return entry != table.end() ? entry->second : 0x40002 + words;
    }
    return StatusWordReadCode(words);
}

std::uint32_t RequestFirstTraceCount(IPellix* pellix)
{
    return ReadVerified(pellix, GetTraceCountCode(pellix));
}

std::int32_t GetNewTraceWords(const TraceCaptureContext& context, std::uint32_t& previousRequest)
{
    IPellix* pellix = Server(context.pellix);
    if (CountWordProtocol(pellix)) {
        LONG words = 0;
        PARAMETER_ERRORS error{};
        Check(pellix->GetParameterValueInt(static_cast<LONG>(kTraceCountWord), &words, &error));
        // Subtracting unsigned avoids signed overflow. The result can be negative when the counter
        // is below the last request; the worker takes that as 0.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(words) - previousRequest);
    }
    const std::uint32_t ticket = ReadVerified(pellix, kTraceStatusWord);
    WaitForAnswer(context, ticket, 3);
    ULONG answer = 0;
    ULONG sent = 0;
    Check(pellix->MessageVerifiedSentStatus(ticket, &answer, 0, &sent));
    // Status 1 is success. An unanswered ticket, left by a stop, is not reported as refused.
    if (sent != 0 && answer != 1) {
        previousRequest = 0;
        if (context.refused)
            context.refused();
        return 0;
    }
    LONG status = 0;
    PARAMETER_ERRORS error{};
    Check(pellix->GetParameterValueInt(static_cast<LONG>(kTraceStatusWord), &status, &error));
    previousRequest = 0;
    // The low half of the word is dropped: 0x00FC0000 gives 252 words.
    return status >> 16;
}

void RequestNextTraceBlock(const TraceCaptureContext& context, TraceCaptureState& state, int wordsPerSample,
                           const TraceReadCodeTable& table)
{
    IPellix* pellix = Server(context.pellix);
    // At least 1, because the sample counts below divide by it.
    const auto width = static_cast<std::uint32_t>(wordsPerSample > 0 ? wordsPerSample : 1);
    if (CountWordProtocol(pellix)) {
        std::uint32_t code = kTraceCountWord;
        // Less than one whole sample is not fetched: 5 words at width 6 only ask for the count
        // again.
        if (state.wordsTaken / width == 0) {
            state.previousRequest = 0;
        } else {
            if (state.wordsTaken > kCountWordLimit) {
                state.wordsTaken = kCountWordLimit;
                // Samples come off when they are requested, not when they arrive: a full block at
                // width 6 takes off 20.
                state.remaining -= static_cast<std::int32_t>(kCountWordLimit / width);
                state.previousRequest = kCountWordLimit;
            } else {
                state.remaining -= static_cast<std::int32_t>(state.wordsTaken / width);
                state.previousRequest = state.wordsTaken;
            }
            code = GetTraceReadCode(pellix, state.wordsTaken, table);
            ReportProgress(context, state);
        }
        // The read that brings remaining to exactly 0 is still sent. Below 0 none is, and the
        // ticket stays that of the previous read.
        if (state.remaining >= 0)
            state.ticket = ReadVerified(pellix, code | kTraceReadOption);
        return;
    }

    if (state.wordsTaken / width == 0) {
        state.ticket = ReadVerified(pellix, kTraceStatusWord);
        state.previousRequest = 0;
        return;
    }
    const std::uint32_t limit = width == 5 ? 250 : 252;
    state.previousRequest = 0;
    if (state.wordsTaken > limit) {
        state.previousRequest = state.wordsTaken - limit;
        state.wordsTaken = limit;
    }
    if (state.remaining >= 0)
        state.ticket = ReadVerified(pellix, StatusWordReadCode(state.wordsTaken));
    // The delivered count is read only after the data read is answered, since it describes that
    // read.
    WaitForAnswer(context, state.ticket, 10);
    BYTE delivered[2] = {0, 0};
    Check(pellix->GetParameterValueByteArray(static_cast<LONG>(kTraceDeliveredWords), 2, delivered));
    // Low byte first: the bytes 4 and 1 mean 260 words.
    state.reportedCount = delivered[0] + 256u * delivered[1];
    state.remaining -= static_cast<std::int32_t>(state.reportedCount / width);
    ReportProgress(context, state);
    state.ticket = ReadVerified(pellix, kTraceStatusWord);
}

}  // namespace qvx_motor
