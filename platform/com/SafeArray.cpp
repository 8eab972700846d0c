/*
 * Creates, inspects, copies and destroys one-dimensional arrays of fixed-size elements.
 * SafeArrayCreateVector allocates a block that holds the element type and the descriptor, plus a
 * separate zeroed data buffer, and hands out a pointer to the descriptor inside the block.
 * Functions that need the type or free the block step back from that pointer, so they accept only
 * arrays made here. Access and unaccess calls must be paired, since the lock count they keep
 * blocks destruction.
 */
#include "platform/com/SafeArray.h"

#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The array descriptor with its element type in front, as Windows keeps it.
struct ArrayBlock {
    VARTYPE vt;
    SAFEARRAY array;
};

// Steps back from the descriptor to the start of its block. With 8-byte pointers the descriptor
// sits at offset 8, so the block begins 8 bytes before psa.
ArrayBlock* blockOf(SAFEARRAY* psa)
{
    return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(psa) - offsetof(ArrayBlock, array));
}

// Zero marks a type that cannot be stored here; SafeArrayCreateVector turns it into a null result.
ULONG elementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
        return 8;
    default:
        return 0;
    }
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    const ULONG size = elementSize(vt);
    if (size == 0)
        return nullptr;
    auto* block = new (std::nothrow) ArrayBlock{};
    if (!block)
        return nullptr;
    const std::size_t bytes = std::size_t{size} * cElements;
    // An empty vector still gets one byte, so a null from calloc always means that memory ran out.
    void* data = std::calloc(bytes ? bytes : 1, 1);
    if (!data) {
        delete block;
        return nullptr;
    }
    block->vt = vt;
    SAFEARRAY& a = block->array;
    a.cDims = 1;
    a.fFeatures = FADF_HAVEVARTYPE;
    a.cbElements = size;
    a.cLocks = 0;
    a.pvData = data;
    a.rgsabound[0] = SAFEARRAYBOUND{cElements, lLbound};
    return &a;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    // The buffer came from calloc and the block from new, so each is released by its own
    // counterpart.
    std::free(psa->pvData);
    delete blockOf(psa);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    // An unaccess without a matching access is refused, which keeps the unsigned count from
    // wrapping below zero.
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    if (nDim != 1)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[0].lLbound;
    return S_OK;
}

// The upper bound is inclusive: lower bound 0 with 5 elements gives 4, and an empty array gives
// one less than its lower bound.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim != 1)
        return DISP_E_BADINDEX;
    *plUbound = static_cast<LONG>(psa->rgsabound[0].lLbound + static_cast<LONGLONG>(psa->rgsabound[0].cElements) - 1);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}
UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    *pvt = blockOf(psa)->vt;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa)
        return S_OK;
    // The copy starts with a lock count of 0 even if the source is being accessed, and the caller
    // must destroy it.
    SAFEARRAY* copy = SafeArrayCreateVector(blockOf(psa)->vt, psa->rgsabound[0].lLbound, psa->rgsabound[0].cElements);
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy->pvData, psa->pvData, std::size_t{psa->cbElements} * psa->rgsabound[0].cElements);
    *ppsaOut = copy;
    return S_OK;
}
