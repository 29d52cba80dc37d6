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
    settings.main = settings.personal = nullptr;
}
