/*
 * Implements comparison, copy and shunt record handling for the power board. SetShuntConfiguration
 * keeps the two owned records in step with the configuration number.
 */
#include "app/model/PowerBoard.h"

#include "app/model/RecordFields.h"

namespace qvx_drive {

namespace {

// An existing record that stays present is left alone, values and address included: going from
// configuration 3 to 1 keeps record 1 and destroys record 2, after which pointers to record 2
// dangle.
void Keep(std::unique_ptr<ShuntRecord>& record, bool present)
{
    if (!present)
        record.reset();
    else if (!record)
        record = std::make_unique<ShuntRecord>();
}

}  // namespace

bool PowerBoard::Equals(const PowerBoard& other) const
{
    return RecordEquals(*this, other, Fields());
}

void PowerBoard::CopyFrom(const PowerBoard& other)
{
    RecordCopy(*this, other, Fields());
}

void PowerBoard::SetShuntConfiguration(int32_t configuration)
{
    m_shuntConfiguration = configuration;
    Keep(m_shuntRecord1, configuration == 1 || configuration == 3);
    Keep(m_shuntRecord2, configuration == 2 || configuration == 3);
}

ShuntRecord* PowerBoard::GetShuntRecord(int number)
{
    // Reuses the const overload's lookup; casting const away is legal because this object is
    // itself non-const.
    return const_cast<ShuntRecord*>(static_cast<const PowerBoard*>(this)->GetShuntRecord(number));
}

const ShuntRecord* PowerBoard::GetShuntRecord(int number) const
{
    if (number == 1)
        return m_shuntRecord1.get();
    if (number == 2)
        return m_shuntRecord2.get();
    return nullptr;
}

}  // namespace qvx_drive
