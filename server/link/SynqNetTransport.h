#pragma once
// The SynqNet transport of the library being built. The interface selector makes its SynqNet
// transport here; which one it is each server library decides when it is linked: the newer
// motion-network library's transport (NewerSynqNetTransport.cpp, in server_link_synqnet,
// which every user of server_link gets), or the older one's
// (synqnet-older/OlderSynqNetTransport.cpp), whose object file a library lists among its own
// sources so that it is linked before the archive and the newer one is never pulled in.

#include <memory>

#include "server/link/CommunicationInterface.h"

// A new, unopened SynqNet transport.
std::unique_ptr<CCommunicationInterface> CreateSynqNetTransport();
