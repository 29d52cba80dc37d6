// The lines of a store joined with '|' after each, for compact expectations.
#pragma once

#include "Editor/Edit/LineStore.h"

#include <string>

inline std::string StoreText(const CLineStore &store)
{
    std::string all;
    for (int i = 0; i < store.GetCount(); ++i) {
        int length = 0;
        const char *text = store.GetLineText(i, &length);
        all.append(text, length);
        all += '|';
    }
    return all;
}
