// The drive's fault log (its event counters with the run time, the page
// selector and the fault records), its programmable status table, the reset
// words of its status history, its sine/cosine encoder readings, its
// network I/O and its TPDO timers, change events and PDO mappings.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace fault_log_and_status_blocks {

std::vector<std::uint8_t> Words(std::size_t count)
{
    return std::vector<std::uint8_t>(count, 2);
}

// From level 7 the counters follow the six-byte run time.
std::vector<std::uint8_t> RunTimeAndCounters(std::size_t counters)
{
    std::vector<std::uint8_t> fields = Words(counters);
    fields.insert(fields.begin(), 6);
    return fields;
}

std::vector<std::uint8_t> Longs(std::size_t count)
{
    return std::vector<std::uint8_t>(count, 4);
}

std::vector<std::uint8_t> Join(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The mapping of TPDO 26 (eight mapping words and their count) and the
// transmission types of the fixed PDO set, one word each: `types` of them.
std::vector<std::uint8_t> Tpdo26MappingAndTypes(std::size_t types)
{
    return Join(Longs(8), Words(1 + types));
}

// The mappings of RPDO 1 and then TPDO 1, sixteen words each, with or
// without the count ahead of each.
std::vector<std::uint8_t> FirstPdoMappings(bool counts)
{
    const std::vector<std::uint8_t> one = counts ? Join(Words(1), Longs(16)) : Longs(16);
    return Join(one, one);
}

}  // namespace fault_log_and_status_blocks
}  // namespace

const std::vector<CatalogBlock>& FaultLogAndStatusBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // Event counters: more counters with newer firmware, the run time
        // first from level 7, some counters dropped from level 12.
        {0x28,
         0x2028,
         true,
         {CatalogLayout(1, 1, fault_log_and_status_blocks::Words(47)),
          CatalogLayout(2, 3, fault_log_and_status_blocks::Words(55)),
          CatalogLayout(4, 5, fault_log_and_status_blocks::Words(58)),
          CatalogLayout(6, 6, fault_log_and_status_blocks::Words(60)),
          CatalogLayout(7, 9, fault_log_and_status_blocks::RunTimeAndCounters(57)),
          CatalogLayout(10, 10, fault_log_and_status_blocks::RunTimeAndCounters(60)),
          CatalogLayout(11, 11, fault_log_and_status_blocks::RunTimeAndCounters(62)),
          CatalogLayout(12, 21, fault_log_and_status_blocks::RunTimeAndCounters(51)),
          CatalogLayout(22, 50, fault_log_and_status_blocks::RunTimeAndCounters(50)),
          CatalogLayout(51, 54, fault_log_and_status_blocks::RunTimeAndCounters(51))}},
        // Page selector: the first fault record the drive serves.
        {0x9B, 0x209B, true, {CatalogLayout(1, 54, fault_log_and_status_blocks::Words(1))}},
        // Fault records of sixteen words: seven per read on the first
        // firmware, one from level 3.
        {0x9C,
         0x209C,
         true,
         {CatalogLayout(1, 2, fault_log_and_status_blocks::Words(112)),
          CatalogLayout(3, 54, fault_log_and_status_blocks::Words(16))}},
        // Programmable status: one word per status condition the firmware
        // offers.
        {0x5B,
         0x205B,
         true,
         {CatalogLayout(10, 10, fault_log_and_status_blocks::Words(82)),
          CatalogLayout(11, 21, fault_log_and_status_blocks::Words(85)),
          CatalogLayout(22, 23, fault_log_and_status_blocks::Words(84)),
          CatalogLayout(24, 24, fault_log_and_status_blocks::Words(82)),
          CatalogLayout(25, 44, fault_log_and_status_blocks::Words(84)),
          CatalogLayout(45, 48, fault_log_and_status_blocks::Words(85)),
          CatalogLayout(49, 51, fault_log_and_status_blocks::Words(95)),
          CatalogLayout(52, 53, fault_log_and_status_blocks::Words(96)),
          CatalogLayout(54, 54, fault_log_and_status_blocks::Words(97))}},
        // Reset words of the six status-history words.
        {0x69, 0x2069, true, {CatalogLayout(13, 54, fault_log_and_status_blocks::Words(6))}},
        // Sine/cosine encoder: the two signal levels, from level 23 also
        // the combined level and three fault words.
        {0x27,
         0x2027,
         false,
         {CatalogLayout(22, 22, fault_log_and_status_blocks::Words(2)),
          CatalogLayout(23, 54, fault_log_and_status_blocks::Words(6))}},
        // Network I/O from level 52: analog and digital inputs the master
        // reads, outputs it writes, and the routing of them.
        {0xA4, 0x20A4, false, {CatalogLayout(52, 54, fault_log_and_status_blocks::Words(8))}},
        {0xA3, 0x20A3, false, {CatalogLayout(52, 54, fault_log_and_status_blocks::Words(4))}},
        {0xA7, 0x20A7, true, {CatalogLayout(52, 54, fault_log_and_status_blocks::Words(4))}},
        {0xA8, 0x20A8, true, {CatalogLayout(52, 54, fault_log_and_status_blocks::Words(4))}},
        {0xA0, 0x20A0, true, {CatalogLayout(52, 54, fault_log_and_status_blocks::Words(4))}},
        // The TPDO blocks change with the firmware's family, not its
        // version. Their values sit in CANopen objects of their own each,
        // so none of them is one object.
        // Event timers: two cycle times, each with the TPDOs it triggers;
        // gone from family level 14.
        CatalogBlock{.serialIndex = 0xE8,
                     .layouts = {CatalogLayout(2, 13, fault_log_and_status_blocks::Longs(4))},
                     .byFamilyLevel = true},
        // Change events: the value-changed event alone, and at 13 also the
        // two bit-changed events and the value-reached event with its
        // 16-bit direction; gone from 14.
        CatalogBlock{
            .serialIndex = 0xE7,
            .layouts = {CatalogLayout(2, 12, fault_log_and_status_blocks::Longs(3)),
                        CatalogLayout(13, 13,
                                      fault_log_and_status_blocks::Join(fault_log_and_status_blocks::Longs(12),
                                                                        fault_log_and_status_blocks::Words(1)))},
            .byFamilyLevel = true},
        // PDO mappings: up to 13 the mapping of TPDO 26 and the
        // transmission types (19; 20 with RPDO 25 from 7; 21 from 10, with
        // RPDO 26 and TPDO 26 and without TPDO 2); from 14 the mappings of
        // RPDO 1 and TPDO 1, at 19 without their counts; nothing at 17 and
        // 18.
        CatalogBlock{.serialIndex = 0xEA,
                     .layouts = {CatalogLayout(2, 6, fault_log_and_status_blocks::Tpdo26MappingAndTypes(19)),
                                 CatalogLayout(7, 9, fault_log_and_status_blocks::Tpdo26MappingAndTypes(20)),
                                 CatalogLayout(10, 13, fault_log_and_status_blocks::Tpdo26MappingAndTypes(21)),
                                 CatalogLayout(14, 16, fault_log_and_status_blocks::FirstPdoMappings(true)),
                                 CatalogLayout(19, 19, fault_log_and_status_blocks::FirstPdoMappings(false)),
                                 CatalogLayout(20, 54, fault_log_and_status_blocks::FirstPdoMappings(true))},
                     .byFamilyLevel = true},
    };
    return blocks;
}

}  // namespace drivesim
