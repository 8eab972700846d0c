#pragma once

#include <cstdint>
#include <string>

#include "server/params/UnitScalingTable.h"

// Base of the user-unit views of the parameter store: objects that answer
// the parameter codes whose bit 31 is set (view key = code >> 16) with values
// that do not map one to one onto a drive parameter. Every operation returns
// a PARAMETER_ERRORS code; the base versions change nothing and return 0.
// The store calls them under its lock.
class CUserInterface {
public:
    CUserInterface() = default;
    CUserInterface(const CUserInterface&) = delete;
    CUserInterface& operator=(const CUserInterface&) = delete;

    virtual int32_t GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable& units);
    virtual int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units);
    virtual int32_t GetInt64Value(uint32_t id, int64_t& value, const UnitScalingTable& units);
    virtual int32_t SetInt64Value(uint32_t id, int64_t value, const UnitScalingTable& units);
    virtual int32_t SetDoubleValue(uint32_t id, double value, const UnitScalingTable& units);
    virtual int32_t GetDoubleValue(uint32_t id, double& value, const UnitScalingTable& units);
    virtual int32_t SetFloatValue(uint32_t id, float value, const UnitScalingTable& units);
    virtual int32_t GetFloatValue(uint32_t id, float& value, const UnitScalingTable& units);
    virtual int32_t GetTextValue(uint32_t id, std::string& value);
    virtual int32_t SetTextValue(uint32_t id, const std::string& value);
    virtual ~CUserInterface();

    // Called by the store after a set on this view, once the store lock is
    // released: a view whose set reaches beyond the store (a request to the
    // drive) does that part here, so that it never takes another component's
    // lock while the store lock is held. The base does nothing.
    virtual void CompleteOutsideStoreLock();
};
