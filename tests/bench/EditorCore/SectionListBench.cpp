// Prints what one typed character costs in a C text of 100,000 lines when
// the section list is brought up to date after it: the character, its
// recolouring, and a list scan from the lowest changed line by the C
// scanner of Scan.dll.
#include "Editor/Doc/TextDoc.h"
#include "Editor/Sections/ScanBinding.h"
#include "Editor/View/TextView.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

double Microseconds(const LARGE_INTEGER &from, const LARGE_INTEGER &to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) * 1e6 / double(frequency.QuadPart);
}

} // namespace

int main()
{
    const int functions = 10000; // ten lines each
    CTextView *view = new CTextView;
    CTextDoc doc;
    // The document lives on the stack: losing its view must not make it
    // delete itself.
    doc.m_bAutoDelete = FALSE;
    doc.AddView(view);
    for (int f = 0; f < functions; ++f) {
        const std::string lines[] = {
            "/* function " + std::to_string(f) + " */",
            "int function_" + std::to_string(f) + "(int value, const char *text)",
            "{",
            "    int result = value;",
            "    if (text && *text)",
            "        result += text[0];",
            "    for (int i = 0; i < value; ++i)",
            "        result ^= i;",
            "    return result;",
            "}",
        };
        for (const std::string &line : lines)
            view->InsertLine(view->GetLineStore().GetCount(), line.c_str(), (int)line.size());
    }
    doc.dllName = "Scan.dll";
    doc.exportName = "ScanProcC";
    doc.AttachScanner();
    if (!doc.entryPoint) {
        printf("section list: Scan.dll not bound\n");
        return 1;
    }
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    doc.ScanSections(SCAN_SECTIONS_NEXT);
    QueryPerformanceCounter(&t1);
    printf("section list, first scan of 100,000 lines:     %.0f us\n", Microseconds(t0, t1));

    const int typed = 200;
    const int line = functions * 10 / 2 + 3;
    view->MoveCursor(4, line, false);
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < typed; ++i) {
        view->InsertTextZ("x", 4, line, 0);
        doc.ScanSections(SCAN_SECTIONS_NEXT);
        view->MoveCursor(4, line, false);
    }
    QueryPerformanceCounter(&t1);
    printf("one character typed and the list refreshed:   %.0f us per keystroke\n", Microseconds(t0, t1) / typed);
    doc.DetachScanner();
    doc.RemoveView(view);
    delete view;
    return 0;
}
