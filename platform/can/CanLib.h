#pragma once
// The CAN adapter calls the CAN transport is written against, declared by
// us under the names the transport uses. Every call answers a status:
// canOK (0) or a negative failure code; canOpenChannel answers a handle
// (0 or more) or a negative status.
//
// Channel n is the SocketCAN interface "can<n>", unless a virtual bus
// folder is chosen (SetVirtualCanFolder, or the environment variable
// QVX_VIRTUAL_CAN_DIR read by canInitializeLibrary): then channel n is the
// virtual bus n in that folder (VirtualCanBus.h).
//
// Handles are the layer's own numbers, never descriptors, and never used
// twice in a process: a closed handle answers canERR_INVHANDLE. Each handle
// keeps a bounded queue of received frames; the "specific" reads take the
// first queued frame of their identifier and leave the others queued.
// Every call may be made from any thread; the calls on one handle are
// serialised.

#include <cstddef>
#include <cstdint>
#include <string>

using canHandle = std::int32_t;
using canStatus = std::int32_t;

inline constexpr canStatus canOK = 0;
inline constexpr canStatus canERR_PARAM = -1;
inline constexpr canStatus canERR_NOMSG = -2;
inline constexpr canStatus canERR_NOTFOUND = -3;
inline constexpr canStatus canERR_NOCHANNELS = -5;
inline constexpr canStatus canERR_TIMEOUT = -7;
inline constexpr canStatus canERR_NOTINITIALIZED = -8;
inline constexpr canStatus canERR_INVHANDLE = -10;
inline constexpr canStatus canERR_HARDWARE = -15;
inline constexpr canStatus canERR_NOT_IMPLEMENTED = -32;

// Bus-parameter constants of the predefined rates.
inline constexpr std::int32_t canBITRATE_1M = -1;
inline constexpr std::int32_t canBITRATE_500K = -2;
inline constexpr std::int32_t canBITRATE_250K = -3;
inline constexpr std::int32_t canBITRATE_125K = -4;
inline constexpr std::int32_t canBITRATE_100K = -5;
inline constexpr std::int32_t canBITRATE_62K = -6;
inline constexpr std::int32_t canBITRATE_50K = -7;
inline constexpr std::int32_t canBITRATE_83K = -8;
inline constexpr std::int32_t canBITRATE_10K = -9;

// Frames with an extended (29-bit) identifier carry this flag.
inline constexpr std::uint32_t canMSG_EXT = 0x0004;

// The bit rate in bits per second of a bus-parameter value: a predefined
// constant or a rate itself; 0 when it names none.
std::int32_t CanBitRateOf(std::int32_t freq);

void canInitializeLibrary();
canHandle canOpenChannel(std::int32_t channel, std::int32_t flags);
canStatus canSetBusParams(canHandle handle, std::int32_t freq, std::uint32_t tseg1, std::uint32_t tseg2,
                          std::uint32_t sjw, std::uint32_t noSamp, std::uint32_t syncmode);
canStatus canBusOn(canHandle handle);
canStatus canBusOff(canHandle handle);
canStatus canClose(canHandle handle);
// Sends one frame of `dlc` bytes (at most 8) and waits at most `timeout` ms
// for it to leave; a frame nobody acknowledges answers canERR_TIMEOUT.
canStatus canWriteWait(canHandle handle, std::int32_t id, const void* msg, std::uint32_t dlc, std::uint32_t flag,
                       std::uint32_t timeout);
// Waits at most `timeout` ms until a frame with identifier `id` is queued.
canStatus canReadSyncSpecific(canHandle handle, std::int32_t id, std::uint32_t timeout);
// Takes the first queued frame with identifier `id` (canERR_NOMSG when none)
// into `msg`, which holds 8 bytes.
canStatus canReadSpecific(canHandle handle, std::int32_t id, void* msg, std::uint32_t* dlc, std::uint32_t* flag,
                          std::uint32_t* time);
// Takes the first queued frame, waiting at most `timeout` ms for one.
canStatus canReadWait(canHandle handle, std::int32_t* id, void* msg, std::uint32_t* dlc, std::uint32_t* flag,
                      std::uint32_t* time, std::uint32_t timeout);

namespace qvx::can {

// Chooses the virtual bus folder for channels opened from now on; an empty
// path chooses SocketCAN. Overrides the environment variable.
void SetVirtualCanFolder(const std::string& folder);
std::string VirtualCanFolder();
// Paced, every frame on a virtual bus takes its wire time at its rate.
void SetVirtualCanPaced(bool on);
// The number of frames a handle keeps queued; the oldest is dropped when
// a frame arrives at a full queue.
inline constexpr std::size_t kReceiveQueueCapacity = 1024;

}  // namespace qvx::can
