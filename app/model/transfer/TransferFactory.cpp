/*
 * Keeps one replaceable factory per transfer class, from which TransferManager::CreateTransfer
 * builds its transfers.
 */
#include "app/model/transfer/TransferFactory.h"

#include "app/model/transfer/TransferClass.h"

#include <array>
#include <utility>

namespace qvx_drive {

namespace {
namespace transfer_factory {

std::array<TransferFactory, kTransferClassCount>& Factories()
{
    // Built on first use, so registration works even during static initialisation.
    static std::array<TransferFactory, kTransferClassCount> factories;
    return factories;
}

}  // namespace transfer_factory
}  // namespace

TransferFactory SetTransferFactory(int cls, TransferFactory factory)
{
    if (!IsTransferClass(cls))
        return {};
    // Handing back the old factory lets a caller restore it later.
    return std::exchange(transfer_factory::Factories()[static_cast<std::size_t>(cls)], std::move(factory));
}

const TransferFactory& GetTransferFactory(int cls)
{
    static const TransferFactory none;
    return IsTransferClass(cls) ? transfer_factory::Factories()[static_cast<std::size_t>(cls)] : none;
}

}  // namespace qvx_drive
