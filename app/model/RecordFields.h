#pragma once

// Equality and copy of the model's settings records, driven by a field list.
//
// A record lists its fields once, as member pointers, in a private static
// function that the record's Equals and CopyFrom hand to RecordEquals and
// RecordCopy:
//
//     static constexpr auto Fields()
//     {
//         return std::tuple{&MotorSettings::m_manufacturer, &MotorSettings::m_model, ...};
//     }
//     bool Equals(const MotorSettings& other) const
//     {
//         return RecordEquals(*this, other, Fields()) && <what the field list leaves out>;
//     }
//
// Fields that take no part, or that compare or copy in a way of their own,
// stay out of the list and are handled by hand beside the call.
//
// How a field compares and copies follows from its type:
// - a type with Equals / CopyFrom (a nested record, a unit, a calibration)
//   uses them; a type without CopyFrom is assigned;
// - numbers, flags and texts compare with == (floating-point by value) and
//   are assigned;
// - std::unique_ptr<T> (an owned sub-object) is equal when both are the same
//   object (null included) or both are present and equal; a copy gives this
//   record its own object: absent when the other's is absent, otherwise this
//   record's object (created when missing) copies the other's;
// - std::array compares and copies element by element.

#include <array>
#include <concepts>
#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>

namespace qvx_drive {

namespace record_detail {

template <class T>
concept HasEquals = requires(const T& a, const T& b)
{
    {
        a.Equals(b)
        } -> std::convertible_to<bool>;
};

template <class T>
concept HasCopyFrom = requires(T& a, const T& b)
{
    a.CopyFrom(b);
};

template <class T>
struct IsUniquePtr : std::false_type {
};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {
};

template <class T>
struct IsStdArray : std::false_type {
};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {
};

template <class T>
bool FieldEquals(const T& a, const T& b)
{
    if constexpr (IsUniquePtr<T>::value) {
        if (a.get() == b.get())
            return true;
        return a && b && FieldEquals(*a, *b);
    } else if constexpr (IsStdArray<T>::value) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!FieldEquals(a[i], b[i]))
                return false;
        }
        return true;
    } else if constexpr (HasEquals<T>) {
        return a.Equals(b);
    } else {
        return a == b;
    }
}

template <class T>
void FieldCopy(T& target, const T& source)
{
    if constexpr (IsUniquePtr<T>::value) {
        using Element = typename T::element_type;
        if (!source) {
            target.reset();
        } else if (target.get() == source.get()) {
            // the same object: nothing to copy
        } else if (target) {
            FieldCopy(*target, *source);
        } else if constexpr (std::is_copy_constructible_v<Element>) {
            target = std::make_unique<Element>(*source);
        } else {
            auto copy = std::make_unique<Element>();
            FieldCopy(*copy, *source);
            target = std::move(copy);
        }
    } else if constexpr (IsStdArray<T>::value) {
        for (std::size_t i = 0; i < target.size(); ++i)
            FieldCopy(target[i], source[i]);
    } else if constexpr (HasCopyFrom<T>) {
        target.CopyFrom(source);
    } else {
        target = source;
    }
}

}  // namespace record_detail

// True when every listed field of a equals the same field of b.
template <class Record, class... Member>
bool RecordEquals(const Record& a, const Record& b, const std::tuple<Member...>& fields)
{
    return std::apply([&](auto... member) { return (record_detail::FieldEquals(a.*member, b.*member) && ...); },
                      fields);
}

// Copies every listed field of source into target, in list order. Copying a
// record onto itself changes nothing.
template <class Record, class... Member>
void RecordCopy(Record& target, const Record& source, const std::tuple<Member...>& fields)
{
    if (&target == &source)
        return;
    std::apply([&](auto... member) { (record_detail::FieldCopy(target.*member, source.*member), ...); }, fields);
}

}  // namespace qvx_drive
