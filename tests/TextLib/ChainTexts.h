// Test helpers for string lists: read all texts, fill from literals.
#pragma once

#include "TextLib/StringChain.h"

#include <initializer_list>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

// Every item's text, embedded NULs included.
inline Strings Texts(const CStringChain &chain)
{
    Strings texts;
    for (int i = 0; i < chain.GetCount(); i++)
        texts.emplace_back(chain.GetText(i), (size_t)chain.GetLength(i));
    return texts;
}

inline void Fill(CStringChain &chain, std::initializer_list<const char *> texts)
{
    for (const char *text : texts)
        chain.Insert(text);
}
