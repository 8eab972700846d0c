/*
 * Packs a scope signal's two constant table words into one integer.
 */
#include "app/model/transfer/SignalWordPair.h"

#include "app/model/transfer/SignalsTransfer.h"

namespace qvx_drive {

int32_t GetSignalWordPair(int signal)
{
    if (signal < 1 || signal >= SignalsTransfer::kSignalCount)
        return 0;
    const ScopeSignalRow& row = SignalsTransfer::GetTableRow(signal);
    // Signal 1 has words 58 and 59, giving 0x003B003A.
    const uint32_t pair = (static_cast<uint32_t>(row.word2) << 16) | static_cast<uint32_t>(row.word1);
    return static_cast<int32_t>(pair);
}

}  // namespace qvx_drive
