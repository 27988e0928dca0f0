// Reads and writes every node of a map through its principal interface, counting values and GenICam errors.
#pragma once

#include <GenApi/GenApi.h>
#include <cstdint>
#include <string>
#include <vector>

namespace genapi_test {

// Anything but a GenICam exception escapes and fails the test.
struct Tally {
    // Counts attempts that succeeded, not single values: an integer node that answers everything
    // adds four in readNode.
    int values = 0;
    int errors = 0;

    // A throw abandons the rest of f, so a group of calls counts as one error however many of them
    // had succeeded.
    template <class F> void attempt(F&& f)
    {
        try {
            f();
            ++values;
        } catch (const GenICam::GenericException&) {
            ++errors;
        }
    }
};

// Runs without a Tally, so even a GenICam exception reaches the calling test.
inline void describeNode(GenApi::INode* n)
{
    (void)n->GetAccessMode();
    (void)n->GetName(true);
    (void)n->GetPrincipalInterfaceType();
    (void)n->GetDisplayName();
    (void)n->GetVisibility();
    (void)n->GetToolTip();
    (void)n->IsFeature();
    (void)n->GetCachingMode();
}

// Splits each node into several attempts, so that a range that fails to evaluate does not hide a
// value that reads well. A node that is not readable changes neither count.
inline void readNode(GenApi::INode* n, Tally& t)
{
    using namespace GenApi;
    if (!IsReadable(n))
        return;
    switch (n->GetPrincipalInterfaceType()) {
    case intfIInteger: {
        CIntegerPtr p(n);
        t.attempt([&] { (void)p->GetValue(); });
        t.attempt([&] {
            (void)p->GetMin();
            (void)p->GetMax();
            (void)p->GetInc();
        });
        t.attempt([&] {
            (void)p->GetRepresentation();
            (void)p->GetListOfValidValues();
        });
        break;
    }
    case intfIFloat: {
        CFloatPtr p(n);
        t.attempt([&] { (void)p->GetValue(); });
        t.attempt([&] {
            (void)p->GetMin();
            (void)p->GetMax();
            // A float need not have an increment, so it is asked for only where the node says
            // there is one.
            if (p->HasInc())
                (void)p->GetInc();
        });
        break;
    }
    case intfIEnumeration: {
        CEnumerationPtr p(n);
        t.attempt([&] { (void)p->GetIntValue(); });
        t.attempt([&] { (void)p->GetCurrentEntry()->GetSymbolic(); });
        t.attempt([&] {
            StringList_t s;
            p->GetSymbolics(s);
        });
        break;
    }
    case intfIBoolean:
        t.attempt([&] { (void)CBooleanPtr(n)->GetValue(); });
        break;
    case intfIString:
        t.attempt([&] {
            (void)CStringPtr(n)->GetValue();
            (void)CStringPtr(n)->GetMaxLength();
        });
        break;
    case intfICommand:
        t.attempt([&] { (void)CCommandPtr(n)->IsDone(); });
        break;
    case intfIRegister: {
        CRegisterPtr p(n);
        t.attempt([&] {
            // The length is evaluated inside the attempt; if that fails, it counts as an error and
            // no read is made.
            std::vector<uint8_t> bytes(static_cast<size_t>(p->GetLength()));
            p->Get(bytes.data(), static_cast<int64_t>(bytes.size()));
        });
        break;
    }
    default:
        break;
    }
    // Covers every node with a value interface, including kinds the switch passes over. Commands
    // are left out because their read is the IsDone above.
    if (CValuePtr v = n; v && n->GetPrincipalInterfaceType() != intfICommand)
        t.attempt([&] { (void)v->ToString(); });
}

// Writes back what the node reads, or its minimum; commands are executed.
inline void writeNode(GenApi::INode* n, Tally& t)
{
    using namespace GenApi;
    if (!IsWritable(n))
        return;
    switch (n->GetPrincipalInterfaceType()) {
    case intfIInteger:
        // The minimum is fetched in the same attempt, so when it cannot be evaluated nothing is
        // written.
        t.attempt([&] { CIntegerPtr(n)->SetValue(CIntegerPtr(n)->GetMin()); });
        break;
    case intfIFloat:
        t.attempt([&] { CFloatPtr(n)->SetValue(CFloatPtr(n)->GetMin()); });
        break;
    case intfICommand:
        // Only starts the command; completion is not waited for.
        t.attempt([&] { CCommandPtr(n)->Execute(); });
        break;
    default:
        // Writing back its own text needs a node that can also be read, so write-only ones are
        // skipped.
        if (CValuePtr v = n; v && IsReadable(n))
            t.attempt([&] { v->FromString(v->ToString()); });
        break;
    }
}

} // namespace genapi_test
