#pragma once

#include "app/model/motion/StepCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qvx_sam {
class StorageRecordSet;
}

namespace qvx_drive {

class IDataRequester;
class IStorageTransfer;
class Sequence;
class Step;

// The motion program of one adapter as the image the drive's motion engine
// executes, in storage area 2: a header with the area table and a CRC,
// then the index area (0) and the program area (1), each a table of
// sixteen sequences and their step records. The texts the image has no room
// for go into the adapter's storage-area image. It also sends one step to
// the drive's dynamic-step area (1) and gives the word offset of a step.
//
// Nothing from the drive is trusted: every extent of an image read back is
// checked against the bytes read, and a program that does not fit its area
// or whose references do not fit their fields is refused before anything
// is put.
class ProgramImage {
public:
    static constexpr int kMaxAreas = 16;
    static constexpr int kSequenceSlots = 16;
    // Header, a table of two areas, four zero bytes and the CRC: area data
    // begins at word 75.
    static constexpr std::size_t kHeaderBytes = 150;
    // The smallest area offset (in words) an image may name: below it lie
    // the name, the words and the area table.
    static constexpr uint32_t kFirstAreaWord = 64;
    static constexpr const char* kProgramName = "Packed I1S1";
    static constexpr const char* kCompilerName = "Compiler Header";

    struct AreaEntry {
        uint32_t offset = 0;  // words from the start of the image
        uint32_t size = 0;    // words
    };
    struct Header {
        std::string name;
        uint16_t formatWord1 = 0;
        uint16_t formatWord2 = 0;
        uint16_t capacity = 0;  // largest size of one area, in words
        uint16_t areaCount = 0;
        uint16_t storedCrc = 0;
        std::array<AreaEntry, kMaxAreas> areas{};
    };
    // A record table entry: the code and the record's words with its header.
    struct RecordEntry {
        uint8_t code;
        uint8_t words;
    };

    explicit ProgramImage(IDataRequester* adapter) : m_adapter(adapter) {}
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;
    virtual ~ProgramImage() = default;

    // Reads the program into the adapter's motion cache (cleared first). An
    // empty or unrecognised program gives the default header and an empty
    // cache, and true; a failed read of the whole image or a CRC that does
    // not match gives false with an empty cache.
    virtual bool ReadFromDrive();
    // Encodes the cache into storage area 2 with one put. False, with
    // nothing put and the texts in the storage-area image as they were, when
    // the area has no size, the program does not fit, a reference does not
    // fit its field or the put fails.
    virtual bool WriteToDrive();
    // Puts a Home or Move step into the dynamic-step area (storage area 1),
    // without texts; any other step is refused.
    virtual bool SendDynamicStep(Step* step);
    // The word offset of the step's record in its sequence; 0 when the area,
    // the sequence or the step is not there.
    virtual int GetStepOffset(int area, int sequenceNumber, Step* step);
    // The words every step of the area's sixteen sequences takes (the
    // sequences are made as it goes); 0 for an area other than 0 or 1.
    uint16_t GetAreaRecordWords(int area);
    // The words the area takes in the image as it is written (the write's
    // record tables, whatever the format word): its two header words and a
    // two-word table entry for each sequence up to the last used one, then
    // the records; 0 for an area with no steps.
    // `withSequence` (0..15, or -1 for none) counts as used, so that a step
    // about to be added to it is measured with its table entry.
    uint16_t GetAreaWords(int area, int withSequence = -1);

    // CRC-16/XMODEM over the image's first 128 bytes and each area's data of
    // the header's table; with an extra value, that value follows low byte
    // first, and an extra value of 0 gives 0 without computing. 0 when the
    // table names data beyond the image.
    uint16_t ComputeCrc(std::span<const uint8_t> image, bool withExtra, uint16_t extra) const;
    // Takes the header from the image's first bytes; false when it is not
    // usable (the header then stays as it was).
    bool ParseHeader(std::span<const uint8_t> bytes);
    // Name, words, area table, zeros and CRC (high byte first) into the
    // image; false when the image is too small for them.
    bool WriteHeader(std::span<uint8_t> image);
    // Encodes the cache's area at the byte position of the image buffer and
    // enters its size in the header; false when it does not fit.
    bool EncodeArea(int area, std::size_t position);
    // Decodes the area at the byte position of the image buffer into the
    // cache; false when its sequence table is not sound (the sequences read
    // before stay).
    bool DecodeArea(int area, std::size_t position);

    void StoreSequenceName(const Sequence& sequence) { m_codec.StoreSequenceName(sequence); }
    void LoadSequenceName(Sequence& sequence) { m_codec.LoadSequenceName(sequence); }

    IDataRequester* GetAdapter() const { return m_adapter; }
    const Header& GetHeader() const { return m_header; }
    // The image last read from or written to the drive.
    const std::vector<uint8_t>& GetBytes() const { return m_image; }
    // The drive's image capacity (bytes) and area capacity (words), read
    // from the drive-values model on first use.
    uint32_t GetImageCapacity();
    uint16_t GetAreaCapacity();

private:
    struct StepItem {
        Step* step = nullptr;
        int stepIndex = 0;
        uint32_t wordOffset = 0;
        uint16_t reference = StepCodec::kNoReference;
    };
    struct UsedSequence {
        Sequence* sequence = nullptr;
        int number = 0;
    };

    // Makes sure the transfers the image reads exist, takes the two
    // capacities and makes the storage-area loader exist (which loads the
    // user storage area); once.
    void Prepare();
    IStorageTransfer* Storage() const;
    qvx_sam::StorageRecordSet* Texts() const;
    void ResetCodec(bool storeTexts);
    void UseTable(std::span<const RecordEntry> table) { m_table = table; }
    const RecordEntry* FindEntry(uint8_t code) const;
    std::size_t TableWords(const Step* step) const;
    void SetDefaultHeader();
    void GiveCacheTheHeader();

    uint32_t EncodeReference(const Step& step) const;
    uint32_t StepOffsetOf(const Step* target) const;
    uint32_t UsedNumberOf(const Sequence* target) const;
    Step* StepAtOffset(uint16_t offset) const;
    Sequence* UsedSequenceOf(uint16_t number) const;
    void ResolveReferences();

    IDataRequester* m_adapter;
    bool m_prepared = false;
    uint32_t m_imageCapacity = 0;
    uint16_t m_areaCapacity = 0;
    Header m_header;
    std::vector<uint8_t> m_image;
    int m_currentArea = 0;
    int m_currentSequence = 0;
    int m_currentStep = 0;
    StepCodec m_codec;
    std::span<const RecordEntry> m_table;
    std::vector<UsedSequence> m_used;
    std::vector<StepItem> m_items;
};

// Makes the program images; tests replace it. Answers the factory it
// replaces; an empty factory restores the plain image.
using ProgramImageFactory = std::function<std::unique_ptr<ProgramImage>(IDataRequester*)>;
ProgramImageFactory SetProgramImageFactory(ProgramImageFactory factory);
std::unique_ptr<ProgramImage> MakeProgramImage(IDataRequester* adapter);

}  // namespace qvx_drive
