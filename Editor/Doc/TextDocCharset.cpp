// CTextDoc: characters that an 8-bit text cannot hold.  The text lives in
// the view as Unicode; a text written in the 8-bit code page would lose
// every character the code page lacks.  Before such a character goes into
// the text, before such a text is saved, and before a Unicode text is
// switched to the 8-bit format, the user chooses: the text is written as
// UTF-8 from then on, or goes on without those characters, or nothing
// happens (the default).
#include "Editor/Doc/TextDoc.h"

#include "Editor/Doc/TextCommands.h"
#include "Editor/Edit/AnsiCodePage.h"
#include "Editor/View/TextView.h"

#include "Framework/WinApp.h"

#include <cwchar>

namespace {

// The most characters the question lists one by one.
const size_t UNHELD_LISTED_MAX = 12;

// The characters, each with its code point ("Ω (U+03A9)"), one per line.
std::wstring UnheldList(const std::wstring &unheld)
{
    std::wstring list;
    size_t listed = 0, count = 0;
    for (size_t i = 0; i < unheld.size(); ++count) {
        const size_t units = IS_HIGH_SURROGATE(unheld[i]) && i + 1 < unheld.size() ? 2 : 1;
        if (listed < UNHELD_LISTED_MAX) {
            unsigned codePoint = unheld[i];
            if (units == 2)
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (unheld[i + 1] - 0xDC00u);
            wchar_t code[16];
            swprintf(code, sizeof(code) / sizeof(code[0]), L" (U+%04X)", codePoint);
            list += L"      " + unheld.substr(i, units) + code + L"\n";
            ++listed;
        }
        i += units;
    }
    if (count > listed) {
        wchar_t more[64];
        swprintf(more, sizeof(more) / sizeof(more[0]), L"      und %u weitere\n", (unsigned)(count - listed));
        list += more;
    }
    return list;
}

} // namespace

bool CTextDoc::WritesCodePage() const
{
    // A text read with its mark undecoded is written back as read, in UTF-8.
    return encoding == TEXT_ENCODING_ANSI && !undecodedMark;
}

int CTextDoc::AskAboutUnheld(const std::wstring &unheld, const wchar_t *withoutChoice, const wchar_t *cancelChoice)
{
    const BusyScope busy(textBusy);
    const std::wstring question = L"Diese Zeichen können im 8-Bit-Format dieser Datei (windows-1252) nicht "
                                  L"gespeichert werden:\n\n" +
                                  UnheldList(unheld) + L"\n„Ja“: den Text ab jetzt als UTF-8 speichern\n„Nein“: " +
                                  withoutChoice + L"\n„Abbrechen“: " + cancelChoice;
    CWnd *main = AfxGetMainWnd();
    return ::MessageBoxW(main ? main->m_hWnd : nullptr, question.c_str(), L"Frage",
                         MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
}

TextAdmission CTextDoc::AdmitUnheld(const std::wstring &unheld)
{
    if (!WritesCodePage())
        return ADMIT_ALL;
    switch (AskAboutUnheld(unheld, L"ohne diese Zeichen einfügen", L"nichts einfügen")) {
    case IDYES:
        encoding = TEXT_ENCODING_UTF8;
        return ADMIT_ALL;
    case IDNO:
        return ADMIT_WITHOUT_UNHELD;
    default:
        return ADMIT_NOTHING;
    }
}

int CTextDoc::SettleUnheldInText(CTextView &view, const wchar_t *withoutChoice, const wchar_t *cancelChoice)
{
    std::wstring unheld;
    const int lines = view.CAnsiView::GetLineCount();
    for (int line = 0; line < lines; ++line) {
        // Most lines of most texts are plain ASCII, which every code page
        // holds: the store knows them without a look at their text.
        if (view.IsPlainAsciiLine(line))
            continue;
        int length = 0;
        if (const char *text = view.GetLineText(line, &length))
            AnsiCodePage_CollectUnheldUtf8(text, length, unheld);
    }
    if (unheld.empty())
        return IDOK;
    const int answer = AskAboutUnheld(unheld, withoutChoice, cancelChoice);
    if (answer == IDNO)
        TextCommand_ConvertLines(view, AnsiCodePage_KeepHeldUtf8);
    return answer;
}

bool CTextDoc::SettleUnheldBeforeSave(CTextView &view)
{
    if (!WritesCodePage())
        return true;
    const int answer = SettleUnheldInText(view, L"ohne diese Zeichen speichern (sie werden aus dem Text entfernt)",
                                          L"nicht speichern");
    if (answer == IDYES)
        encoding = TEXT_ENCODING_UTF8;
    return answer != IDCANCEL;
}
