#pragma once

#include "app/model/motion/Step.h"

#include <memory>
#include <string>
#include <vector>

namespace qvx_drive {

// A numbered sequence of an area: its name (empty until the user names
// it) and its steps in order, owned.
class Sequence {
public:
    Sequence(int area, int number) : m_area(area), m_number(number) {}
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    int GetArea() const { return m_area; }
    int GetNumber() const { return m_number; }
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int GetStepCount() const { return static_cast<int>(m_steps.size()); }
    // Null outside 0 to count - 1.
    Step* GetStep(int index) const;
    // The step's zero-based position; -1 when it is not in the sequence.
    int IndexOf(const Step* step) const;
    void AppendStep(std::unique_ptr<Step> step);
    // Puts the step before the one at the index (clamped to 0 to count).
    void InsertStep(int index, std::unique_ptr<Step> step);
    // Deletes the step at the index; nothing outside.
    void RemoveStep(int index);
    // Unlinks the step at the index and hands it over; null outside.
    std::unique_ptr<Step> TakeStep(int index);

private:
    int m_area;
    int m_number;
    std::string m_name;
    std::vector<std::unique_ptr<Step>> m_steps;
};

}  // namespace qvx_drive
