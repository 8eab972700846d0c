#pragma once
// The program's document: a project held in the drive-access server. A
// document opened with a path (the command line's project) hands the path to
// the application's project open.

#include "platform/ui/Document.h"

class CKavelin300Doc : public CDocument {
  DECLARE_MESSAGE_MAP()
  DECLARE_DYNCREATE(CKavelin300Doc)

 public:
  CKavelin300Doc();
  ~CKavelin300Doc() override;

  BOOL OnOpenDocument(const char* lpszPathName) override;
  BYTE IsSaveAndStore() const { return m_saveAndStore; }

 protected:
  BYTE m_saveAndStore = 0;
};
