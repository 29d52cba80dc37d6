/*
 * Checks the toolbar's data model and its message interface. The model tests call the Tbx_
 * functions on a BareState, a state record with no window, while the message tests send the same
 * kind of work to a real bar in a BarHost and sometimes look at the ToolbarExState behind it. One
 * test runs an identical sequence on the system toolbar and compares the answers in order. The
 * rest pin down argument limits, the values answered for success and failure, how stored indexes
 * follow insertions and deletions, and which notices reach the host.
 */
#include "Controls/Toolbar/ToolbarEx.h"
#include "Controls/Toolbar/ToolbarExModel.h"
#include "Controls/Toolbar/ToolbarExStrip.h"
#include "tests/Controls/Toolbar/ToolbarExTestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using tbxtest::BarHost;
using tbxtest::Button;

namespace {

// A state record without a window, for the model functions.
struct BareState {
    // The record holds a critical section, which must not be copied or moved once initialised, so
    // a BareState has to stay where it was built.
    ToolbarExState state = {};
    BareState()
    {
        // The lock is set up before Tbx_InitState and destroyed after Tbx_FreeContents, so it
        // exists whenever a model function runs.
        InitializeCriticalSection(&state.lock);
        Tbx_InitState(&state);
    }
    ~BareState()
    {
        Tbx_FreeContents(&state);
        DeleteCriticalSection(&state.lock);
    }
    // Index -1 appends, so buttons get the indexes 0, 1, 2 in the order they are added.
    void Add(const TBBUTTON &button) { Tbx_InsertButton(&state, -1, &button, true); }
};

LRESULT Send(HWND bar, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(bar, msg, wParam, lParam);
}

template <typename T>
LPARAM Ptr(T *p)
{
    return reinterpret_cast<LPARAM>(p);
}

} // namespace

TEST(ToolbarExModel, ResolvesEveryReferenceForm)
{
    BareState bar;
    // Command 10 is used twice on purpose, to tell the reference forms that pick the first button
    // from those that pick a later one.
    for (int id : {10, 20, 10})
        bar.Add(Button(0, id));
    bar.Add(Button(0, 30, TBSTATE_ENABLED, BTNS_BUTTON, -1, 0x8000));
    // Low word 0x000A is command 10: 0x1248 finds its first button, 0x1281 its second at index 2,
    // and 0x1282 asks for a third that does not exist. Under 0x1234 the low word is an index,
    // checked against the count. 0x12808E7E lands on the last button, the one added with 0x8000.
    // Plain numbers are commands, so 20 gives index 1.
    struct Case {
        UINT_PTR reference;
        int index;
    } cases[] = {
        {0x1248000A, 0}, {0x1281000A, 2}, {0x12808E7E, 3}, {0x12340002, 2},
        {0x12340007, -1},  // index 7 of 4
        {20, 1},           {99, -1},      {0x1282000A, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.index, ToolbarEx_ResolveButton(&bar.state, c.reference)) << std::hex << c.reference;
    // Unlike ToolbarEx_ResolveButton, this takes a plain number as an index, not a command. 3 is
    // the last of four buttons and 4 is out of range, while the marked reference forms still
    // resolve.
    EXPECT_EQ(3, ToolbarEx_IndexArg(&bar.state, 3));
    EXPECT_EQ(-1, ToolbarEx_IndexArg(&bar.state, 4));
    EXPECT_EQ(2, ToolbarEx_IndexArg(&bar.state, 0x1281000A));
}

TEST(ToolbarExModel, CheckGroupKeepsOneCheckedPerGroup)
{
    BareState bar;
    // BTNS_GROUPSTART on button 2 splits the row into the groups 0-1 and 2-3, with buttons 0 and 3
    // checked at the start.
    for (int i = 0; i < 4; ++i)
        bar.Add(Button(0, 100 + i, TBSTATE_ENABLED | (i == 0 || i == 3 ? TBSTATE_CHECKED : 0),
                       BTNS_CHECKGROUP | (i == 2 ? BTNS_GROUPSTART : 0)));
    EXPECT_EQ(0, Tbx_FindGroupChecked(&bar.state, 1));
    EXPECT_EQ(3, Tbx_FindGroupChecked(&bar.state, 2));
    // Checking button 1 must release button 0 in the same step. The answer 1 says that something
    // changed; repeating the call changes nothing and answers 0.
    EXPECT_EQ(1, Tbx_CheckButton(&bar.state, 1, true));
    EXPECT_FALSE(bar.state.buttons[0]->tb.fsState & TBSTATE_CHECKED);
    EXPECT_TRUE(bar.state.buttons[1]->tb.fsState & TBSTATE_CHECKED);
    EXPECT_TRUE(bar.state.buttons[3]->tb.fsState & TBSTATE_CHECKED);  // the other group
    EXPECT_EQ(0, Tbx_CheckButton(&bar.state, 1, true));  // already the checked one
}

TEST(ToolbarExModel, StringTableAddsFindsAndDeletes)
{
    BareState bar;
    // The answer is the index of the first string added, so the next call starts at 3. The last
    // argument tells whether the text is wide.
    EXPECT_EQ(0, Tbx_AddStrings(&bar.state, L"a\0b\0c\0", 0, true));
    for (int i = 0; i < 3; ++i)
        bar.Add(Button(-1, i + 1, TBSTATE_ENABLED, BTNS_BUTTON, i));
    // With 0xFFFF the first character of the text is the separator, so "|x|y|" adds x and y as 3
    // and 4. With 0xFFFE the text is taken whole, and the bar in "single|kept" stays part of
    // string 5.
    EXPECT_EQ(3, Tbx_AddStrings(&bar.state, "|x|y|", 0xFFFF, false));
    EXPECT_EQ(5, Tbx_AddStrings(&bar.state, "single|kept", 0xFFFE, false));
    EXPECT_EQ(6, bar.state.stringCount);
    EXPECT_EQ(5, Tbx_FindString(&bar.state, L"single|kept", 11, 0, 100));
    // "a" is string 0, but the search starts at 1 and so must miss it.
    EXPECT_EQ(-1, Tbx_FindString(&bar.state, L"a", 1, 1, 100));

    // Removing string 0 moves every later string down by one, so the buttons' references have to
    // follow: 1 becomes 0 and 2 becomes 1. A reference left alone would silently show the wrong
    // text.
    EXPECT_EQ(1, Tbx_DeleteStrings(&bar.state, 0, 1));
    EXPECT_EQ(-1, bar.state.buttons[0]->tb.iString);  // its string is gone: none shown
    EXPECT_EQ(0, bar.state.buttons[1]->tb.iString);
    EXPECT_EQ(1, bar.state.buttons[2]->tb.iString);
    EXPECT_EQ(0, Tbx_DeleteStrings(&bar.state, 9, 1));

    // A list with a string over 256 characters adds nothing at all.
    std::string list = "ok|" + std::string(257, 'z') + "|after|";
    int before = bar.state.stringCount;
    // The long string comes second, after a valid "ok". An unchanged count shows that the list is
    // checked as a whole and that "ok" is not left behind.
    EXPECT_EQ(-1, Tbx_AddStrings(&bar.state, list.c_str(), '|', false));
    EXPECT_EQ(before, bar.state.stringCount);
    std::string longest(256, 'q');
    // Exactly 256 characters are still accepted, and the string gets the next free index, which
    // equals the old count.
    EXPECT_EQ(before, Tbx_AddStrings(&bar.state, longest.c_str(), 0xFFFE, false));
}

TEST(ToolbarExModel, ColoursFollowTheSystemUntilSet)
{
    BareState bar;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(face, bar.state.colors[TBX_COLOR_FACE]);
    // CLR_INVALID means back to the system colour. On a colour that was never set it answers the
    // current value and leaves the set flag off.
    EXPECT_EQ(face, Tbx_SetColor(&bar.state, TBX_COLOR_FACE, CLR_INVALID));  // never set: nothing
    EXPECT_FALSE(bar.state.colorSet[TBX_COLOR_FACE]);
    Tbx_SetColor(&bar.state, TBX_COLOR_LABELBACK, RGB(200, 0, 0));
    Tbx_SetColor(&bar.state, TBX_COLOR_LABELTEXT, RGB(0, 0, 100));
    // An unset frame colour is derived as the mean of label background and text: (200 + 0) / 2 =
    // 100, 0, and (0 + 100) / 2 = 50. It has to be recomputed whenever either of them changes.
    EXPECT_EQ(RGB(100, 0, 50), bar.state.colors[TBX_COLOR_LABELFRAME]);
    EXPECT_EQ(RGB(200, 0, 0), Tbx_SetColor(&bar.state, TBX_COLOR_LABELBACK, CLR_INVALID));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), bar.state.colors[TBX_COLOR_LABELBACK]);
}

// The standard messages the control shares with the system toolbar give the
// same answers for the same sequence.  Not compared, because the control
// deliberately differs: TB_SETPADDING answers the new padding, TB_SETBUTTONSIZE
// keeps at least bitmap size plus padding, TB_INSERTMARKHITTEST takes the
// point in lParam, TB_GETBUTTONINFO takes an index, TB_CHECKBUTTON on the
// checked member of a group answers 0, TB_GETBUTTONTEXT needs a buffer.
TEST(ToolbarExMessages, AnswerAsTheSystemToolbar)
{
    BarHost host;
    // The system toolbar comes first and supplies the reference answers; the control under test is
    // the second bar. Each must receive exactly the same messages, since answers are compared by
    // position.
    HWND bars[2] = {host.AddBar(TOOLBARCLASSNAMEA), host.AddBar(TOOLBAREX_CLASS)};
    std::vector<LRESULT> answers[2];
    for (int b = 0; b < 2; ++b) {
        HWND bar = bars[b];
        std::vector<LRESULT> &out = answers[b];
        out.push_back(Send(bar, TB_ADDSTRINGW, 0, Ptr(L"Eins\0Zwei\0Drei\0")));
        TBBUTTON buttons[] = {Button(0, 11, TBSTATE_ENABLED, BTNS_BUTTON, 0), Button(1, 12, TBSTATE_ENABLED, BTNS_CHECK, 1),
                              Button(0, 0, 0, BTNS_SEP), Button(2, 13, 0, BTNS_BUTTON, 2)};
        out.push_back(Send(bar, TB_ADDBUTTONSW, 4, Ptr(buttons)));
        TBBUTTON inserted = Button(3, 14);
        out.push_back(Send(bar, TB_INSERTBUTTONW, 1, Ptr(&inserted)));
        out.push_back(Send(bar, TB_BUTTONCOUNT));
        for (UINT msg = TB_ENABLEBUTTON; msg <= TB_MARKBUTTON; ++msg) {
            if (msg == 1031 || msg == 1032)
                continue;
            // Each state bit of the check button 12 is set, read back and cleared. The first round
            // is TB_ENABLEBUTTON, which ends with the button disabled, so the later rounds run on
            // a disabled button.
            out.push_back(Send(bar, msg, 12, TRUE));
            out.push_back(Send(bar, TB_GETSTATE, 12));
            out.push_back(Send(bar, msg, 12, FALSE));
        }
        for (UINT msg = TB_ISBUTTONENABLED; msg <= TB_ISBUTTONHIGHLIGHTED; ++msg) {
            // 13 was added with no state bits at all and 999 is no button, so both the "off" and
            // the "not found" answers are compared.
            out.push_back(Send(bar, msg, 13));
            out.push_back(Send(bar, msg, 999));
        }
        out.push_back(Send(bar, TB_GETSTATE, 999));
        out.push_back(Send(bar, TB_COMMANDTOINDEX, 13));
        out.push_back(Send(bar, TB_COMMANDTOINDEX, 999));
        out.push_back(Send(bar, TB_GETBITMAP, 12));
        out.push_back(Send(bar, TB_CHANGEBITMAP, 12, 5));
        out.push_back(Send(bar, TB_GETBITMAP, 12));
        TBBUTTON copy = {};
        // The insertion at 1 made the order 11, 14, 12, separator, 13, so index 1 is the inserted
        // button with image 3. Its fields are pushed one by one to make a difference show up as a
        // single answer.
        out.push_back(Send(bar, TB_GETBUTTON, 1, Ptr(&copy)));
        out.push_back(copy.idCommand);
        out.push_back(copy.iBitmap);
        out.push_back(copy.fsState);
        out.push_back(copy.fsStyle);
        out.push_back(copy.iString);
        out.push_back(Send(bar, TB_GETBUTTON, 9, Ptr(&copy)));
        wchar_t text[16] = {};
        out.push_back(Send(bar, TB_GETSTRINGW, MAKEWPARAM(16, 1), Ptr(text)));
        out.push_back(text[0]);
        out.push_back(Send(bar, TB_GETBUTTONTEXTW, 11, Ptr(text)));
        out.push_back(text[0]);
        out.push_back(Send(bar, TB_DELETEBUTTON, 0));
        out.push_back(Send(bar, TB_DELETEBUTTON, 99));
        out.push_back(Send(bar, TB_BUTTONCOUNT));
        // Command 13 was at index 4 and must be found at 3 once button 0 is deleted; the refused
        // deletion at 99 must not move it.
        out.push_back(Send(bar, TB_COMMANDTOINDEX, 13));
        out.push_back(Send(bar, TB_GETEXTENDEDSTYLE));
    }
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the size
    // of the first.
    ASSERT_EQ(answers[0].size(), answers[1].size());
    for (size_t i = 0; i < answers[0].size(); ++i)
        EXPECT_EQ(answers[0][i], answers[1][i]) << "answer " << i;
}

TEST(ToolbarExMessages, AddButtonsChecksCountAndPosition)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    TBBUTTON buttons[2] = {Button(0, 1), Button(0, 2)};
    EXPECT_EQ(FALSE, Send(bar, TB_ADDBUTTONSA, 0, Ptr(buttons)));
    // The array holds only two buttons, so a count of 1024 has to be refused before anything is
    // read from it.
    EXPECT_EQ(FALSE, Send(bar, TB_ADDBUTTONSA, 1024, Ptr(buttons)));
    EXPECT_EQ(FALSE, Send(bar, TB_ADDBUTTONSA, 1, 0));
    EXPECT_EQ(FALSE, Send(bar, TB_ADDBUTTONSA, 0x60000001, Ptr(buttons)));
    EXPECT_EQ(0, Send(bar, TB_BUTTONCOUNT));
    EXPECT_EQ(TRUE, Send(bar, TB_ADDBUTTONSA, 2, Ptr(buttons)));
    TBBUTTON third = Button(0, 3);
    // The low word is the count, and the high word can give a position: 0x53FF puts the button at
    // the end, at index 2, and 0x5000 puts the next one at index 0. 0x6000, tried above, is no
    // valid position mark.
    EXPECT_EQ(TRUE, Send(bar, TB_ADDBUTTONSA, 0x53FF0001, Ptr(&third)));
    EXPECT_EQ(2, Send(bar, TB_COMMANDTOINDEX, 3));
    TBBUTTON front = Button(0, 4, TBSTATE_ENABLED, BTNS_BUTTON, -1, 0x400);
    EXPECT_EQ(TRUE, Send(bar, TBXM_ADDBUTTONSAT, 0x50000001, Ptr(&front)));
    EXPECT_EQ(0, Send(bar, TB_COMMANDTOINDEX, 4));
    EXPECT_EQ(0x400, Send(bar, TBXM_GETEXSTYLE, 0));
    // An insertion at 0 succeeds and says so.
    EXPECT_EQ(TRUE, Send(bar, TB_INSERTBUTTONA, 0, Ptr(&front)));
    EXPECT_EQ(0, Send(bar, TBXM_GETEXSTYLE, 0));  // standard insertions clear it
}

TEST(ToolbarExMessages, OwnButtonMessagesChangeAndAnswer)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    TBBUTTON buttons[] = {Button(0, 1), Button(0, 0, 0, BTNS_SEP), Button(0, 3)};
    Send(bar, TB_ADDBUTTONSW, 3, Ptr(buttons));

    // The width is limited to 0 to 512, and the answer is the previous one. 600 is stored as 512
    // and turns TBXS_CUSTOMWIDTH on; -5 is stored as 0 and turns it off again, so the flag follows
    // the width.
    EXPECT_EQ(0, Send(bar, TBXM_SETCUSTOMWIDTH, 0, 600));
    EXPECT_EQ(512, Send(bar, TBXM_GETDATA, 0));
    EXPECT_EQ(TBXS_CUSTOMWIDTH, Send(bar, TBXM_GETEXSTYLE, 0));
    EXPECT_EQ(512, Send(bar, TBXM_SETCUSTOMWIDTH, 0, -5));
    EXPECT_EQ(0, Send(bar, TBXM_GETDATA, 0));
    EXPECT_EQ(0, Send(bar, TBXM_GETEXSTYLE, 0));
    EXPECT_EQ(-1, Send(bar, TBXM_SETCUSTOMWIDTH, 9, 10));

    // The separator bit never changes under a full style mask.
    Send(bar, TBXM_SETSTATESTYLE, 1, 0x0000FF00);
    EXPECT_EQ(BTNS_SEP, Send(bar, TBXM_GETSTATESTYLE, 1) & 0xFF);
    Send(bar, TBXM_SETSTATESTYLE, 0, 0x0000FF01);
    EXPECT_EQ(0, Send(bar, TBXM_GETSTATESTYLE, 0) & BTNS_SEP);
    // With 0x73C3 in the high word the mask and value apply to the state instead of the style.
    // Mask 0x05 and value 0x01 turn enabled (4) into (4 & ~5) | 1 = 1, checked only. The answer is
    // the old pair, with the state in bits 16 and up.
    EXPECT_EQ(TBSTATE_ENABLED << 16, Send(bar, TBXM_SETSTATESTYLE, 2, MAKELPARAM(0x0501, 0x73C3)));
    EXPECT_EQ(TBSTATE_CHECKED, Send(bar, TB_GETSTATE, 3));

    EXPECT_EQ(3, Send(bar, TBXM_SETCOMMAND, 2, 33));
    EXPECT_EQ(2, Send(bar, TB_COMMANDTOINDEX, 33));
    EXPECT_EQ(2, Send(bar, TBXM_SETEXSTYLEMASKED, MAKEWPARAM(0, 3), MAKELPARAM(0x10, 0xFFFF)));
    // The range may reach past the last button. The count of buttons that have the bit 0x10 under
    // the mask 0x10 agrees with the 2 answered by the masked change.
    EXPECT_EQ(2, Send(bar, TBXM_COUNTBUTTONS, MAKEWPARAM(0, 9), MAKELPARAM(0x10, 0x10)));

    EXPECT_EQ(-1, Send(bar, TBXM_SETCOLOR, 9, 0));
    EXPECT_EQ(0, Send(bar, TBXM_SETCOLOR, TBX_COLOR_INSERTMARK, RGB(1, 2, 3)));
    // The -1 is CLR_INVALID: it drops the colour set before, and the answer is that colour.
    EXPECT_EQ(RGB(1, 2, 3), Send(bar, TBXM_SETCOLOR, TBX_COLOR_INSERTMARK, -1));

    HWND before = reinterpret_cast<HWND>(Send(bar, TB_SETPARENT, Ptr(host.Hwnd()), 0));
    EXPECT_EQ(host.Hwnd(), before);
    // Slot 7 and the still empty slot 1 both answer 0, so only the last call proves that 5 was
    // stored. It also clears the slot again, since 5 is no window.
    EXPECT_EQ(0, Send(bar, TB_SETPARENT, 5, 0x12340007));
    EXPECT_EQ(0, Send(bar, TB_SETPARENT, 5, 0x12340001));  // slot 1 was empty
    EXPECT_EQ(5, Send(bar, TB_SETPARENT, 0, 0x12340001));

    // The count 0xFFFF is cut to what is there: from index 1 on, two of three buttons go.
    EXPECT_EQ(2, Send(bar, TBXM_DELETEBUTTONS, 1, 0xFFFF));
    EXPECT_EQ(1, Send(bar, TB_BUTTONCOUNT));
}

TEST(ToolbarExMessages, StringsAreBoundedAndTerminated)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    EXPECT_EQ(0, Send(bar, TB_ADDSTRINGA, 0, Ptr("Öffnen\0")));
    TBBUTTON button = Button(-1, 7, TBSTATE_ENABLED, BTNS_BUTTON, 0);
    Send(bar, TB_ADDBUTTONSA, 1, Ptr(&button));

    // The last element is a guard value behind the three the message is told about. Of those
    // three, two take characters and one the terminator, so the answer is 2.
    wchar_t wide[4] = {1, 1, 1, 0x7777};
    EXPECT_EQ(2, Send(bar, TB_GETSTRINGW, MAKEWPARAM(3, 0), Ptr(wide)));
    EXPECT_EQ(0, wide[2]);
    EXPECT_EQ(0x7777, wide[3]);  // nothing past the buffer
    char narrow[8];
    std::memset(narrow, 'x', sizeof narrow);
    EXPECT_EQ(3, Send(bar, TB_GETSTRINGA, MAKEWPARAM(4, 0), Ptr(narrow)));
    EXPECT_EQ(0, narrow[3]);
    EXPECT_EQ('x', narrow[4]);
    // No room, an unknown index and no buffer all answer -1, which keeps them apart from a valid
    // empty text of length 0.
    EXPECT_EQ(-1, Send(bar, TB_GETSTRINGW, MAKEWPARAM(0, 0), Ptr(wide)));
    EXPECT_EQ(-1, Send(bar, TB_GETSTRINGW, MAKEWPARAM(4, 5), Ptr(wide)));
    EXPECT_EQ(-1, Send(bar, TB_GETSTRINGW, MAKEWPARAM(4, 0), 0));

    char text[600];
    // Filling the buffer first makes sure that the terminator found by the comparison was written
    // by the bar.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(6, Send(bar, TB_GETBUTTONTEXTA, 7, Ptr(text)));
    EXPECT_STREQ("Öffnen", text);
    EXPECT_EQ(-1, Send(bar, TB_GETBUTTONTEXTA, 7, 0));
    EXPECT_EQ(-1, Send(bar, TB_GETBUTTONTEXTA, 8, Ptr(text)));

    // Setting a text already in the table reuses its index, ANSI or wide.
    EXPECT_EQ(0, Send(bar, TBXM_SETBUTTONTEXTA, 0, Ptr("Öffnen")));
    EXPECT_EQ(0, Send(bar, TBXM_FINDSTRINGA, MAKEWPARAM(0, 5), Ptr("Öffnen")));
    EXPECT_EQ(1, Send(bar, TBXM_SETBUTTONTEXTW, 0, Ptr(L"\u20ac")));
    EXPECT_EQ(1, Send(bar, TBXM_SETBUTTONTEXTA, 0, Ptr("\x80")));  // the euro sign in windows-1252
    // The euro sign was added once, as string 1. The ANSI form is converted before the search and
    // finds it again, so the table still holds only two strings.
    EXPECT_EQ(2, Send(bar, TBXM_GETSTRINGCOUNT));
    std::string tooLong(255, 'a');
    EXPECT_EQ(-1, Send(bar, TBXM_FINDSTRINGA, MAKEWPARAM(0, 5), Ptr(tooLong.c_str())));
}

TEST(ToolbarExMessages, HotButtonSurvivesInsertAndDelete)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    HBITMAP strip = tbxtest::MakeStrip(16, {RGB(255, 0, 0)});
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(strip)};
    ASSERT_EQ(0, Send(bar, TB_ADDBITMAP, 1, Ptr(&add)));
    TBBUTTON buttons[] = {Button(0, 1), Button(0, 2), Button(0, 3)};
    Send(bar, TB_ADDBUTTONSA, 3, Ptr(buttons));
    RECT second;
    ASSERT_TRUE(Send(bar, TB_GETITEMRECT, 1, Ptr(&second)));
    Send(bar, WM_MOUSEMOVE, 0, MAKELPARAM(second.left + 8, second.top + 8));
    auto *state = reinterpret_cast<ToolbarExState *>(GetWindowLongPtrW(bar, 0));
    // Hovering over the second button makes index 1 hot. The insertion in front moves that button
    // to 2 and the hot index has to move along, while deleting the button itself leaves nothing
    // hot.
    EXPECT_EQ(1, state->hot);
    TBBUTTON front = Button(0, 9);
    Send(bar, TB_INSERTBUTTONA, 0, Ptr(&front));
    EXPECT_EQ(2, state->hot);
    EXPECT_EQ(2, Send(bar, TB_GETITEMRECT, 2, Ptr(&second)) ? state->hot : -2);
    Send(bar, TB_DELETEBUTTON, 2);
    EXPECT_EQ(-1, state->hot);
    DeleteObject(strip);
}

TEST(ToolbarExMessages, ImageStripsCountAndReport)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    HBITMAP first = tbxtest::MakeStrip(16, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    HBITMAP second = tbxtest::MakeStrip(20, {RGB(1, 1, 1), RGB(2, 2, 2)});
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(first)};
    EXPECT_EQ(0, Send(bar, TB_ADDBITMAP, 3, Ptr(&add)));
    // Adding a source again answers the first image of the existing strip and adds nothing, which
    // is why the next strip starts at 3 and not at 6.
    EXPECT_EQ(0, Send(bar, TB_ADDBITMAP, 3, Ptr(&add)));  // the same source again
    TBADDBITMAP none = {nullptr, reinterpret_cast<UINT_PTR>(second)};
    EXPECT_EQ(-1, Send(bar, TB_ADDBITMAP, 0, Ptr(&none)));
    // The images are counted by the control: two cells of 20 pixels make a strip 40 wide, and 40 /
    // 20 = 2. TBXA_TAKEHANDLE gives the bitmap to the bar, so this test deletes only the first
    // strip at its end.
    TBX_ADDBITMAPDESC desc = {nullptr, reinterpret_cast<UINT_PTR>(second),
                              TBXA_COUNTFROMWIDTH | TBXA_TAKEHANDLE | TBXA_SCANNOW | TBXA_WRITEHEIGHT, 0, 20, 0};
    EXPECT_EQ(3, Send(bar, TB_ADDBITMAP, MAKEWPARAM(0, TBX_ADDBITMAPDESC_MARK), Ptr(&desc)));
    EXPECT_EQ(2, desc.countOut);
    EXPECT_EQ(20, desc.scale);
    TBX_BITMAPINFO info[3] = {};
    // There is room for three records but only two strips exist, and the answer is the number of
    // strips reported, not of images.
    EXPECT_EQ(2, Send(bar, TBXM_GETBITMAPINFO, MAKEWPARAM(0, 3), Ptr(info)));
    EXPECT_EQ(3, info[0].imageCount);
    EXPECT_EQ(16, info[0].cellWidth);
    EXPECT_EQ(20, info[1].height);
    EXPECT_EQ(256, Send(bar, TBXM_SETIMAGESCALE, 1, 512));
    EXPECT_EQ(-1, Send(bar, TBXM_SETIMAGESCALE, 5, 512));
    EXPECT_EQ(2, Send(bar, TBXM_DELETEBITMAPS));
    DeleteObject(first);
}

TEST(ToolbarExMessages, VariableWidthStripsAreScanned)
{
    // Marker colour black; columns begin at marker pixels of the bottom row.
    // Column 0 (x 0-5) has a frame column with two images (rows 0-2, 4-5);
    // column 1 (x 6-9) is one image of the full height.
    const int width = 10, height = 8;
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP strip = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto *pixel = static_cast<DWORD *>(bits);
    // A positive height makes the bitmap bottom-up, so its first row in memory is the lowest one.
    // The helper turns y around: y = 7 of 8 rows writes to memory row 0.
    auto set = [&](int x, int y, DWORD c) { pixel[(height - 1 - y) * width + x] = c; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            set(x, y, 0xFFFFFF);
    // In the bottom row, markers at x 0 and 6 start the two columns. At x = 0 the markers in rows
    // 3 and 6 also close the images above them, rows 0-2 and 4-5. These begin at x = 1, behind the
    // frame column, and are 5 wide. Column 1 has no marker above the bottom row, so its image
    // keeps all 4 pixels of width and 8 of height.
    for (int y : {3, 6, 7})
        set(0, y, 0);
    set(6, 7, 0);
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    EXPECT_EQ(3, Send(bar, TBXM_COUNTIMAGES, 0xFFFF, Ptr(strip)));
    TBX_ADDBITMAPDESC desc = {nullptr, reinterpret_cast<UINT_PTR>(strip), TBXA_COUNTFROMWIDTH | TBXA_SCANNOW, 0,
                              TBX_VARIABLE_WIDTH, 0};
    EXPECT_EQ(0, Send(bar, TB_ADDBITMAP, MAKEWPARAM(0, TBX_ADDBITMAPDESC_MARK), Ptr(&desc)));
    EXPECT_EQ(3, desc.countOut);
    auto *state = reinterpret_cast<ToolbarExState *>(GetWindowLongPtrW(bar, 0));
    // Out of order lookups give the same rectangles.
    for (int pass = 0; pass < 2; ++pass) {
        // Going backwards and forwards over two passes would expose a lookup whose result depends
        // on the one before it.
        for (int image : {2, 0, 1}) {
            const int expected[3][4] = {{1, 0, 5, 3}, {1, 4, 5, 2}, {6, 0, 4, 8}};
            TbxImage found;
            ASSERT_TRUE(Tbx_FindImage(state, image, &found));
            EXPECT_EQ(expected[image][0], found.x);
            EXPECT_EQ(expected[image][1], found.y);
            EXPECT_EQ(expected[image][2], found.width);
            EXPECT_EQ(expected[image][3], found.height);
        }
    }
    TbxImage none;
    EXPECT_FALSE(Tbx_FindImage(state, 3, &none));
    DeleteObject(strip);
}

TEST(ToolbarExMessages, BadArgumentsFailWithoutHarm)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    TBBUTTON button = Button(0, 5);
    Send(bar, TB_ADDBUTTONSA, 1, Ptr(&button));
    // Most rows pair a valid message with a null pointer or an index the bar does not have.
    // 0x12340009 is the index form of a reference, here index 9 on a bar with one button.
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    } cases[] = {
        {TB_GETBUTTON, 0, 0, FALSE},           {TB_GETBUTTON, 7, 0, FALSE},
        {TB_GETITEMRECT, 0, 0, FALSE},          {TB_GETITEMRECT, 0x7FFFFFFF, 0, FALSE},
        {TB_HITTEST, 0, 0, -1},                 {TB_SETINSERTMARK, 0, 0, 0},
        {TB_INSERTMARKHITTEST, 0, 0, 0},        {TB_GETBUTTONINFOW, 0, 0, -1},
        {TB_SETBUTTONINFOW, 0, 0, 0},           {TB_INSERTBUTTONA, 0, 0, FALSE},
        {TB_ADDBITMAP, 1, 0, -1},               {TB_REPLACEBITMAP, 0, 0, 0},
        {TB_ADDSTRINGW, 0, 0, -1},        {TBXM_ADDLABELW, 0, 0, 0},
        {TBXM_GETBUTTONWORDS, 5, 0, 0},         {TBXM_GETBITMAPINFO, 5, 0, 0},
        {TBXM_SETBUTTONTEXTW, 3, 0, -1},        {TBXM_FINDSTRINGW, 0, 0, -1},
        {TBXM_COUNTIMAGES, 0, 0, 0},            {TBXM_GETEXSTYLE, 0x12340009, 0, -1},
        {TBXM_GETBUTTONWORD, 0x7FFFFFFF, 0, -1}, {TBXM_PLACEHOLDERCOLORS, 2, 0, 0},
        {TBXM_CALCLAYOUT, 0xFFFFFFFF, 3, 0},
    };
    for (const Case &c : cases) {
        LRESULT answer = Send(bar, c.msg, c.wParam, c.lParam);
        // An extreme length is still a legal layout request and answers some size, so the table's
        // answer is not used for this message.
        if (c.msg == TBXM_CALCLAYOUT)
            EXPECT_NE(0, answer);
        else
            EXPECT_EQ(c.answer, answer) << "message " << c.msg;
    }
    TBBUTTONINFOW tooSmall = {};
    // One byte short of the standard record has to be refused, because reading it would go past
    // what the caller declared.
    tooSmall.cbSize = sizeof tooSmall - 1;
    EXPECT_EQ(-1, Send(bar, TB_GETBUTTONINFOW, 0, Ptr(&tooSmall)));
}

TEST(ToolbarExMessages, ButtonInfoGoesThroughTheOwnMessages)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    TBBUTTON button = Button(0, 5);
    Send(bar, TB_ADDBUTTONSA, 1, Ptr(&button));
    // The record with the extended style at byte 48, behind the standard part.
    union {
        TBBUTTONINFOW info;
        BYTE bytes[56];
    } ext = {};
    // 48 bytes of standard record plus 4 for the extended style make 52, which tells the bar that
    // the extra field is there; mask bit 0x10000000 asks for it. The offsets hold in a 64-bit
    // build, where TBBUTTONINFOW is 48 bytes long.
    ext.info.cbSize = 52;
    ext.info.dwMask = TBIF_COMMAND | TBIF_TEXT | TBIF_LPARAM | 0x10000000;
    ext.info.idCommand = 42;
    ext.info.pszText = const_cast<wchar_t *>(L"Neu");
    ext.info.lParam = 0x1234;
    DWORD exStyle = TBXS_MENU;
    std::memcpy(ext.bytes + 48, &exStyle, sizeof exStyle);
    EXPECT_EQ(1, Send(bar, TB_SETBUTTONINFOW, 0, Ptr(&ext)));
    EXPECT_EQ(0, Send(bar, TB_COMMANDTOINDEX, 42));
    EXPECT_EQ(TBXS_MENU, Send(bar, TBXM_GETEXSTYLE, 0));
    wchar_t text[8] = {};
    TBBUTTONINFOW get = {};
    get.cbSize = sizeof get;
    get.dwMask = TBIF_TEXT | TBIF_LPARAM | 0x10000000;  // no room for the extended style
    get.pszText = text;
    // Three characters of room take "Ne" and the terminator, so the text "Neu" is cut and not
    // overrun.
    get.cchText = 3;
    EXPECT_EQ(0, Send(bar, TB_GETBUTTONINFOW, 0, Ptr(&get)));
    EXPECT_STREQ(L"Ne", text);
    EXPECT_EQ(0x1234u, get.lParam);
}

TEST(ToolbarExMessages, LabelsAreAddedAndRemoved)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    // The bar has no buttons here, so the label's anchor is a reference that nothing resolves. The
    // 5 in the upper byte of the flags is the label's group, by which it is removed at the end.
    TBX_LABELDESC desc = {0x12340000, 3, 4, 0x0500 | TBXL_ANCHOR_ABSOLUTE};
    EXPECT_EQ(1, Send(bar, TBXM_ADDLABELA, Ptr(&desc), Ptr("eins")));
    desc.flags |= TBXL_REPLACE;
    EXPECT_EQ(1, Send(bar, TBXM_ADDLABELW, Ptr(&desc), Ptr(L"zwei")));
    auto *state = reinterpret_cast<ToolbarExState *>(GetWindowLongPtrW(bar, 0));
    ASSERT_TRUE(state->labels);
    EXPECT_FALSE(state->labels->next);  // replaced
    EXPECT_STREQ(L"zwei", state->labels->text);
    EXPECT_EQ(1, Send(bar, TBXM_REMOVELABEL, MAKEWPARAM(5, TBX_LABELGROUP)));
    // The group removal already took the only label, so removing by anchor finds none and answers
    // 0.
    EXPECT_EQ(0, Send(bar, TBXM_REMOVELABEL, 0x12340000));
}

TEST(ToolbarExMessages, HostedChildMessagesGoToTheOwnerSlots)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    // Created without WS_VISIBLE, so the visibility check further down proves that the bar itself
    // showed the combo box when its button was added.
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 80, 120, bar,
                                 reinterpret_cast<HMENU>(300), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(combo, CB_ADDSTRING, 0, Ptr("eins"));
    SendMessageA(combo, CB_ADDSTRING, 0, Ptr("zwei"));
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    TBBUTTON child = Button(-1, 300, TBSTATE_ENABLED, BTNS_BUTTON, -1, TBXS_CHILD);
    child.dwData = reinterpret_cast<DWORD_PTR>(combo);
    Send(bar, TBXM_ADDBUTTONSAT, 1, Ptr(&child));
    EXPECT_EQ(0, Send(bar, TBXM_FINDCHILDBUTTON, 0, Ptr(combo)));
    RECT place, shown;
    ASSERT_TRUE(Send(bar, TB_GETITEMRECT, 0, Ptr(&place)));
    GetWindowRect(combo, &shown);
    // GetWindowRect answers screen coordinates, while the item rectangle is relative to the bar,
    // so both corners are converted before comparing.
    MapWindowPoints(nullptr, bar, reinterpret_cast<POINT *>(&shown), 2);
    EXPECT_TRUE(IsWindowVisible(combo));
    EXPECT_GE(shown.left, place.left);
    EXPECT_LE(shown.right, place.right);

    Send(bar, TB_SETPARENT, Ptr(host.Hwnd()), MAKELPARAM(1, TBX_OWNERSLOT));
    Send(bar, TB_SETPARENT, 0, MAKELPARAM(0, TBX_OWNERSLOT));  // no WM_COMMAND target of its own
    // Drops whatever the setup caused, so that the counts below belong to the two WM_COMMAND
    // messages alone.
    host.notices.clear();
    Send(bar, WM_COMMAND, MAKEWPARAM(300, CBN_SELCHANGE), Ptr(combo));
    Send(bar, WM_COMMAND, MAKEWPARAM(301, CBN_SELCHANGE), Ptr(bar));  // not a hosted child
    BarHost::Pump();
    // Both notices come from the hosted combo box: its notification passed on, and a command of
    // 300 + 1 for the selected second entry. The message that names the bar as its sender leaves
    // no notice; passed on, it would show CBN_SELCHANGE in the high word, 65536 + 301, and not a
    // bare 301.
    ASSERT_EQ(2u, host.notices.size());
    EXPECT_EQ(MAKEWPARAM(300, CBN_SELCHANGE), host.notices[0].wParam);
    EXPECT_EQ(301u, host.notices[1].wParam);  // the id plus the selection
    Send(bar, TB_DELETEBUTTON, 0);
    EXPECT_FALSE(IsWindowVisible(combo));
}

TEST(ToolbarExMessages, FocusChangesAreNotified)
{
    BarHost host;
    HWND bar = host.AddBar(TOOLBAREX_CLASS);
    host.notices.clear();
    Send(bar, WM_SETFOCUS);
    Send(bar, WM_SETFOCUS);
    Send(bar, WM_KILLFOCUS);
    // Three messages give two notices, because a second WM_SETFOCUS while the bar already has the
    // focus is not reported. The notices are there without a pump.
    ASSERT_EQ(2u, host.notices.size());
    EXPECT_EQ(static_cast<UINT>(NM_SETFOCUS), host.notices[0].code);
    EXPECT_EQ(static_cast<UINT>(NM_KILLFOCUS), host.notices[1].code);
}
