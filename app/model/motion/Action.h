#pragma once

#include "app/model/motion/Step.h"

#include <cstdint>
#include <string>

namespace qvx_drive {

// What an action step does, with the comment the step editors show. An
// action that is not complete is not refused while it is edited: IsValid
// tells whether it can be sent to the drive. A choice not made yet holds
// its "none" value, just past the choice's valid range; a setter refuses
// (answers false and keeps the old value) only a value beyond the none.
class Action {
public:
    explicit Action(uint32_t kind) : m_kind(kind) {}
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action() = default;

    // Same kind and comment; every subclass adds its own fields.
    virtual bool Equals(const Action& other) const;
    virtual bool IsValid() const = 0;

    uint32_t GetKind() const { return m_kind; }
    const std::string& GetComment() const { return m_comment; }
    void SetComment(std::string comment) { m_comment = std::move(comment); }

protected:
    // Stores a choice of 0 to none; refuses anything above.
    static bool SetChoice(uint32_t& field, uint32_t value, uint32_t none);

private:
    uint32_t m_kind;
    std::string m_comment;
};

}  // namespace qvx_drive
