#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qvx_sam {
class StorageRecordSet;
}

namespace qvx_drive {

class Action;
class Move;
class Sequence;
class Step;

// The record codes of the motion-program image.
enum RecordCode : uint8_t {
    kNoRecord = 0x00,
    kHomeRecord = 0x10,
    kMoveRecord = 0x20,
    kRegDyadicRecord = 0x30,
    kRegUnaryRecord = 0x31,
    kBitSetDyadicRecord = 0x32,
    kBitSetUnaryRecord = 0x33,
    kParamSelectRecord = 0x40,
    kModifyDynamicsRecord = 0x42,
    kWaitRecord = 0x50,
    kRegisterTestRecord = 0x51,
    kBitSetWaitRecord = 0x52,
    kBitSetTestRecord = 0x53,
    kFlowRecord = 0x70,
};

// The record code of the step's kind; kNoRecord for a step the image holds
// no record of (a stop, a label, an invalid step) and for null.
uint8_t GetRecordCode(const Step* step);
// The words of a record's body (without its header word); 0 for a code
// that is not a record code.
std::size_t GetRecordBodyWords(uint8_t code);

// Writes the body of one step record of the motion-program image from a
// step and reads it back into a new step, converting drive units into the
// drive's counts and fixed-point dynamics. The texts the image has no room
// for (comments, label and sequence names, index names, the index a program
// step refers to) go into the records of the drive's user storage area.
// Every body field is little-endian.
//
// A conversion into a field of fixed width saturates at the field's limits;
// a result that is not finite (a zero scale, rate or velocity divides)
// writes 0.
class StepCodec {
public:
    // The reference of a record that has none.
    static constexpr uint16_t kNoReference = 0xFFFF;
    // A target that is set but cannot be found: all bits of the field set.
    static constexpr uint32_t kTargetNotFound = 0xFFFFFFFF;

    struct Scales {
        double position = 1.0;    // drive units per count
        double updateRate = 0.0;  // motion updates per second
    };
    struct Decoded {
        std::unique_ptr<Step> step;  // null: the record gives no valid step
        uint16_t reference = kNoReference;
    };

    // Area 0, sequence 0; the texts and the store-texts flag stay.
    void Reset();
    // The record set the texts go to and come from; null keeps none.
    void SetTexts(qvx_sam::StorageRecordSet* texts) { m_texts = texts; }
    void SetStoreTexts(bool on) { m_storeTexts = on; }
    bool GetStoreTexts() const { return m_storeTexts; }
    void SetArea(int area) { m_area = area; }
    int GetArea() const { return m_area; }
    void SetSequence(int number) { m_sequence = number; }
    int GetSequence() const { return m_sequence; }
    void SetScales(const Scales& scales) { m_scales = scales; }
    const Scales& GetScales() const { return m_scales; }

    // Writes the body of the step's record of that code into `body` (at
    // least the code's body words) and stores the step's texts. `reference`
    // is the resolved target: a word offset or a sequence number,
    // kTargetNotFound, or 0 when the step has no target. False when the step
    // is not of the code, the body is too small, the step index does not fit
    // the texts' key, or the reference does not fit its field.
    bool Encode(uint8_t code, const Step& step, int stepIndex, uint32_t reference, std::span<uint8_t> body);
    // Reads the body of a record of that code. A decoded action that is not
    // valid gives no step; a valid one gets its texts from the step index.
    // A body shorter than the code's gives no step.
    Decoded Decode(uint8_t code, std::span<const uint8_t> body, int stepIndex);

    // The Move record: layout, dynamics and, with store-texts on, the index
    // texts (area 0) or the index reference of a program step that refers
    // to an index move below 32 (`referencedIndex`, -1 for none).
    bool EncodeMoveRecord(const Move& move, int stepIndex, int referencedIndex, std::span<uint8_t> body);
    Decoded DecodeMoveRecord(int stepIndex, std::span<const uint8_t> body);
    // The 10-word dynamics block of velocity, acceleration and deceleration.
    void EncodeDynamics(double velocity, double acceleration, double deceleration, std::span<uint8_t> block) const;
    void DecodeDynamics(std::span<const uint8_t> block, double& velocity, double& acceleration,
                        double& deceleration) const;

    // The comment record, or for a label the label record, of a step of the
    // current area and sequence; only with store-texts on.
    void StoreStepTexts(const Action& action, int stepIndex);
    void LoadStepTexts(Action& action, int stepIndex) const;
    // Whether the sequence holds a label record at the step index.
    bool HasLabelTexts(int stepIndex) const;
    // The sequence-name record of a sequence of the current area.
    void StoreSequenceName(const Sequence& sequence);
    void LoadSequenceName(Sequence& sequence) const;

private:
    uint32_t StepKey(int stepIndex) const;

    qvx_sam::StorageRecordSet* m_texts = nullptr;
    bool m_storeTexts = true;
    int m_area = 0;
    int m_sequence = 0;
    Scales m_scales;
};

}  // namespace qvx_drive
