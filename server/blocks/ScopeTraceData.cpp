/*
 * Collects a recording in a byte list that callers copy, take or clear while replies are still
 * coming in. Chunk replies are bound directly to sampleList; packets land in packetList, and
 * OnDataReceived moves their payload on. The tables for both forms are generated at compile time.
 * Every method defined here that touches the lists itself takes listLock first.
 */
#include "server/blocks/ScopeTraceData.h"

#include <algorithm>
#include <array>
#include <utility>

#include "server/params/ParameterTables.h"

namespace {
namespace scope_trace_data {

using B = CScopeTraceData;

// 0x40081 - 0x40003 + 1 gives 127 chunk ids.
constexpr std::size_t kChunkCount = B::kLastChunkId - B::kFirstChunkId + 1;

// The packet ids in wire order; the entry at sub-index s carries wire type
// 21 + s.
constexpr uint32_t kPacketOrder[] = {0x40083, 0x40084, 0x40086, 0x40087, 0x40085, 0x40088, 0x40089};

// Derives the type from the position in kPacketOrder, not from the id: 0x40085 is at index 4 and
// gets 27, while 0x40086 at index 2 gets 25. An id outside the list gives 0.
constexpr uint32_t PacketWireType(uint32_t id)
{
    for (uint32_t i = 0; i < std::size(kPacketOrder); ++i)
        if (kPacketOrder[i] == id)
            return 23 + i;
    return 0;
}

// Expands two index packs into one array of 4 + 127 + 7 = 142 members, in ascending id order. All
// chunk ids bind the same sampleList and all packet ids the same packetList.
template <std::size_t... C, std::size_t... P>
consteval auto TraceMembers(std::index_sequence<C...>, std::index_sequence<P...>)
{
    return std::array<MemberDecl, 4 + sizeof...(C) + sizeof...(P)>{
        MemberDecl{0x40000, wire::kU16, wire::kU16, Member<&B::traceState>},
        MemberDecl{0x40001, wire::kU16, wire::kU16, Member<&B::traceSampleCount>},
        MemberDecl{0x40002, wire::kU16, wire::kU16, Member<&B::thirdTraceWord>},
        MemberDecl{B::kFirstChunkId + static_cast<uint32_t>(C), wire::kBytes, wire::kBytes, Member<&B::sampleList>}...,
        MemberDecl{0x40082, wire::kU32, wire::kU32, Member<&B::traceWord>},
        MemberDecl{B::kFirstPacketId + static_cast<uint32_t>(P), PacketWireType(B::kFirstPacketId + P),
                   PacketWireType(B::kFirstPacketId + P), Member<&B::packetList>}...,
    };
}

constexpr auto kMembers = TraceMembers(std::make_index_sequence<kChunkCount>(), std::make_index_sequence<7>());

constexpr LayoutRow kCommon = Row().Object(0x20B0, 0xB0).Access(1);

template <std::size_t... C>
consteval auto LayoutARows(std::index_sequence<C...>)
{
    return std::array<LayoutRow, 3 + sizeof...(C)>{Row(0x40000), Row(0x40001), Row(0x40002),
                                                   Row(B::kFirstChunkId + static_cast<uint32_t>(C))...};
}

constexpr auto kLayoutA = MakeLayout(kCommon, LayoutARows(std::make_index_sequence<kChunkCount>()));

// The packet rows must keep the order of kPacketOrder, because the wire types are derived from it;
// 0x40085 therefore comes after 0x40087.
constexpr auto kLayoutB = MakeLayout(kCommon, {
                                                  Row(0x40082),
                                                  Row(0x40083).UnpackAction(2),
                                                  Row(0x40084).UnpackAction(2),
                                                  Row(0x40086).UnpackAction(2),
                                                  Row(0x40087).UnpackAction(2),
                                                  Row(0x40085).UnpackAction(2),
                                                  Row(0x40088).UnpackAction(2),
                                                  Row(0x40089).UnpackAction(2),
                                              });

constexpr LayoutLevel kLevels[] = {{1, kLayoutA}, {47, kLayoutB}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace scope_trace_data
}  // namespace

CScopeTraceData::CScopeTraceData() : CParameterData(scope_trace_data::kTables) {}

int32_t CScopeTraceData::GetRawValue(uint32_t id, uint32_t& value)
{
    if (id < kFirstChunkId || id > kLastChunkId)
        return CParameterData::GetRawValue(id, value);
    std::lock_guard guard(listLock);
    // Each chunk id stands for two bytes: 0x40005 starts at byte 4 and needs at least 6 bytes in
    // the list. Bytes 0x34 0x12 there read as 0x1234.
    const std::size_t at = std::size_t{2} * (id - kFirstChunkId);
    if (sampleList.size() < at + 2)
        return kBlockUnsuitable;
    value = static_cast<uint32_t>(sampleList[at] | (sampleList[at + 1] << 8));
    return kBlockOk;
}

int32_t CScopeTraceData::UnpackValues(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units)
{
    // Held over the whole base call, so no reader sees a half-filled list. The mutex is recursive,
    // so an override that the base calls on this thread can lock it again.
    std::lock_guard guard(listLock);
    return CParameterData::UnpackValues(std::move(bytes), id, mergeFlag, units);
}

int32_t CScopeTraceData::UnpackBlockParts(ByteList bytes, uint32_t id, uint32_t mergeFlag,
                                          const UnitScalingTable& units)
{
    std::lock_guard guard(listLock);
    return CParameterData::UnpackBlockParts(std::move(bytes), id, mergeFlag, units);
}

uint32_t CScopeTraceData::GetItemCount()
{
    std::lock_guard guard(listLock);
    return rollModeBlockSize;
}

void CScopeTraceData::OnDataReceived()
{
    std::lock_guard guard(listLock);
    // Without the two count bytes there is nothing to append, and the subtraction below would
    // wrap.
    if (packetList.size() < 2)
        return;
    const std::size_t words = packetList[0] | (packetList[1] << 8);
    // The count is in words, the list in bytes, and a short packet is cut to what arrived: a count
    // of 3 asks for 6 bytes, but with only 4 after the count, 4 are appended.
    const std::size_t n = std::min(2 * words, packetList.size() - 2);
    sampleList.insert(sampleList.end(), packetList.begin() + 2,
                      packetList.begin() + 2 + static_cast<std::ptrdiff_t>(n));
}

// Reads packetList from its start, so the first two bytes returned are the count word and not a
// sample.
ByteList CScopeTraceData::GetSamples(uint32_t n)
{
    std::lock_guard guard(listLock);
    const std::size_t count = std::min<std::size_t>(n, packetList.size());
    return ByteList(packetList.begin(), packetList.begin() + static_cast<std::ptrdiff_t>(count));
}

ByteList CScopeTraceData::CopyLeadingSamples(uint32_t n)
{
    std::lock_guard guard(listLock);
    const std::size_t count = std::min<std::size_t>(n, sampleList.size());
    return ByteList(sampleList.begin(), sampleList.begin() + static_cast<std::ptrdiff_t>(count));
}

void CScopeTraceData::ClearSamples(uint32_t n)
{
    std::lock_guard guard(listLock);
    // Here 0 means all. The size test also keeps erase from running past the end; with 10 bytes
    // held, n = 4 leaves 6.
    if (n == 0 || n >= sampleList.size())
        sampleList.clear();
    else
        sampleList.erase(sampleList.begin(), sampleList.begin() + n);
    packetList.clear();
}

// Copying and removing under one lock matters: with CopyLeadingSamples followed by
// ClearSamples(0), bytes arriving between the calls would be lost. An odd n would leave half a
// word in front and shift the words GetRawValue reads.
ByteList CScopeTraceData::TakeLeadingSamples(std::size_t n)
{
    std::lock_guard guard(listLock);
    ByteList taken;
    if (n == 0) {
        sampleList.clear();
    } else if (n >= sampleList.size()) {
        // The swap hands over the whole buffer without copying and leaves sampleList empty.
        taken.swap(sampleList);
    } else {
        taken.assign(sampleList.begin(), sampleList.begin() + static_cast<std::ptrdiff_t>(n));
        sampleList.erase(sampleList.begin(), sampleList.begin() + static_cast<std::ptrdiff_t>(n));
    }
    packetList.clear();
    return taken;
}

// Counts bytes, two per sample word. The list may grow as soon as the lock is released, so the
// result is only a snapshot.
uint32_t CScopeTraceData::SampleByteCount()
{
    std::lock_guard guard(listLock);
    return static_cast<uint32_t>(sampleList.size());
}

void CScopeTraceData::SetRollModeBlockSize(uint32_t size)
{
    std::lock_guard guard(listLock);
    rollModeBlockSize = size;
}
