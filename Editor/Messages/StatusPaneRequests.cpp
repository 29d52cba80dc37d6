/*
 * Sends requests to the frame through SendOwnMessage and tells which codes carry a pointer; code 2
 * carries a plain group value.
 */
#include "Editor/Messages/StatusPaneRequests.h"

#include "Framework/OwnMessage.h"

LRESULT StatusPanes_Send(HWND frame, WPARAM code, LPARAM argument)
{
    return SendOwnMessage(frame, WM_STATUS_PANES, code, argument);
}

bool StatusPanes_PassesPointer(WPARAM code)
{
    return code == STATUS_PANES_SET_USER || code == STATUS_PANES_SET_TEXT || code == STATUS_PANES_INSERT ||
           code == STATUS_PANES_SET_COLORS;
}
