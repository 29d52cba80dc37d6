// CRegKeys: string values read into the class library's string.
#include "SysLib/RegKeys.h"

#include "Framework/String.h"

#include <stdlib.h>

bool CRegKeys::QueryString(CString &text, const char *name)
{
    void *block = nullptr;
    bool ok = QueryValueAlloc(&block, name, REG_SZ);
    if (block) {
        text = static_cast<const char *>(block);
        free(block);
    }
    return ok;
}
