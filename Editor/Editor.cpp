// The editor program: its one application object and the program entry,
// which hands over to the framework.
#include "Editor/App/EditorApp.h"

#include <windows.h>

CEditorApp theApp;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
