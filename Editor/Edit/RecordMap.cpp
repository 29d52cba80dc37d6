#include "Editor/Edit/RecordMap.h"

#include <cstdlib>

namespace {

const int kFirstCapacity = 64;

// Records lie apart by their sizes: the multiplication spreads their
// addresses over the slots.
unsigned Spread(const void *record, int capacity)
{
    const unsigned long long mixed = (unsigned long long)(uintptr_t)record * 0x9E3779B97F4A7C15ULL;
    return (unsigned)(mixed >> 32) & (unsigned)(capacity - 1);
}

} // namespace

CRecordMap::~CRecordMap()
{
    free(m_slots);
}

int CRecordMap::SlotOf(const void *record) const
{
    // Linear probing in a table at most half full: a free slot ends a
    // search.
    int slot = (int)Spread(record, m_capacity);
    while (m_slots[slot].record && m_slots[slot].record != record)
        slot = (slot + 1) & (m_capacity - 1);
    return slot;
}

bool CRecordMap::Find(const void *record, uintptr_t &value) const
{
    if (m_count == 0)
        return false;
    const Slot &slot = m_slots[SlotOf(record)];
    if (!slot.record)
        return false;
    value = slot.value;
    return true;
}

bool CRecordMap::Set(const void *record, uintptr_t value)
{
    if (!record)
        return false;
    if (m_capacity > 0) {
        Slot &slot = m_slots[SlotOf(record)];
        if (slot.record) {
            slot.value = value;
            return true;
        }
    }
    if ((m_count + 1) * 2 > m_capacity && !Grow())
        return false;
    Slot &slot = m_slots[SlotOf(record)];
    slot.record = record;
    slot.value = value;
    ++m_count;
    return true;
}

bool CRecordMap::Take(const void *record, uintptr_t &value)
{
    if (m_count == 0)
        return false;
    int hole = SlotOf(record);
    if (!m_slots[hole].record)
        return false;
    value = m_slots[hole].value;
    --m_count;
    // Moves back every later slot of the run that may fill the hole, so
    // that no search stops early at it.
    const int mask = m_capacity - 1;
    for (int next = (hole + 1) & mask; m_slots[next].record; next = (next + 1) & mask) {
        const int home = (int)Spread(m_slots[next].record, m_capacity);
        // The entry stays when its home lies cyclically in (hole, next].
        const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
        if (!stays) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole].record = nullptr;
    return true;
}

void CRecordMap::Clear()
{
    free(m_slots);
    m_slots = nullptr;
    m_capacity = 0;
    m_count = 0;
}

bool CRecordMap::Grow()
{
    const int capacity = m_capacity ? m_capacity * 2 : kFirstCapacity;
    Slot *slots = (Slot *)calloc((size_t)capacity, sizeof(Slot));
    if (!slots)
        return false;
    Slot *const old = m_slots;
    const int oldCapacity = m_capacity;
    m_slots = slots;
    m_capacity = capacity;
    for (int i = 0; i < oldCapacity; ++i)
        if (old[i].record)
            m_slots[SlotOf(old[i].record)] = old[i];
    free(old);
    return true;
}
