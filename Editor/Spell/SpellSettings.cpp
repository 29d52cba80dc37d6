/*
 * Holds the one process-wide settings object, built on first use, and the set of ignored words
 * kept in it.
 */
#include "Editor/Spell/SpellSettings.h"

#include "Editor/Spell/Dictionary.h"

SpellSettings &SpellSettings_Get()
{
    static SpellSettings settings;
    return settings;
}

void SpellSettings_FreeDictionaries(SpellSettings &settings)
{
    DictFree(settings.main);
    DictFree(settings.personal);
    // Cleared because the objects are gone: a second call then passes null, which DictFree
    // accepts.
    settings.main = settings.personal = nullptr;
    settings.ignored.clear();
}

bool SpellSettings_Ignore(const char *word)
{
    return word && *word && SpellSettings_Get().ignored.insert(word).second;
}

bool SpellSettings_IsIgnored(const char *word)
{
    const std::set<std::string> &ignored = SpellSettings_Get().ignored;
    return word && !ignored.empty() && ignored.count(word) != 0;
}
