/*
 * Tests OLE data transfer, first by reading a data source directly and then by a real drag onto a
 * window. Text travels in global memory blocks: TextBlock makes them, the source caches them, and
 * a receiver reads its copy with BlockText and frees it. OLE is initialised once for the suite,
 * before the first test uses it.
 */
#include "Framework/OleDataSource.h"
#include "Framework/OleDropTarget.h"
#include "Framework/Wnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

HGLOBAL TextBlock(const char *text)
{
    // The terminating null is counted and copied too, since BlockText relies on it to find the
    // end.
    SIZE_T n = strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    return h;
}

// Copies the text before unlocking and leaves the block allocated; freeing it stays with the
// caller.
std::string BlockText(HGLOBAL h)
{
    std::string text((const char *)GlobalLock(h));
    GlobalUnlock(h);
    return text;
}

class OleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(AfxOleInit()); }
};

TEST_F(OleTest, DataSourceOffersCopiesOfItsBlocks)
{
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, TextBlock("alt"));
    source.CacheGlobalData(CF_TEXT, TextBlock("Hallo")); // replaces the first block
    IDataObject *data = source.GetDataObject();
    data->AddRef();
    COleDataObject object;
    object.Attach(data, TRUE);
    EXPECT_TRUE(object.IsDataAvailable(CF_TEXT));
    EXPECT_FALSE(object.IsDataAvailable(CF_UNICODETEXT));
    EXPECT_EQ(nullptr, object.GetGlobalData(CF_UNICODETEXT));
    for (int i = 0; i < 2; i++) { // every receiver gets its own copy
        // The first copy is freed before the second is fetched, so handing out the same block
        // twice would show up here.
        HGLOBAL h = object.GetGlobalData(CF_TEXT);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ("Hallo", BlockText(h));
        GlobalFree(h);
    }
    IEnumFORMATETC *formats = nullptr;
    ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &formats));
    FORMATETC fmt;
    ULONG got = 0;
    EXPECT_EQ(S_OK, formats->Next(1, &fmt, &got));
    EXPECT_EQ(CF_TEXT, fmt.cfFormat);
    // CF_TEXT was cached twice but is listed once, so a second Next has nothing left to give.
    EXPECT_EQ(S_FALSE, formats->Next(1, &fmt, &got));
    formats->Release();
}

class CTextTarget : public COleDropTarget {
public:
    std::string dropped;
    int entered = 0;
    DROPEFFECT OnDragEnter(CWnd *, COleDataObject *pData, DWORD, CPoint) override
    {
        entered++;
        // Entering offers copy and move, while OnDragOver narrows this to copy. That is why
        // DoDragDrop is expected to return copy alone.
        return pData->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY | DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd *, COleDataObject *pData, DWORD, CPoint) override
    {
        return pData->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    BOOL OnDrop(CWnd *, COleDataObject *pData, DROPEFFECT, CPoint) override
    {
        HGLOBAL h = pData->GetGlobalData(CF_TEXT);
        if (!h)
            return FALSE;
        dropped = BlockText(h);
        GlobalFree(h);
        return TRUE;
    }
};

TEST_F(OleTest, DragOntoARegisteredWindowDropsTheData)
{
    CWnd wnd;
    // The window covers 100 to 300 in both directions, so the cursor position 200, 200 is its
    // middle. Topmost keeps ordinary windows from lying over that point.
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOPMOST, nullptr, "Ziel", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr,
                             nullptr));
    CTextTarget target;
    ASSERT_TRUE(target.Register(&wnd));
    EXPECT_FALSE(target.Register(&wnd)); // once per target

    // With the mouse over the window and no button down, the drag drops at
    // once onto the window.
    SetCursorPos(200, 200);
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, TextBlock("Fallobst"));
    // Returns after the drag has ended, with the target's callbacks already run, so their records
    // can be checked directly.
    DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EXPECT_EQ((DROPEFFECT)DROPEFFECT_COPY, effect);
    EXPECT_EQ("Fallobst", target.dropped);
    EXPECT_GE(target.entered, 1);
    // The target is revoked while its window still exists.
    target.Revoke();
    wnd.DestroyWindow();
}

} // namespace
