#pragma once
// The time the frames of a simulated drive's journal need on a serial wire:
// every request the drive took and its answer, ten bits a byte.

#include <cstddef>
#include <vector>

#include "tools/drivesim/DriveSimulator.h"

namespace wiretime {

// A frame: start byte, five header bytes, two header checksum bytes; data
// and two data checksum bytes when it carries data.
constexpr double kFrameOverhead = 8.0;
constexpr double kDataChecksum = 2.0;

inline double FrameBytes(std::size_t data)
{
    return kFrameOverhead + (data == 0 ? 0.0 : static_cast<double>(data) + kDataChecksum);
}

// The bytes of every request the drive took and of its answer.
inline double WireBytes(drivesim::DriveSimulator& sim, std::size_t* messages)
{
    double bytes = 0.0;
    const std::vector<drivesim::JournalEntry> journal = sim.Journal();
    for (const drivesim::JournalEntry& e : journal) {
        bytes += FrameBytes(e.request.data.size());
        if (e.request.operation == drivesim::kOperationRead) {
            const std::size_t image = sim.GetBlockImage(e.request.index).value_or(std::vector<std::uint8_t>{}).size();
            const std::size_t asked = std::size_t{e.request.words} * 2;
            bytes += FrameBytes(asked < image && asked + 1 != image ? asked : image);
        } else {
            bytes += FrameBytes(0);
        }
    }
    *messages = journal.size();
    return bytes;
}

}  // namespace wiretime
