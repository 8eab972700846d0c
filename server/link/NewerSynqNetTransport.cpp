// The SynqNet transport of the newer motion-network library, for every library that does not
// choose the older one.

#include "server/link/SynqNetInterface.h"
#include "server/link/SynqNetTransport.h"

std::unique_ptr<CCommunicationInterface> CreateSynqNetTransport()
{
    return std::make_unique<CSynqNetInterface>();
}
