/*
 * Compares, copies and converts to and from text a controller descriptor that has a local and a
 * remote form. A remote address of -1 marks the local form, and both Format and Parse depend on
 * that value. The text written for either form can be read back by Parse.
 */
#include "app/model/host/SynqNetChannel.h"

#include "app/model/host/ChannelScan.h"

namespace qvx_host {

bool SynqNetChannel::Equals(const Channel& other) const
{
    if (!Channel::Equals(other))
        return false;
    const auto* net = dynamic_cast<const SynqNetChannel*>(&other);
    return net != nullptr && controllerNumber_ == net->controllerNumber_ && remoteAddress_ == net->remoteAddress_ &&
           remotePort_ == net->remotePort_;
}

Channel& SynqNetChannel::AssignFrom(const Channel& other)
{
    const auto* net = dynamic_cast<const SynqNetChannel*>(&other);
    if (net != nullptr && Channel::Equals(other)) {
        controllerNumber_ = net->controllerNumber_;
        remoteAddress_ = net->remoteAddress_;
        remotePort_ = net->remotePort_;
    }
    return *this;
}

std::string& SynqNetChannel::Format(std::string& out) const
{
    // Local controller 2 gives "-N 2 "; a port that is set is not written in this form.
    if (remoteAddress_ == -1) {
        out = "-N " + std::to_string(controllerNumber_) + " ";
    } else {
        out = "-S " + std::to_string(remoteAddress_) + " -P " + std::to_string(remotePort_) + " -N " +
              std::to_string(controllerNumber_) + " ";
    }
    return out;
}

void SynqNetChannel::Parse(const std::string& text)
{
    // A scan that stops early keeps these values for the rest: "-S 5 -P x" gives address 5, port
    // -1 and controller 0.
    remoteAddress_ = -1;
    remotePort_ = -1;
    controllerNumber_ = 0;
    if (text.find("-S") != std::string::npos) {
        // The targets follow the order of the numbers in the pattern, not the order of the
        // members.
        const ScanTarget targets[] = {
            {&remoteAddress_, nullptr}, {&remotePort_, nullptr}, {&controllerNumber_, nullptr}};
        ScanConnectionText(text, ChannelFormatSynqNet, targets, 3);
    } else {
        const ScanTarget target{&controllerNumber_, nullptr};
        ScanConnectionText(text, ChannelFormatNode, &target, 1);
    }
}

}  // namespace qvx_host
