// Prints what typing a character costs in a text of a million lines
// against one of ten lines: a typed character changes only its own line and
// writes one undo record, so both should cost the same.
#include "Editor/Edit/TextEdit.h"

#include <windows.h>

#include <cstdio>

namespace {

double TypePerCharacter(int lines)
{
    CLineStore store(4096, 2000000);
    const char kLine[] = "    int value = compute(alpha, beta); // a typical line of code";
    for (int i = 0; i < lines; ++i)
        store.InsertLine(i, kLine, (int)sizeof(kLine) - 1);
    CTextEdit edit(store);
    edit.SetBeep(nullptr);
    edit.SetCursorPos(10, lines / 2, 0);
    const char kWord[] = "identifier ";
    const int typed = 20000;
    LARGE_INTEGER frequency, t0, t1;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < typed; ++i) {
        edit.EditChar((unsigned char)kWord[i % (sizeof(kWord) - 1)], true);
        // Keep the line short: every line of the word goes again.
        if (i % 64 == 63)
            edit.UndoRedo(-64);
    }
    QueryPerformanceCounter(&t1);
    return double(t1.QuadPart - t0.QuadPart) * 1e6 / double(frequency.QuadPart) / typed;
}

} // namespace

int main()
{
    const double small = TypePerCharacter(10);
    const double large = TypePerCharacter(1000000);
    printf("typing a character, 10 lines:        %.3f us\n", small);
    printf("typing a character, 1,000,000 lines: %.3f us\n", large);
    printf("ratio: %.2f\n", large / small);
    return 0;
}
