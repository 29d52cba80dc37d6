// The undo ring of the text view: 128 records of which one slot always
// stays free.  Records from the oldest up to the next slot can be undone,
// from the next slot up to the redo end redone.
#pragma once

// Record type bits.
const unsigned UNDO_REMOVE = 0x1;       // remove the text between the two points
const unsigned UNDO_INSERT = 0x2;       // re-insert the saved text at the first point
const unsigned UNDO_CHAR = 0x4;         // type the replay character at the second point
const unsigned UNDO_OVERWRITE = 0x8;    // with UNDO_CHAR: in overwrite mode
const unsigned UNDO_PAIRED = 0x10;      // the next record in the replay direction is the same step
const unsigned UNDO_CARET_FIRST = 0x20; // afterwards the caret on the first point (with UNDO_CHAR: second)
const unsigned UNDO_CARET_SECOND = 0x40;

struct UndoRecord {
    unsigned char type;
    unsigned char modifiedBefore;
    int x1, y1;
    int x2, y2;
    int replayChar;
    int typedChar;
    char *savedText; // UTF-8 on the heap, or null
};

const int UNDO_RING_SIZE = 128;

class CUndoRing {
public:
    CUndoRing();
    ~CUndoRing();
    CUndoRing(const CUndoRing &) = delete;
    CUndoRing &operator=(const CUndoRing &) = delete;

    // The slot the next record is written into (cleared).
    UndoRecord &Current() { return m_records[m_next]; }
    // Takes the current slot into the ring: drops the redo records, or the
    // oldest record when the ring is full.
    void NextUndoRecord();
    void ClearUndo();

    // The record the next undo (redo) replays, or null.
    UndoRecord *UndoRecordAt() { return m_next == m_oldest ? nullptr : &m_records[Prev(m_next)]; }
    UndoRecord *RedoRecordAt() { return m_next == m_redoEnd ? nullptr : &m_records[m_next]; }
    void StepBack() { m_next = Prev(m_next); }
    void StepForward() { m_next = (m_next + 1) % UNDO_RING_SIZE; }

    int UndoCount() const { return (m_next - m_oldest + UNDO_RING_SIZE) % UNDO_RING_SIZE; }
    int RedoCount() const { return (m_redoEnd - m_next + UNDO_RING_SIZE) % UNDO_RING_SIZE; }

    static void ClearRecord(UndoRecord &record);

private:
    static int Prev(int index) { return (index + UNDO_RING_SIZE - 1) % UNDO_RING_SIZE; }

    UndoRecord m_records[UNDO_RING_SIZE];
    int m_next;
    int m_redoEnd;
    int m_oldest;
};
