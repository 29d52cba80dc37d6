// A value for each of a few records of a line store, found by the record's
// address: what most lines never have (colour bytes, an owner's value) is
// kept here instead of in every record.
#pragma once

#include <cstdint>

class CRecordMap {
public:
    CRecordMap() = default;
    ~CRecordMap();
    CRecordMap(const CRecordMap &) = delete;
    CRecordMap &operator=(const CRecordMap &) = delete;

    // The record's value; false when it has none.
    bool Find(const void *record, uintptr_t &value) const;
    // Gives the record the value (replacing one it had); false and no
    // change when memory is short.  Setting the value of a record just
    // taken never needs memory.
    bool Set(const void *record, uintptr_t value);
    // Removes the record's value and hands it out; false when it had none.
    bool Take(const void *record, uintptr_t &value);
    int GetCount() const { return m_count; }
    // Forgets every value and gives the table's memory back.
    void Clear();

private:
    struct Slot {
        const void *record; // null: free
        uintptr_t value;
    };
    // The slot that holds the record, or the free slot where it belongs.
    int SlotOf(const void *record) const;
    bool Grow();

    Slot *m_slots = nullptr;
    int m_capacity = 0; // a power of two, or 0
    int m_count = 0;
};
