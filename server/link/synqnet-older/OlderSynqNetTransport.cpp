// The SynqNet transport of the older motion-network library. A server library that is built on
// that library lists this file among its own sources (see server/link/SynqNetTransport.h).

#include "server/link/SynqNetTransport.h"
#include "server/link/synqnet-older/OlderSynqNetInterface.h"

std::unique_ptr<CCommunicationInterface> CreateSynqNetTransport()
{
    return std::make_unique<synqnet_older::CSynqNetInterface>();
}
