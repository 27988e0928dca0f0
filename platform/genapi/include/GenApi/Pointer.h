// CPointer: a checked, non-owning view of a node through one of its interfaces, and the typed pointers.
#pragma once

#include "Base/GCException.h"
#include "GenApi/IBoolean.h"
#include "GenApi/ICategory.h"
#include "GenApi/ICommand.h"
#include "GenApi/IEnumeration.h"
#include "GenApi/IFloat.h"
#include "GenApi/IInteger.h"
#include "GenApi/INodeMap.h"
#include "GenApi/IPort.h"
#include "GenApi/IRegister.h"
#include "GenApi/IString.h"

namespace GenApi_3_4 {

// Wraps a raw interface pointer so that a wrong interface becomes null and a use through null
// throws instead of crashing. Construction and assignment from another interface go through
// dynamic_cast, and the star and arrow operators go through checked(). The access helpers below
// take a mode, a raw pointer or a CPointer; the pointer forms reduce to the mode form after a null
// test. Nothing here owns the node, so its node map must outlive the pointer.
template <class T, class B = IBase> class CPointer {
public:
    CPointer() noexcept
        : m_pT(nullptr)
    {
    }
    CPointer(T* pT) noexcept
        : m_pT(pT)
    {
    } // NOLINT: implicit like raw pointers
    // Chosen when the argument is not exactly a T*. An object without the interface T gives null
    // and no exception, so test IsValid before use: a CIntegerPtr made from a float node's INode
    // is simply not valid.
    template <class O>
    CPointer(O* pO)
        : m_pT(pO ? dynamic_cast<T*>(pO) : nullptr)
    {
    } // NOLINT
    // Unwraps through the unchecked conversion, so an empty source gives an empty pointer rather
    // than an exception.
    template <class T2, class B2>
    CPointer(const CPointer<T2, B2>& other)
        : CPointer(static_cast<T2*>(other))
    {
    } // NOLINT

    template <class O> CPointer& operator=(O* pO)
    {
        m_pT = pO ? dynamic_cast<T*>(pO) : nullptr;
        return *this;
    }

    // Does not check, so it can be used in conditions and passed on as a raw pointer; a caller
    // that dereferences the result must test it first.
    operator T*() const noexcept { return m_pT; }
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }
    bool IsValid() const noexcept { return m_pT != nullptr; }
    // Only forgets the address; the node itself is not destroyed.
    void Release() noexcept { m_pT = nullptr; }

private:
    T* checked() const
    {
        if (!m_pT)
            throw LOGICAL_ERROR_EXCEPTION("NULL pointer dereferenced");
        return m_pT;
    }
    T* m_pT;
};

template <class T, class B> inline bool operator==(const CPointer<T, B>& p, std::nullptr_t) noexcept
{
    return !p.IsValid();
}
template <class T, class B> inline bool operator!=(const CPointer<T, B>& p, std::nullptr_t) noexcept
{
    return p.IsValid();
}

using CBasePtr = CPointer<IBase>;
using CNodePtr = CPointer<INode>;
using CValuePtr = CPointer<IValue>;
using CIntegerPtr = CPointer<IInteger>;
using CFloatPtr = CPointer<IFloat>;
using CBooleanPtr = CPointer<IBoolean>;
using CCommandPtr = CPointer<ICommand>;
using CStringPtr = CPointer<IString>;
using CEnumerationPtr = CPointer<IEnumeration>;
using CEnumEntryPtr = CPointer<IEnumEntry>;
using CRegisterPtr = CPointer<IRegister>;
using CCategoryPtr = CPointer<ICategory>;
using CPortPtr = CPointer<IPort>;
using CPortConstructPtr = CPointer<IPortConstruct>;
using CNodeMapPtr = CPointer<INodeMap, INodeMap>;

// Access helpers with the standard meaning; a null pointer is neither readable nor writable.
inline bool IsReadable(EAccessMode m)
{
    return m == RO || m == RW;
}
inline bool IsWritable(EAccessMode m)
{
    return m == WO || m == RW;
}
inline bool IsImplemented(EAccessMode m)
{
    // Only NI counts as not implemented; NA is implemented but not available, and
    // _UndefinedAccesMode passes both this test and IsAvailable.
    return m != NI;
}
inline bool IsAvailable(EAccessMode m)
{
    return !(m == NA || m == NI);
}
inline bool IsReadable(const IBase* p)
{
    // The null test must come before the virtual call; a null pointer answers false in all four
    // helpers.
    return p && IsReadable(p->GetAccessMode());
}
inline bool IsWritable(const IBase* p)
{
    return p && IsWritable(p->GetAccessMode());
}
inline bool IsImplemented(const IBase* p)
{
    return p && IsImplemented(p->GetAccessMode());
}
inline bool IsAvailable(const IBase* p)
{
    return p && IsAvailable(p->GetAccessMode());
}
template <class T, class B> inline bool IsReadable(const CPointer<T, B>& p)
{
    // The cast to IBase needs an interface derived from it, so these helpers do not compile for a
    // CNodeMapPtr: INodeMap has no IBase.
    return IsReadable(static_cast<const IBase*>(static_cast<T*>(p)));
}
template <class T, class B> inline bool IsWritable(const CPointer<T, B>& p)
{
    return IsWritable(static_cast<const IBase*>(static_cast<T*>(p)));
}
template <class T, class B> inline bool IsImplemented(const CPointer<T, B>& p)
{
    return IsImplemented(static_cast<const IBase*>(static_cast<T*>(p)));
}
template <class T, class B> inline bool IsAvailable(const CPointer<T, B>& p)
{
    return IsAvailable(static_cast<const IBase*>(static_cast<T*>(p)));
}

} // namespace GenApi_3_4
