/*
 * Passes the row changes that the channel list makes through IChannelRows on to the list control's
 * own item calls, so the list drives its window without knowing which control shows the rows.
 */
#include "app/scope/ChannelListCtrl.h"

CChannelListCtrl::CChannelListCtrl() : m_channels(this) {}

CChannelListCtrl::~CChannelListCtrl()
{
    // The rows go with the window; the channels write nothing back.
    m_channels.SetRows(nullptr);
}

void CChannelListCtrl::InsertRow(int row, const std::string& text, int image)
{
    InsertItem(row, text, image);
}

void CChannelListCtrl::DeleteRow(int row)
{
    DeleteItem(row);
}

void CChannelListCtrl::SetRowText(int row, int column, const std::string& text)
{
    SetItemText(row, column, text);
}

void CChannelListCtrl::SetRowImage(int row, int image)
{
    SetItem(row, 0, LVIF_IMAGE, nullptr, image, 0, 0, 0);
}
