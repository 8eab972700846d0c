#pragma once

// The CANopen device configuration export: the parameter store written as a
// ".dcf" text file in the electronic data sheet format ("EDSVersion=4.0"):
// a fixed set of header sections and mandatory objects, then the objects the
// parameter blocks occupy under the drive's firmware, each with its current
// value. Every line ends in CR LF.

#include <cstdint>
#include <ctime>
#include <string>

#include "server/params/ObjectDictionaryGroup.h"
#include "server/projectfiles/DcfExportSource.h"
#include "server/projectfiles/ProjectResult.h"

// One object group of the file (mandatory, optional or manufacturer).
using DcfObjectDictionary = ObjectDictionaryGroup;

// The maker's CANopen vendor number, written after "VendorNumber=" and as
// the default and the value of the identity object's vendor id. It lies far
// above every number the CANopen vendor register has handed out.
inline constexpr uint32_t kDcfVendorNumber = 0x7E570C0F;

// Writes the store as a device configuration file under `fileName`, stamped
// with `localTime`. The blocks' objects and values are read under the
// store's lock; the file is written after it is released, whole or not at
// all. A file that cannot be written gives false with the message that
// says why, and leaves any earlier file as it was.
ProjectResult ExportDcfFile(IDcfExportSource& store, const std::string& fileName, const std::tm& localTime);
// The same, stamped with the current local time.
ProjectResult ExportDcfFile(IDcfExportSource& store, const std::string& fileName);

// The stamps of "[FileInfo]": "MM-DD-YYYY" and "hh:mmAM" on a 12-hour clock
// whose morning hours stay as they are (00:05 is "00:05AM").
std::string DcfDateText(const std::tm& localTime);
std::string DcfTimeText(const std::tm& localTime);
// The name "FileName=" holds: the part after the last "/" or "\".
std::string DcfFileName(const std::string& path);
// A text as one value line holds it: up to its first NUL, with every CR and
// LF made a blank, so it cannot end its line or start a section.
std::string DcfLineText(const std::string& text);
