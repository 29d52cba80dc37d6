/*
 * Compares the 8-bit command line with the wide one to learn which arguments kept their letters.
 * The constructor does all the converting and comparing; Exact and Shown only read its results.
 */
#include "Editor/App/AnsiNames.h"

#include <shellapi.h>

#include <cwchar>

namespace {

std::string FromWide(const wchar_t *text, bool &exact)
{
    std::string ansi;
    exact = AfxAnsiNameFromWide(text, static_cast<int>(wcslen(text)), ansi);
    return ansi;
}

} // namespace

StartArguments::StartArguments(int argc, char *const *argv, const char *ansiLine, const wchar_t *wideLine)
    : m_aligned(false), m_exact(static_cast<size_t>(argc > 0 ? argc : 0), false)
{
    int count = 0;
    wchar_t **wideArgs = CommandLineToArgvW(wideLine, &count);
    std::vector<bool> wideExact;
    if (wideArgs) {
        for (int i = 0; i < count; ++i) {
            bool exact = false;
            m_wide.push_back(FromWide(wideArgs[i], exact));
            wideExact.push_back(exact);
        }
        LocalFree(wideArgs);
    }
    // A command line that comes through whole changed no argument, however
    // the two splits may differ.
    bool lineExact = false;
    // Equal text alone is not enough: a '?' standing for a lost letter could match on both sides.
    if (FromWide(wideLine, lineExact) == ansiLine && lineExact) {
        m_aligned = true;
        m_exact.assign(m_exact.size(), true);
        return;
    }
    m_aligned = wideArgs && count == argc;
    if (!m_aligned)
        return;
    // Equal counts make index i valid in all three lists. If the runtime's argument holds 'O'
    // where the wide one had Omega, only that argument becomes inexact.
    for (int i = 0; i < argc; ++i)
        m_exact[i] = wideExact[i] && m_wide[i] == argv[i];
}

bool StartArguments::Exact(int first, int last) const
{
    if (first < 0 || last < first || static_cast<size_t>(last) >= m_exact.size())
        return false;
    for (int i = first; i <= last; ++i) {
        if (!m_exact[i])
            return false;
    }
    return true;
}

std::string StartArguments::Shown(int first, int last) const
{
    // Without matching places the caller's range means nothing: four wide arguments give 1 to 3,
    // whatever was asked.
    if (!m_aligned) {
        first = 1;
        last = static_cast<int>(m_wide.size()) - 1;
    }
    std::string shown;
    for (int i = first; i >= 0 && i <= last && static_cast<size_t>(i) < m_wide.size(); ++i) {
        if (i > first)
            shown += ' ';
        shown += m_wide[i];
    }
    return shown;
}
