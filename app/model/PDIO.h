#pragma once

#include "app/model/Device.h"

#include <cstdint>
#include <vector>

namespace qvx_drive {

// One digital input or output of the drive with the functions assigned to
// it, in two function groups. Its available signal is the digital input or
// output of the same index.
class PDIO : public Device {
public:
    int32_t GetSetting() const { return m_setting; }
    void SetSetting(int32_t setting) { m_setting = setting; }
    int32_t GetActiveLevel() const { return m_activeLevel; }
    void SetActiveLevel(int32_t level) { m_activeLevel = level; }
    // The present state, filled by the poll; neither compared nor copied.
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }

    const std::vector<int32_t>& GetGroup0Functions() const { return m_group0; }
    bool HasGroup0Function(int32_t function) const;
    // Appends the function unless it is there already.
    void AddGroup0Function(int32_t function);
    // Removes its first occurrence, keeping the order of the rest.
    void RemoveGroup0Function(int32_t function);
    void ClearGroup0Functions() { m_group0.clear(); }

    const std::vector<int32_t>& GetGroup1Functions() const { return m_group1; }
    bool HasGroup1Function(int32_t function) const;
    void AddGroup1Function(int32_t function);
    void RemoveGroup1Function(int32_t function);
    void ClearGroup1Functions() { m_group1.clear(); }

    // Either function list holds a function.
    virtual bool HasFunctions() const = 0;

    // The same device kind (an input or an output), device-equal, equal
    // setting and active level and the same group-0 functions in order.
    bool Equals(const Device& other) const override;
    // Only from the same kind: the device part, setting, active level and
    // the group-0 functions.
    void AssignFrom(const Device& other) override;
    // The digital signal is used exactly while the device has functions.
    void UpdateUsedSignals() override;

    int SensorCount() const override { return 0; }
    Sensor* GetSensor(int) override { return nullptr; }

protected:
    explicit PDIO(int32_t kind) : Device(kind) {}

    // Equals and AssignFrom of the inputs and outputs: the above with the
    // group-1 functions.
    bool EqualsWithGroup1(const Device& other) const;
    void AssignWithGroup1(const Device& other);

private:
    static bool Has(const std::vector<int32_t>& list, int32_t function);
    static void Add(std::vector<int32_t>& list, int32_t function);
    static void Remove(std::vector<int32_t>& list, int32_t function);

    int32_t m_setting = 0;
    int32_t m_activeLevel = 1;
    int32_t m_state = 0;
    std::vector<int32_t> m_group0;
    std::vector<int32_t> m_group1;
};

}  // namespace qvx_drive
