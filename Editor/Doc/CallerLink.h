// The caller link's accelerator table: a copy of the program's table in
// which one plain key gives another command, owned by its holder.
#pragma once

#include <windows.h>

// The flags of a plain virtual key in an accelerator entry (no modifier).
const BYTE ACCEL_PLAIN_KEY = FVIRTKEY | FNOINVERT;

class CAcceleratorCopy {
public:
    CAcceleratorCopy() = default;
    ~CAcceleratorCopy() { Destroy(); }
    CAcceleratorCopy(const CAcceleratorCopy &) = delete;
    CAcceleratorCopy &operator=(const CAcceleratorCopy &) = delete;

    // Makes the copy of `source` in which the first entry of the plain key
    // gives `command`; without such an entry one is added at the end.  False
    // when no table could be made (the holder keeps none).
    bool Create(HACCEL source, WORD key, WORD command);
    void Destroy();
    HACCEL Get() const { return m_table; }

private:
    HACCEL m_table = nullptr;
};
