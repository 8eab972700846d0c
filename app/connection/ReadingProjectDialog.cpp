/*
 * Shows a modeless wait window; the parent passed to the constructor is kept because Create needs
 * it later.
 */
#include "app/connection/ReadingProjectDialog.h"

#include "app/resources/ConnectionTimeResources.h"

using namespace kv_resources;

CReadingProjectDialog::CReadingProjectDialog(CWnd* parent) : CDialog(IDD_READING_PROJECT, parent), m_parent(parent)
{
    EnsureConnectionTimeResources();
}

BOOL CReadingProjectDialog::Create()
{
    return CDialog::Create(IDD_READING_PROJECT, m_parent);
}
