/*
 * Moves three indices around a fixed ring of undo records. A record owns its heap text, so both
 * dropping and emptying go through ClearRecord.
 */
#include "Editor/Edit/UndoRing.h"

#include <cstdlib>
#include <cstring>

CUndoRing::CUndoRing() : m_next(0), m_redoEnd(0), m_oldest(0)
{
    memset(m_records, 0, sizeof(m_records));
}

CUndoRing::~CUndoRing() { ClearUndo(); }

void CUndoRing::ClearRecord(UndoRecord &record)
{
    free(record.savedText);
    memset(&record, 0, sizeof(record));
}

void CUndoRing::NextUndoRecord()
{
    if (m_next == m_redoEnd) {
        m_next = (m_next + 1) % UNDO_RING_SIZE;
        m_redoEnd = m_next;
        // With m_next at 127 and m_oldest at 0, the step wraps to 0; dropping that record keeps
        // equal indices meaning "nothing to undo".
        if (m_next == m_oldest) {
            ClearRecord(m_records[m_oldest]);
            m_oldest = (m_oldest + 1) % UNDO_RING_SIZE;
        }
        return;
    }
    m_next = (m_next + 1) % UNDO_RING_SIZE;
    for (int i = m_next; i != m_redoEnd; i = (i + 1) % UNDO_RING_SIZE)
        ClearRecord(m_records[i]);
    m_redoEnd = m_next;
}

void CUndoRing::ClearUndo()
{
    for (UndoRecord &record : m_records)
        ClearRecord(record);
    m_next = m_redoEnd = m_oldest = 0;
}
