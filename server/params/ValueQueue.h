#pragma once

#include <deque>

// Member of the queue wire types: values waiting to be sent, taken from the
// front, and the last value a reply delivered. Owners lock around it as their
// own code requires; the queue itself has no lock.
template <class T>
struct ValueQueue {
    std::deque<T> items;
    T lastReceived{};
};
