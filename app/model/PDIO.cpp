/*
 * Maintains the function lists of a digital input or output and compares, copies and reports on
 * them. Both groups share the same list helpers. Comparison and copying have two layers: the base
 * pair covers the device part, the settings and group 0, and the pair called by the input and
 * output classes adds group 1.
 */
#include "app/model/PDIO.h"

#include <algorithm>

namespace qvx_drive {

namespace {

bool IsDigitalKind(int32_t kind)
{
    return kind == kDevicePDI || kind == kDevicePDO;
}

}  // namespace

bool PDIO::Has(const std::vector<int32_t>& list, int32_t function)
{
    return std::find(list.begin(), list.end(), function) != list.end();
}

void PDIO::Add(std::vector<int32_t>& list, int32_t function)
{
    // Adding 5, 3 and 5 again leaves 5, 3: order of addition is kept, without duplicates.
    if (!Has(list, function))
        list.push_back(function);
}

void PDIO::Remove(std::vector<int32_t>& list, int32_t function)
{
    const auto it = std::find(list.begin(), list.end(), function);
    if (it != list.end())
        list.erase(it);
}

bool PDIO::HasGroup0Function(int32_t function) const
{
    return Has(m_group0, function);
}
void PDIO::AddGroup0Function(int32_t function)
{
    Add(m_group0, function);
}
void PDIO::RemoveGroup0Function(int32_t function)
{
    Remove(m_group0, function);
}
bool PDIO::HasGroup1Function(int32_t function) const
{
    return Has(m_group1, function);
}
void PDIO::AddGroup1Function(int32_t function)
{
    Add(m_group1, function);
}
void PDIO::RemoveGroup1Function(int32_t function)
{
    Remove(m_group1, function);
}

bool PDIO::Equals(const Device& other) const
{
    const auto* digital = dynamic_cast<const PDIO*>(&other);
    if (digital == nullptr || GetKind() != other.GetKind() || !IsDigitalKind(GetKind()))
        return false;
    // The lists compare element by element, so 1, 2 and 2, 1 are unequal although they hold the
    // same functions.
    return Device::Equals(other) && m_setting == digital->m_setting && m_activeLevel == digital->m_activeLevel &&
           m_group0 == digital->m_group0;
}

void PDIO::AssignFrom(const Device& other)
{
    const auto* digital = dynamic_cast<const PDIO*>(&other);
    if (digital == nullptr || digital == this || GetKind() != other.GetKind() || !IsDigitalKind(GetKind()))
        return;
    Device::AssignFrom(other);
    m_setting = digital->m_setting;
    m_activeLevel = digital->m_activeLevel;
    m_group0 = digital->m_group0;
}

bool PDIO::EqualsWithGroup1(const Device& other) const
{
    // The qualified call bypasses virtual dispatch; a plain Equals would reach the override that
    // calls this method and recurse without end. Its success also makes the cast below valid.
    if (!PDIO::Equals(other))
        return false;
    return m_group1 == static_cast<const PDIO&>(other).m_group1;
}

void PDIO::AssignWithGroup1(const Device& other)
{
    // AssignFrom does not report whether it copied, so its guards are repeated here; otherwise
    // group 1 could be taken over while the rest was refused.
    const auto* digital = dynamic_cast<const PDIO*>(&other);
    if (digital == nullptr || digital == this || GetKind() != other.GetKind() || !IsDigitalKind(GetKind()))
        return;
    PDIO::AssignFrom(other);
    m_group1 = digital->m_group1;
}

void PDIO::UpdateUsedSignals()
{
    const std::vector<ControlSignal*>& available = GetAvailableSignals();
    if (available.empty())
        return;
    SetSignalUsed(available.front()->GetKind(), available.front()->GetIndex(), HasFunctions());
}

}  // namespace qvx_drive
