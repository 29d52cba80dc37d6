// CTextDoc: the format of the text (syntax scheme chosen by file name, by
// the "-T:" switch or by hand) and the configuration import command.
#include "Editor/Doc/TextDoc.h"

#include "Editor/Doc/FormatKey.h"
#include "Editor/Formats/ConfigImport.h"
#include "Editor/Formats/FormatList.h"
#include "Editor/Formats/FormatSelectDialog.h"
#include "Editor/View/LineMargin.h"
#include "Editor/View/TextView.h"

void CTextDoc::SelectFormat(const char *name)
{
    ApplyFormat(name, true);
}

void CTextDoc::ApplyFormat(const char *name, bool loadScheme)
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    // What a bound scanner wrote into the margin goes with it (below).
    const bool scannerBound = entryPoint != nullptr;
    // The scanner of the previous format lets go of its state; the library
    // stays loaded, its export is bound again by the next attach.
    DetachScanner();
    ResetScannerBinding();
    ClearScannerHooks(*view);
    if (!name)
        name = "";
    if (loadScheme) {
        // The empty name reads the format key itself, which holds no
        // scheme: a text without format, not the ".Standard" one.
        schemeFormat = name;
        schemeOwn = view->LoadScheme(name) || !*name;
        if (!schemeOwn)
            view->LoadScheme(FORMAT_STANDARD);
    }
    // The key snippets come from the same format as the scheme.
    view->LoadKeySnippets(schemeOwn ? name : FORMAT_STANDARD);
    LoadScannerValues(*view);
    // So do the tool menus.
    LoadFormatMenu(schemeOwn ? name : FORMAT_STANDARD);
    // Loading a scheme dropped the colours (the repaint colours the lines
    // it shows), and the margin loses what a bound scanner wrote there.
    if (loadScheme || scannerBound)
        view->OnSettingsChanged(SETTINGS_REPAINT);
}

void CTextDoc::SelectFormatOfPath(bool saved)
{
    if (positionPath.IsEmpty() || (saved && formatChosen))
        return;
    std::string key = FormatKey_FromPath(positionPath);
    if (saved && key[0] != '.')
        return;
    // A save under the name of the format the text has already holds the
    // scheme and the colours that format gives: reading the scheme again
    // would only colour every line once more.
    ApplyFormat(key.c_str(), !saved || schemeFormat != key.c_str());
}

void CTextDoc::OnChooseFormat()
{
    CFormatSelectDialog dialog(nullptr);
    dialog.path = positionPath;
    if (RunOnText(dialog) != IDOK)
        return;
    SelectFormat(dialog.chosenFormat);
    CTextView *view = GetTextView();
    if (view)
        view->UpdateWindow();
    formatChosen = 1;
}

void CTextDoc::OnImportConfigurations()
{
    ImportConfigurations(1);
    // The imported schemes replace the present one at the next save.
    schemeFormat.Empty();
}
