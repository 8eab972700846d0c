#pragma once

// One object group of a CANopen device description (mandatory, optional or
// manufacturer objects): the objects and sub-objects that the parameter
// blocks occupy, filled by CParameterData::BuildObjectEntries. The export
// passes the same three groups to every block in turn.
//
// Keys are texts ordered as texts: an object key is the object index in
// lowercase hexadecimal without leading zeros ("2041", "1a19"); a
// sub-object key adds "sub" and the sub-index in five decimal digits
// ("2041sub00001"), so that sub-objects keep their numeric order.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "server/params/ParameterDescriptors.h"

struct ObjectDictionaryGroup {
    // The section of the block whose parameter first created the object.
    std::map<std::string, std::string> objectSections;
    // The largest sub-index seen for the object (0 without sub-indices).
    std::map<std::string, uint32_t> highestSubIndex;
    // 0 for an object without sub-indices; else its sub-objects, sub-index
    // 0 included.
    std::map<std::string, uint32_t> subObjectCounts;
    // Kept for the writer; BuildObjectEntries leaves it empty.
    std::map<std::string, uint32_t> objectCounts;
    // Object, sub-index-0 and sub-object keys to the entry and the layout
    // row that describe them. They point into the block and its layout
    // tables: valid while the block lives and no other layout is applied.
    std::map<std::string, std::pair<const ParameterEntry*, const LayoutEntry*>> objectRefs;

    static std::string ObjectKey(uint32_t object);
    static std::string SubObjectKey(uint32_t object, uint32_t subIndex);
};
