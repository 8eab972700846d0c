/*
 * Pairs a class name with a function that makes an object, so code holding a CRuntimeClass pointer
 * can create one without knowing its type. One macro declares the static record and creator,
 * another defines them, and RUNTIME_CLASS takes the record's address.
 */
#pragma once
// Classes that document templates create by name: a class declares
// DECLARE_DYNCREATE(CMyView) in its body and IMPLEMENT_DYNCREATE(CMyView) in
// its source file; RUNTIME_CLASS(CMyView) names it where a template is made.

class CCmdTarget;

struct CRuntimeClass {
    const char* m_lpszClassName = "";
    CCmdTarget* (*m_pfnCreateObject)() = nullptr;

    // A record without a creator gives null. The macro's creator uses new and nothing here deletes
    // the object.
    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

// Leaves the access at public for whatever follows in the class body. For CMyView the record is
// named classCMyView.
#define DECLARE_DYNCREATE(theClass)                                                                                    \
public:                                                                                                                \
    static const ::CRuntimeClass class##theClass;                                                                      \
    static ::CCmdTarget* CreateObject();

// Needs a default constructor and a class that converts to CCmdTarget, or the return does not
// compile.
#define IMPLEMENT_DYNCREATE(theClass)                                                                                  \
    const ::CRuntimeClass theClass::class##theClass {                                                                  \
#theClass, &theClass::CreateObject                                                                             \
    };                                                                                                                 \
    ::CCmdTarget* theClass::CreateObject()                                                                             \
    {                                                                                                                  \
        return new theClass;                                                                                           \
    }

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)
