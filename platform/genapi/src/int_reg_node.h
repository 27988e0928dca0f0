// IntRegNode and MaskedIntRegNode: integers held in device registers, whole or as a bit field.
#pragma once

#include "formula.h"
#include "integer_base.h"
#include "register_backed.h"

#include <vector>

namespace GenApi_3_4::detail {

class IntRegNode : public RegisterBacked<IntegerBase> {
public:
    IntRegNode(NodeContext& map, NodeDesc desc)
        : RegisterBacked(map, std::move(desc), intfIInteger)
    {
    }

    void resolve() override;
    // As IntegerBase's, with the register's access and write called directly.
    void setInt(int64_t value, bool verify) override;
    void SetValue(int64_t Value, bool Verify = true) override;
    // The value as getInt(false, false) gives it, where that takes no evaluation: a readable register at a
    // fixed place with its bytes cached, not being read further up the stack. False where getInt must decide.
    bool keptValue(int64_t& value) const
    {
        if (!plainAccess_ || busy_ || valueStamp() == 0 || decodedStamp_ != valueStamp() || !reg_.fixedPlace()
            || !map_.canEnter())
            return false;
        if (!GenApi_3_4::IsReadable(reg_.accessImposed(imposed_)))
            return false;
        value = decoded_;
        return true;
    }
    // Gives a kept formula variable that reads this register the values written to it, where a read after
    // the write gives exactly that value: a whole register at a fixed place, alone at its address, written
    // through into its cache, selecting nothing and not polled. Elsewhere the variable fetches as before.
    // others: the nodes the formula reads; where a write changes none of them beside this register, the
    // formula learns that this variable alone changed.
    void handTo(Formula::Handed& slot, bool isFloat, const std::vector<Node*>& others);

protected:
    int64_t readValue(bool verify, bool ignoreCache) override;
    void writeValue(int64_t value, bool verify) override;
    int64_t naturalMin() override;
    int64_t naturalMax() override;
    bool isMasked() const { return width_ < 64 && width_ < 8 * static_cast<unsigned>(length_); }
    // The field's value in the register's whole value, sign-extended where signed.
    int64_t fromRaw(uint64_t raw) const
    {
        uint64_t v = raw >> shift_;
        const unsigned w = width_;
        if (w < 64)
            v &= (uint64_t { 1 } << w) - 1;
        if (signed_ && w < 64 && (v >> (w - 1)) & 1)
            v |= ~((uint64_t { 1 } << w) - 1);
        return static_cast<int64_t>(v);
    }
    void set(int64_t value, bool verify);
    // readable: the write found the register readable as well, so that its value may be handed over.
    void store(int64_t value, bool readable);
    // before: the map's stamp count before the write; clean: the write moved this register's stamp alone.
    void handOver(int64_t value, uint64_t before, bool clean);
    uint64_t withOtherBits(uint64_t raw);
    void keepDecoded(int64_t value)
    {
        decoded_ = value;
        decodedStamp_ = valueStamp();
    }

    int64_t length_ = 4;
    bool signed_ = false;
    // The bit field within the register: lowest bit (counted from the least significant) and width; the
    // whole register unless masked.
    unsigned shift_ = 0;
    unsigned width_ = 32;
    // The value decoded from the bytes the register keeps, good while the node's value stamp stays.
    int64_t decoded_ = 0;
    uint64_t decodedStamp_ = 0;

    struct HandTo {
        Formula::Handed* slot;
        bool isFloat;
        const std::vector<Node*>* others;
        int8_t changesNoOther = -1; // unknown until the first write, when the register's reach is known
    };
    bool findChangesNoOther(HandTo& h);
    std::vector<HandTo> handTo_;
};

class MaskedIntRegNode : public IntRegNode {
public:
    using IntRegNode::IntRegNode;
    void resolve() override;
};

} // namespace GenApi_3_4::detail
