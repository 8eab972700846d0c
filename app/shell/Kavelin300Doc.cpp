#include "app/shell/Kavelin300Doc.h"

#include "app/shell/Kavelin300App.h"

IMPLEMENT_DYNCREATE(CKavelin300Doc)

BEGIN_MESSAGE_MAP(CKavelin300Doc, CDocument)
END_MESSAGE_MAP()

CKavelin300Doc::CKavelin300Doc() = default;

CKavelin300Doc::~CKavelin300Doc() = default;

BOOL CKavelin300Doc::OnOpenDocument(const char* lpszPathName) {
  CKavelin300App* app = GetApp();
  if (!app || !lpszPathName) return FALSE;
  return app->OpenProjectFile(lpszPathName, false);
}
