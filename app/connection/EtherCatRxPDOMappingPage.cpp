/*
 * Binds the shared EtherCAT mapping page to the receive direction by supplying its object groups
 * and its container.
 */
#include "app/connection/EtherCatRxPDOMappingPage.h"

#include "app/connection/EtherCatRxPDOObjectDataContainer.h"

IMPLEMENT_DYNCREATE(CEtherCatRxPDOMappingPage)

BEGIN_MESSAGE_MAP(CEtherCatRxPDOMappingPage, CEtherCatPDOMappingPage)
END_MESSAGE_MAP()

const std::vector<PdoObjectGroup>& CEtherCatRxPDOMappingPage::Groups() const
{
    return ReceiveObjectGroups();
}

void CEtherCatRxPDOMappingPage::CreateContainer()
{
    // A second call keeps the existing container and its contents.
    if (!m_container)
        m_container = std::make_unique<CEtherCatRxPDOObjectDataContainer>(Pellix(), nullptr);
}
