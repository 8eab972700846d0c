#include "app/model/motion/ProgramImage.h"

#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/IDataRequester.h"
#include "app/model/transfer/IStorageTransfer.h"

#include <utility>

namespace qvx_drive {

namespace {

constexpr int kProgramArea = 2;
// The largest program area a drive reports (its resource count is 32 bits;
// nothing beyond 16 MiB is read).
constexpr int kMaxProgramBytes = 16 * 1024 * 1024;

ProgramImageFactory& Factory()
{
    static ProgramImageFactory factory;
    return factory;
}

}  // namespace

bool ProgramImage::ReadFromDrive()
{
    GetMotionCache(m_adapter)->ClearSequences();
    m_bytes.clear();
    IStorageTransfer* storage = m_adapter ? m_adapter->GetStorageTransfer() : nullptr;
    if (!storage)
        return false;
    const int length = storage->GetStorageLength(kProgramArea);
    if (length <= 0 || length > kMaxProgramBytes)
        return false;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length + (length & 1)));
    if (!storage->GetStorage(kProgramArea, bytes.data(), length))
        return false;
    m_bytes = std::move(bytes);
    return true;
}

bool ProgramImage::WriteToDrive()
{
    return false;
}

bool ProgramImage::SendDynamicStep(Step*)
{
    return false;
}

int ProgramImage::GetStepOffset(int, int, Step*)
{
    return 0;
}

ProgramImageFactory SetProgramImageFactory(ProgramImageFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<ProgramImage> MakeProgramImage(IDataRequester* adapter)
{
    if (Factory())
        return Factory()(adapter);
    return std::make_unique<ProgramImage>(adapter);
}

}  // namespace qvx_drive
