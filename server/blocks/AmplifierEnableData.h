#pragma once

// The amplifier enable block (block 0x13, drive object 0x2001): the drive
// control word through which the server enables and disables the power
// bridge, the second control word (from feature level 48) and the virtual
// digital outputs word (from level 6).
//
// A change of the control word made by a command is stored and a copy of the
// whole word is appended to a queue of pending words; every message that
// carries the control word takes the oldest pending word, or the current
// word when none waits. Each queued word is followed by exactly one write
// request (IControlWordRequests), so a quick succession of commands reaches
// the drive as the same succession of words and, once the requests are
// sent, the drive holds the current word. Without a request sink the
// commands only change the current word, which then leaves with the next
// write of the control word.
//
// The second control word follows the same rule with a queue of its own:
// a command that changes it stores the word, appends a copy to the second
// queue and queues exactly one write of 0x130028; every message that carries
// the second word takes the oldest pending second word, or the current one.
//
// One lock guards the words, the queue and the flags; it is the innermost
// lock of the server, and the request sink is called after it is released.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "server/params/ParameterData.h"

class IControlWordRequests;

class CAmplifierEnableData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40130000;
    // The disable option bits: bridge disable, dynamic braking, quick stop.
    static constexpr uint32_t kInhibitBits = 0x0043;

    CAmplifierEnableData();
    ~CAmplifierEnableData() override;
    CAmplifierEnableData(const CAmplifierEnableData&) = delete;
    CAmplifierEnableData& operator=(const CAmplifierEnableData&) = delete;

    // Bit views of the three words, under the block's lock. Setting a view
    // of either control word changes the current word only; it leaves with
    // the caller's next write of the word. Commands that must reach the
    // drive use the queued operations below.
    int32_t GetRawValue(uint32_t id, uint32_t& value) override;
    int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units) override;

    // Serial image: the first n words, n the sub-index of the id's entry; the
    // control word is the oldest pending word or the current word.
    ByteList PackValues(uint32_t id, const UnitScalingTable& units) override;
    // Two bytes a word; no pending word is taken.
    uint32_t GetPackedSize(uint32_t id, const UnitScalingTable& units) override;
    // The block id fills every word from the front of the answer; any other
    // id stores the answer's last two bytes in its word. Always 0.
    int32_t UnpackValues(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units) override;
    // CAN form: the one word of the field (taking a pending control word).
    void PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable& units) override;
    // The base unpacking of the CAN form, under the block's lock: a reply
    // fills the words that the commands change on callers' threads.
    int32_t UnpackBlockParts(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units) override;

    // The session's request queue; null detaches it.
    void SetControlWordRequests(IControlWordRequests* requests);

    // Connect: empties both queues, the control word becomes 0 and the user
    // inhibit false; the disable option and the other words stay.
    void ClearQueuedControlWords();

    // Commands. Each changes the control word, queues it and queues its one
    // write request; the result is the request's (ticket, non-zero when
    // queued, 0 when refused or without a sink).
    //
    // Disable: clears bits 0, 1, 5 and 6, sets the disable option. The
    // disable drops every older pending word, so the first message that
    // carries the control word carries the disable. Its request goes to the
    // front of the request queue unless `atFront` is false.
    uint32_t QueueBridgeDisable(bool atFront = true, bool verified = false);
    // Enable: clears bits 0, 1, 5 and 6 (and 8, 9 where the layout has them);
    // the disable option stays set while the user inhibit is on.
    uint32_t QueueBridgeEnable(bool verified = false);
    // Direction inhibits (bits 10, 11) and power: power on lifts bits 0, 1,
    // 5 and 6 (the disable option stays set while the user inhibit is on),
    // power off sets bit 0.
    uint32_t QueueBridgeState(bool powerOn, bool positiveDirectionEnable, bool negativeDirectionEnable);
    // Quick stop (bit 6) and homing request (bit 5).
    uint32_t QueueQuickStop(bool enable);
    uint32_t QueueHomingRequest(bool active);
    // User inhibit: on sets the disable option (after clearing bits 0, 1 and
    // 6), off clears bits 0, 1 and 6.
    uint32_t SetUserInhibit(bool on);

    // General changes of either word: the bits of `mask` take those of
    // `bits`, the others stay. The control word change is queued with a
    // write of `code` (an id of the control word with its request options);
    // the second word's with a write of 0x130028 (the whole second word).
    // Results as above. A caller that needs its ticket taken under a lock of
    // its own holds that lock around the call (the block's lock is released
    // before the request is queued).
    uint32_t QueueControlWordBits(uint32_t mask, uint32_t bits, uint32_t code, bool verified = false);
    uint32_t QueueSecondControlWordBits(uint32_t mask, uint32_t bits, bool verified = false);

    // Project migration: clears bits 0 and 1; with `enable` also bits 8 and
    // 9 (where the layout has them) and then sets bit 0. A project value: it
    // changes the current word without queuing it.
    void QueueEnableBit(bool enable);

    // Keeps only the inhibit bits of `option`; an option without any of them
    // is refused (false) and the previous option stays.
    bool SetDisableBridgeOption(uint32_t option);

    uint32_t GetControlWord() const;
    uint32_t GetSecondControlWord() const;
    uint32_t GetDisableOption() const;
    bool GetUserInhibit() const;
    std::size_t GetPendingWordCount() const;
    std::size_t GetPendingSecondWordCount() const;

    // The write that sends the second control word.
    static constexpr uint32_t kSecondControlWordId = 0x130028;

private:
    friend struct AmplifierEnableWords;  // the member table

    // The number of words a serial image of `id` carries.
    std::size_t PackedWordCount(uint32_t id) const;

    // Whether the applied layout gives `id` a drive address.
    bool HasAddress(uint32_t id) const;
    // The word a field or entry binding names (null for none of the three).
    uint32_t* WordOf(const ParameterBinding& binding);
    // The value a message carries for a field; takes a pending control word.
    uint32_t TakeFieldWord(const ParameterBinding& field);
    // Runs `change` under the lock, queues the resulting `word` on `queue`
    // and then the request `code`.
    template <class Change>
    uint32_t ChangeAndSend(Change change, uint32_t code, bool verified, bool dropOlder = false);
    template <class Change>
    uint32_t ChangeAndSendWord(uint32_t& word, std::deque<uint32_t>& queue, Change change, uint32_t code, bool verified,
                               bool dropOlder);

    std::deque<uint32_t> pendingWords;
    std::deque<uint32_t> pendingSecondWords;
    uint32_t controlWord = 0;
    uint32_t secondControlWord = 0;
    uint32_t virtualOutputs = 0;
    uint32_t disableOption = 1;
    mutable std::mutex lock;
    bool userInhibit = false;
    IControlWordRequests* requests = nullptr;
};
