/*
 * Binds the shared EtherCAT mapping page to the transmit direction and puts the title on show
 * before the base class builds the tree.
 */
#include "app/connection/EtherCatTxPDOMappingPage.h"

#include "app/connection/EtherCatTxPDOObjectDataContainer.h"

IMPLEMENT_DYNCREATE(CEtherCatTxPDOMappingPage)

BEGIN_MESSAGE_MAP(CEtherCatTxPDOMappingPage, CEtherCatPDOMappingPage)
END_MESSAGE_MAP()

const std::vector<PdoObjectGroup>& CEtherCatTxPDOMappingPage::Groups() const
{
    return TransmitObjectGroups();
}

void CEtherCatTxPDOMappingPage::CreateTreeCategories()
{
    ShowTitle();
    CEtherCatPDOMappingPage::CreateTreeCategories();
}

void CEtherCatTxPDOMappingPage::CreateContainer()
{
    // Built on the first call only; later calls leave the container and its contents alone.
    if (!m_container)
        m_container = std::make_unique<CEtherCatTxPDOObjectDataContainer>(Pellix(), nullptr);
}
