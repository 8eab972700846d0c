/*
 * Turns the motor's state into rows of 16-bit scope words. Arm decodes a set-up block into the
 * trace fields and clears the last trace; RecordSample then steps the motor model and builds one
 * row from the chosen signals. A streamed row goes straight into `words`, while any other goes
 * through Capture, which waits for the trigger that TriggerValue reads. The methods share the
 * state's fields without locking, so the caller holds the lock.
 */
#include "tools/drivesim/MovingMotorState.h"

// The moving motor's oscilloscope: the trace set-up it arms, the signals
// it samples and the streamed or triggered capture of them.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/EngineMotion.h"
#include "tools/drivesim/HomingSearch.h"
#include "tools/drivesim/ImageBytes.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

void MovingMotor::State::RecordSample()
{
    const MotorModel::Sample s = model.Step(forced, Holds());
    std::vector<std::uint16_t> row;
    for (const std::uint16_t signal : selectors)
        row.push_back(SignalWord(signal, s));
    // Counts every row built, including those dropped below or ignored by a complete capture.
    ++samples;
    if (!streamed) {
        Capture(row, s);
        return;
    }
    // A row that doesn't fit is dropped whole, so `words` keeps whole rows and a reader can split
    // it by the selector count. `lost` counts words, not rows.
    if (words.size() + row.size() > bufferWords) {
        lost += row.size();
        return;
    }
    words.insert(words.end(), row.begin(), row.end());
}

void MovingMotor::State::Capture(const std::vector<std::uint16_t>& row, const MotorModel::Sample& s)
{
    if (complete || row.empty())
        return;
    if (!triggered) {
        // A trigger counts once the rows before it are all there.
        const std::int64_t value = TriggerValue(s);
        const bool full = words.size() >= preRows * row.size();
        // The previous value must lie strictly on the other side: with a rising threshold of 100,
        // 99 then 100 triggers, but 100 then 101 doesn't. The first sample has no previous value
        // and can't cross.
        const bool crossed = lastTrigger && (risingTrigger ? *lastTrigger < threshold && value >= threshold
                                                           : *lastTrigger > threshold && value <= threshold);
        lastTrigger = value;
        if (triggerAtOnce || (full && crossed)) {
            // No return here: the trigger's own row is stored below as the first of the
            // `postRows`.
            triggered = true;
            postLeft = postRows;
        } else {
            words.insert(words.end(), row.begin(), row.end());
            // Drops the oldest row, so the rows before the trigger slide along. With `preRows` 0
            // the new row itself goes again.
            while (words.size() > preRows * row.size())
                words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(row.size()));
            return;
        }
    }
    if (postLeft != 0) {
        words.insert(words.end(), row.begin(), row.end());
        --postLeft;
    }
    // With `postRows` 0 the capture completes at the trigger without storing its row.
    complete = postLeft == 0;
}

std::uint16_t MovingMotor::State::SignalWord(std::uint16_t signal, const MotorModel::Sample& s) const
{
    const auto low = [](std::int32_t value) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)); };
    const auto high = [](std::int32_t value) {
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
    };
    switch (signal) {
    case moving_motor::kSignalAngle:
        return s.angle;
    case moving_motor::kSignalHall:
        return s.hall;
    case moving_motor::kSignalEncoder:
        return low(s.encoder);
    case moving_motor::kSignalEncoder + 1:
        return high(s.encoder);
    case moving_motor::kSignalCapture:
        return low(s.capture);
    case moving_motor::kSignalCapture + 1:
        return high(s.capture);
    default:
        return ServoWord(signal);
    }
}

// The trigger signal is read by its own selector, so it need not be among the recorded ones. A
// wide one takes its high word from the next selector number. The word 0xFFFF reads as -1 when
// signed, 65535 when not.
std::int64_t MovingMotor::State::TriggerValue(const MotorModel::Sample& s) const
{
    const std::uint32_t lowWord = SignalWord(triggerSelector, s);
    if (!wideTrigger)
        return signedTrigger ? static_cast<std::int16_t>(lowWord) : static_cast<std::int64_t>(lowWord);
    const std::uint32_t value = lowWord | std::uint32_t{SignalWord(static_cast<std::uint16_t>(triggerSelector + 1), s)}
                                              << 16;
    return signedTrigger ? static_cast<std::int32_t>(value) : static_cast<std::int64_t>(value);
}

bool MovingMotor::State::Arm(const std::vector<std::uint8_t>& setUp)
{
    // Drive time is brought up to date before the old set-up is overwritten.
    Advance();
    // Every streamed or captured trace records the motor: in the
    // auto-commutation configuration what the forced angle does, otherwise
    // the loops.
    const std::uint32_t mode = moving_motor::Word(setUp, 0);
    streamed = mode == moving_motor::kStreamedTraceMode;
    triggerAtOnce = mode == moving_motor::kImmediateTraceMode;
    const bool triggeredMode = mode >= moving_motor::kFirstTriggeredMode && mode <= moving_motor::kLastTriggeredMode;
    recording = streamed || triggerAtOnce || triggeredMode;
    skip = moving_motor::Word(setUp, moving_motor::kSkipOffset);
    const std::uint32_t buffer = moving_motor::Word(setUp, moving_motor::kBufferOffset);
    bufferWords = buffer == 0 ? moving_motor::kLargestBuffer : buffer;
    selectors.clear();
    // A zero selector is an unused channel and takes no column, so rows are only as wide as the
    // channels in use.
    for (std::size_t i = 0; i < moving_motor::kSelectors; ++i)
        if (const std::uint32_t signal = moving_motor::Word(setUp, moving_motor::kSelectorOffset + 2 * i); signal != 0)
            selectors.push_back(static_cast<std::uint16_t>(signal));
    // Only whole rows count: 1000 words and 3 selectors give 333 rows. With 100 asked for after
    // the trigger, 233 remain before it.
    const std::size_t rows = selectors.empty() ? 0 : bufferWords / selectors.size();
    postRows = std::min<std::size_t>(moving_motor::Word(setUp, moving_motor::kPostTriggerOffset), rows);
    preRows = triggerAtOnce ? 0 : rows - postRows;
    if (triggerAtOnce)
        postRows = rows;
    // Mode 7 gives kind 3: falling, signed, 16 bits. Mode 8 gives kind 4: rising, unsigned, 32
    // bits.
    const std::uint32_t kind = triggeredMode ? mode - moving_motor::kFirstTriggeredMode : 0;
    risingTrigger = (kind & 1) == 0;
    signedTrigger = kind == 2 || kind == 3 || kind == 6 || kind == 7;
    wideTrigger = kind >= 4;
    triggerSelector = static_cast<std::uint16_t>(moving_motor::Word(setUp, moving_motor::kTriggerSelectorOffset));
    threshold = static_cast<std::int32_t>(moving_motor::Word(setUp, moving_motor::kThresholdOffset) |
                                          moving_motor::Word(setUp, moving_motor::kThresholdOffset + 2) << 16);
    triggered = false;
    complete = false;
    // Forgets the last trace's value, which would otherwise pass for this one's previous sample
    // and could fake a crossing.
    lastTrigger.reset();
    postLeft = 0;
    words.clear();
    sinceSample = 0;
    samples = 0;
    lost = 0;
    Record(Write::Kind::ScopeSetUp, static_cast<std::int32_t>(moving_motor::Word(setUp, 0)));
    return recording;
}

// The oscilloscope's view of the motor.

}  // namespace drivesim
