#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace qvx_drive {

class IDataRequester;
class Step;

// The motion program image of one adapter, held in storage area 2.
// Reading clears the adapter's motion cache and fetches the area; the
// decoding of the image's header and steps, the encoding for a write and
// the dynamic step are not built yet: WriteToDrive and SendDynamicStep
// answer false, GetStepOffset 0.
class ProgramImage {
public:
    explicit ProgramImage(IDataRequester* adapter) : m_adapter(adapter) {}
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;
    virtual ~ProgramImage() = default;

    // Clears the cache and reads storage area 2; false when the adapter has
    // no storage part, the area is empty or the read fails.
    virtual bool ReadFromDrive();
    virtual bool WriteToDrive();
    virtual bool SendDynamicStep(Step* step);
    virtual int GetStepOffset(int area, int sequenceNumber, Step* step);

    IDataRequester* GetAdapter() const { return m_adapter; }
    // The last bytes read from the drive.
    const std::vector<unsigned char>& GetBytes() const { return m_bytes; }

private:
    IDataRequester* m_adapter;
    std::vector<unsigned char> m_bytes;
};

// Makes the program images; tests replace it. Answers the factory it
// replaces; an empty factory restores the plain image.
using ProgramImageFactory = std::function<std::unique_ptr<ProgramImage>(IDataRequester*)>;
ProgramImageFactory SetProgramImageFactory(ProgramImageFactory factory);
std::unique_ptr<ProgramImage> MakeProgramImage(IDataRequester* adapter);

}  // namespace qvx_drive
