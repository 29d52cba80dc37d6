/*
 * Installs the subclass procedures on real EDIT and COMBOBOX controls inside a RecordingParent,
 * sends them the messages that a user or the shell would cause, and checks the control's state and
 * the notices the parent recorded. Sent notices are in the list as soon as SendMessageA returns;
 * posted ones appear only after RecordingParent::Pump. MessageCounter takes the place of a
 * previous procedure where a test must see which messages were passed on. Its list is static, so
 * it is reset before use.
 */
#include "WinKit/Subclass.h"

#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

using wktest::MessageCounter;
using wktest::RecordingParent;
using qwtest::WindowTextOf;

namespace {

// Reads the text that the hidden edit itself stores. An ordinary WM_GETTEXT will not do, because
// the hidden edit answers that with its visible partner's text. The buffer starts empty, so an
// unanswered message yields an empty string.
std::string OwnTextOf(HWND hiddenPartner)
{
    char buffer[512] = "";
    SendMessageA(hiddenPartner, WM_PARTNER_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// The procedure registered for a system class, looked up with a null instance. It is the value
// that a first install on a fresh control has to record as the previous procedure.
WNDPROC ClassProc(const char *name)
{
    WNDCLASSA wc;
    GetClassInfoA(nullptr, name, &wc);
    return wc.lpfnWndProc;
}

// The previous procedure as the install stores it in a window property. Null means that the
// property is absent, which the tests take as not installed.
WNDPROC PropertyProc(HWND hwnd)
{
    return reinterpret_cast<WNDPROC>(GetPropA(hwnd, "CeData"));
}

size_t CountNotices(const RecordingParent &parent, UINT code)
{
    return std::count_if(parent.notices.begin(), parent.notices.end(),
                         [code](const wktest::Notice &n) { return n.code == code; });
}

// Tells whether the counter received the message, that is, whether the subclass procedure passed
// it on instead of swallowing it.
bool Seen(UINT msg)
{
    return std::find(MessageCounter::seen.begin(), MessageCounter::seen.end(), msg) !=
           MessageCounter::seen.end();
}

// A drop handle as the shell builds it, holding one 8-bit file name.
HDROP MakeDrop(const char *name)
{
    size_t length = strlen(name);
    // GHND fills the block with zeros. That leaves fWide at FALSE, which marks 8-bit names, and
    // supplies the two closing zero bytes: one ends the name, the other ends the list. For
    // "E:\\neu.txt", 10 characters, 12 bytes follow the header.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + length + 2);
    auto *files = static_cast<DROPFILES *>(GlobalLock(block));
    // pFiles is the offset of the name list from the start of the structure, not a pointer.
    files->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char *>(files) + sizeof(DROPFILES), name, length);
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

// A well-formed drop without files: the list begins with its closing zero, so the file count is 0.
HDROP MakeEmptyDrop()
{
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + 2);
    auto *files = static_cast<DROPFILES *>(GlobalLock(block));
    files->pFiles = sizeof(DROPFILES);
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

} // namespace

TEST(SubclassProtocol, InstallingTwiceKeepsTheClassProcedureAsPrevious)
{
    RecordingParent parent;
    HWND edit = parent.AddChild("EDIT", ES_AUTOHSCROLL, 100);
    EXPECT_EQ(1, Subclass_Install(edit, Subclass_EditKeysProc));
    // If the second install recorded the current window procedure, that would be
    // Subclass_EditKeysProc itself, and passing a message on would call it again without end.
    EXPECT_EQ(1, Subclass_Install(edit, Subclass_EditKeysProc));
    EXPECT_EQ(ClassProc("EDIT"), PropertyProc(edit));
    // The control still works: typing reaches the standard procedure.
    SendMessageA(edit, WM_CHAR, 'x', 0);
    EXPECT_EQ("x", WindowTextOf(edit));

    // Removal that keeps the window procedure answers the previous one.
    LRESULT previous = Subclass_EditKeysProc(edit, WM_SUBCLASS_REMOVE, 0, 1);
    // With lParam 1 only the stored property goes. The window still runs the subclass procedure,
    // so the caller has to use the answer to exchange it.
    EXPECT_EQ(reinterpret_cast<LRESULT>(ClassProc("EDIT")), previous);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(Subclass_EditKeysProc), GetWindowLongPtrA(edit, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, PropertyProc(edit));

    // A full removal puts the previous procedure back.
    Subclass_Install(edit, Subclass_EditKeysProc);
    // With lParam 0 the window procedure is exchanged as well. The install before it started from
    // a window that still ran Subclass_EditKeysProc, so this also shows that the procedure was not
    // recorded as its own predecessor.
    Subclass_EditKeysProc(edit, WM_SUBCLASS_REMOVE, 0, 0);
    EXPECT_NE(reinterpret_cast<LONG_PTR>(Subclass_EditKeysProc), GetWindowLongPtrA(edit, GWLP_WNDPROC));
    // Removing again without an install changes nothing.
    EXPECT_EQ(0, Subclass_EditKeysProc(edit, WM_SUBCLASS_REMOVE, 0, 0));
}

TEST(SubclassProtocol, InstallVariants)
{
    RecordingParent parent;
    HWND edit = parent.AddChild("EDIT", 0, 100);
    // A null procedure is refused with 0 and the control remains usable for the next install.
    EXPECT_EQ(0, Subclass_InstallEx(edit, nullptr));
    EXPECT_EQ(1, Subclass_InstallEx(edit, Subclass_ReadOnlyEditProc));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(Subclass_ReadOnlyEditProc), GetWindowLongPtrA(edit, GWLP_WNDPROC));

    HWND other = parent.AddChild("EDIT", 0, 101);
    LONG_PTR original = GetWindowLongPtrA(other, GWLP_WNDPROC);
    EXPECT_EQ(0, Subclass_InstallByUserData(other, nullptr));
    EXPECT_EQ(1, Subclass_InstallByUserData(other, MessageCounter::Proc));
    // This variant keeps the previous procedure in the window's user data, so it does not suit
    // controls that use that slot for something else.
    EXPECT_EQ(original, GetWindowLongPtrA(other, GWLP_USERDATA));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(MessageCounter::Proc), GetWindowLongPtrA(other, GWLP_WNDPROC));
    // Put back by hand, so that the messages still to come, those of the window's destruction
    // included, reach the control's own procedure.
    SetWindowLongPtrA(other, GWLP_WNDPROC, original);
}

TEST(SubclassKeys, EnterHandledByTheDialogSwallowsTheRestOfTheKeyPress)
{
    RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 200, 0, 10, 10, 200, 150);
    Subclass_Install(combo, Subclass_KeysComboProc);
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_NE(nullptr, edit);
    // Installing on the combo also subclasses its inner edit. Keys arrive at that edit, so the
    // tests send them there.
    ASSERT_EQ(reinterpret_cast<LONG_PTR>(Subclass_KeysComboEditProc), GetWindowLongPtrA(edit, GWLP_WNDPROC));
    // Let the member forward to a counter so that swallowed messages show.
    MessageCounter::Reset("EDIT");
    // WM_SUBCLASS_INSTALL with a procedure in lParam replaces the one that the member passes
    // messages on to. It is called directly and leaves the window procedure as it is.
    Subclass_KeysComboEditProc(edit, WM_SUBCLASS_INSTALL, 0, reinterpret_cast<LPARAM>(MessageCounter::Proc));

    // A nonzero answer from the parent means that it has handled the key.
    parent.notifyAnswer = 1;
    // The three messages form one key press: WM_KEYDOWN asks the parent, and its answer also
    // decides about the WM_CHAR and WM_KEYUP that follow. If these got through, the edit would
    // still react to a key that the dialog has used.
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0x1C0001);
    ASSERT_EQ(1u, parent.notices.size());
    EXPECT_EQ(static_cast<UINT>(NM_RETURN), parent.notices[0].code);
    // The notice names the combo and its id 200, although the key went to the inner edit, whose
    // handle the dialog does not know as a control of its own.
    EXPECT_EQ(combo, parent.notices[0].from);
    EXPECT_EQ(200, parent.notices[0].id);
    SendMessageA(edit, WM_CHAR, VK_RETURN, 0x1C0001);
    SendMessageA(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
    EXPECT_FALSE(Seen(WM_KEYDOWN));
    EXPECT_FALSE(Seen(WM_CHAR));
    EXPECT_FALSE(Seen(WM_KEYUP));
    // Still one notice: the swallowed WM_CHAR and WM_KEYUP are not reported again.
    EXPECT_EQ(1u, parent.notices.size());

    // A dialog that does not handle it lets every message through.
    parent.notifyAnswer = 0;
    SendMessageA(edit, WM_KEYDOWN, VK_TAB, 0);
    SendMessageA(edit, WM_CHAR, VK_TAB, 0);
    EXPECT_TRUE(Seen(WM_KEYDOWN));
    EXPECT_TRUE(Seen(WM_CHAR));
    // Tab is reported as NM_KEYDOWN; in this combo Enter has its own code, NM_RETURN.
    EXPECT_EQ(static_cast<UINT>(NM_KEYDOWN), parent.notices.back().code);
}

TEST(SubclassKeys, OnlyTheDownKeyOpensTheList)
{
    RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 200, 0, 10, 10, 200, 150);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("eins"));
    Subclass_Install(combo, Subclass_KeysComboProc);
    HWND edit = GetWindow(combo, GW_CHILD);
    // '(' has the character code of the Down key.
    SendMessageA(edit, WM_CHAR, '(', 0);
    EXPECT_EQ("(", WindowTextOf(edit));
    EXPECT_EQ(0, SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The same value, 0x28, now comes as a key message and must open the list. As a character it
    // had to be typed as text.
    SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_NE(0, SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST(SubclassKeys, PlainEditReportsTabAndEnterAsKeyDown)
{
    RecordingParent parent;
    HWND edit = parent.AddChild("EDIT", 0, 300);
    Subclass_Install(edit, Subclass_EditKeysProc);
    parent.notifyAnswer = 1;
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(edit, WM_KEYDOWN, VK_TAB, 0);
    SendMessageA(edit, WM_KEYDOWN, 'A', 0);
    // Three keys but two notices: 'A' is not reported. Unlike in the combo, Enter comes as
    // NM_KEYDOWN here, under the edit's own handle and id.
    ASSERT_EQ(2u, parent.notices.size());
    for (const auto &notice : parent.notices) {
        EXPECT_EQ(static_cast<UINT>(NM_KEYDOWN), notice.code);
        EXPECT_EQ(edit, notice.from);
        EXPECT_EQ(300, notice.id);
    }
}

TEST(SubclassPartner, TextSetOnEitherSideReachesBoth)
{
    RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL, 1152, 0, 10, 10, 300, 150);
    // The partners are matched by id. Applying the same XOR twice gives the first value back, so
    // either side can work out the other's id from its own: (1152 ^ PARTNER_ID_XOR) ^
    // PARTNER_ID_XOR is 1152.
    HWND hidden = parent.AddChild("EDIT", 0, 1152 ^ PARTNER_ID_XOR, 0, 10, 60, 300, 24);
    Subclass_Install(hidden, Subclass_PartnerHiddenEditProc);
    Subclass_Install(combo, Subclass_PartnerComboProc);
    HWND edit = GetWindow(combo, GW_CHILD);

    // Each direction is checked in both places, with OwnTextOf for the hidden side, because
    // WindowTextOf would only show the combo's text again.
    SetWindowTextA(hidden, "C:\\eins");
    EXPECT_EQ("C:\\eins", OwnTextOf(hidden));
    EXPECT_EQ("C:\\eins", WindowTextOf(edit));

    SetWindowTextA(combo, "C:\\zwei");
    EXPECT_EQ("C:\\zwei", OwnTextOf(hidden));
    EXPECT_EQ("C:\\zwei", WindowTextOf(edit));
    // Reading the hidden control answers the visible partner's text.
    EXPECT_EQ("C:\\zwei", WindowTextOf(hidden));

    // Typing into the combo's edit updates the hidden partner, and the
    // dialog hears of it under the combo's id.
    parent.notices.clear();
    // With all text selected the typed character replaces it, so both sides must end up with just
    // "x".
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_CHAR, 'x', 0);
    EXPECT_EQ("x", OwnTextOf(hidden));
    // Searched for rather than taken from the end, since other notices may surround it. The id is
    // the combo's, while the window handle is that of the inner edit.
    auto change = std::find_if(parent.notices.begin(), parent.notices.end(), [&](const wktest::Notice &n) {
        return n.msg == WM_COMMAND && n.code == EN_CHANGE && n.id == 1152;
    });
    ASSERT_NE(parent.notices.end(), change);
    EXPECT_EQ(edit, change->from);
}

TEST(SubclassPartner, CurrentListItemIsTheComboText)
{
    RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 1152, 0, 10, 10, 300, 150);
    Subclass_Install(combo, Subclass_PartnerComboProc);
    std::string longItem(1500, 'q');
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("kurz"));
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longItem.c_str()));

    // Room for 7 characters and the closing zero. "kurz" fits with its length 4; a size of 0
    // leaves no room even for the zero and answers 0.
    char buffer[8];
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(4, SendMessageA(combo, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)));
    EXPECT_STREQ("kurz", buffer);
    EXPECT_EQ(0, SendMessageA(combo, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)));

    // An item longer than the buffer is cut, however long it is.
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    // The length is that of the whole item, 1500, whereas WM_GETTEXT answers the number of
    // characters copied, 7.
    EXPECT_EQ(1500, SendMessageA(combo, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_EQ(7, SendMessageA(combo, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)));
    EXPECT_STREQ("qqqqqqq", buffer);
}

TEST(SubclassPartner, KeyMarkedHandledIsSwallowedThroughTheCombo)
{
    RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 1152, 0, 10, 10, 300, 150);
    Subclass_Install(combo, Subclass_PartnerComboProc);
    HWND edit = GetWindow(combo, GW_CHILD);
    SetWindowTextA(combo, "abc");
    // The caret stands before 'a', so a Delete that gets through removes a character and shows:
    // "abc" becomes "bc".
    SendMessageA(edit, EM_SETSEL, 0, 0);

    parent.markKeysHandled = true;  // the combo's own answer is lost, the marker is not
    SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ("abc", WindowTextOf(edit));
    ASSERT_FALSE(parent.notices.empty());
    EXPECT_EQ(static_cast<UINT>(NM_KEYDOWN), parent.notices.back().code);

    parent.markKeysHandled = false;
    SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ("bc", WindowTextOf(edit));
}

TEST(SubclassPartner, DroppedFileReachesComboAndPartner)
{
    RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 1152, WS_EX_ACCEPTFILES, 10, 10, 300, 150);
    HWND hidden = parent.AddChild("EDIT", 0, 1152 ^ PARTNER_ID_XOR, 0, 10, 60, 300, 24);
    Subclass_Install(hidden, Subclass_PartnerHiddenEditProc);
    Subclass_Install(combo, Subclass_PartnerComboProc);

    // The parent's notices before Pump come from setting the text. Counting them here separates
    // them from the posted ones, whose order is checked below.
    EXPECT_EQ(0, SendMessageA(combo, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop("C:\\a\\b.txt")), 0));
    size_t sentWhileSetting = parent.notices.size();
    RecordingParent::Pump();
    EXPECT_EQ("C:\\a\\b.txt", WindowTextOf(GetWindow(combo, GW_CHILD)));
    EXPECT_EQ("C:\\a\\b.txt", OwnTextOf(hidden));
    std::vector<UINT> posted;
    for (size_t i = sentWhileSetting; i < parent.notices.size(); ++i)
        if (parent.notices[i].from == combo && parent.notices[i].id == 1152)
            posted.push_back(parent.notices[i].code);
    // The dialog first hears of the changed text and only then of the dropped file, so it can
    // already read the new name when SCN_FILEDROPPED arrives.
    std::vector<UINT> expected = {CBN_EDITCHANGE, EN_CHANGE, SCN_FILEDROPPED};
    EXPECT_EQ(expected, posted);
}

TEST(SubclassDrop, EditTakesTheFirstFileAndAnnouncesIt)
{
    RecordingParent parent;
    HWND edit = parent.AddChild("EDIT", ES_AUTOHSCROLL, 400);
    Subclass_Install(edit, Subclass_DropEditProc);

    // A drop without files must leave the text alone and must not be announced.
    SendMessageA(edit, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeEmptyDrop()), 0);
    RecordingParent::Pump();
    EXPECT_EQ("", WindowTextOf(edit));
    EXPECT_EQ(0u, CountNotices(parent, SCN_FILEDROPPED));

    SendMessageA(edit, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop("D:\\daten\\x.c")), 0);
    RecordingParent::Pump();
    EXPECT_EQ("D:\\daten\\x.c", WindowTextOf(edit));
    // Makes sure that the index size() - 2 below cannot wrap around.
    ASSERT_GE(parent.notices.size(), 2u);
    const auto &last = parent.notices.back();
    EXPECT_EQ(SCN_FILEDROPPED, last.code);
    EXPECT_EQ(400, last.id);
    EXPECT_EQ(edit, last.from);
    EXPECT_EQ(static_cast<UINT>(EN_CHANGE), parent.notices[parent.notices.size() - 2].code);
}

TEST(SubclassDrop, ComboClearsItsSelectionAndTakesTheName)
{
    RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 500, WS_EX_ACCEPTFILES, 10, 10, 300, 150);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alt"));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    Subclass_Install(combo, Subclass_DropComboProc);
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_EQ(reinterpret_cast<LONG_PTR>(Subclass_DropComboEditProc), GetWindowLongPtrA(edit, GWLP_WNDPROC));

    // The file is dropped on the inner edit, yet the combo has to lose its selected item and the
    // notice has to carry the combo's id 500.
    SendMessageA(edit, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop("E:\\neu.txt")), 0);
    RecordingParent::Pump();
    EXPECT_EQ(-1, SendMessageA(combo, CB_GETCURSEL, 0, 0));
    EXPECT_EQ("E:\\neu.txt", WindowTextOf(edit));
    ASSERT_FALSE(parent.notices.empty());
    EXPECT_EQ(SCN_FILEDROPPED, parent.notices.back().code);
    EXPECT_EQ(500, parent.notices.back().id);
}

TEST(SubclassFocus, ComboKeepsTheEditSelectionWhenFocusLeaves)
{
    RecordingParent parent;
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN, 600, 0, 10, 10, 200, 150);
    HWND button = parent.AddChild("BUTTON", BS_PUSHBUTTON, 601, 0, 10, 60, 80, 24);
    Subclass_Install(combo, Subclass_ComboProc);
    HWND edit = GetWindow(combo, GW_CHILD);
    int editId = GetDlgCtrlID(edit);
    SetWindowTextA(combo, "abcdef");

    SetFocus(edit);
    // Without the focus the edit would not get WM_KILLFOCUS below, and the remaining checks would
    // mean nothing.
    ASSERT_EQ(edit, GetFocus()) << "the test window needs the keyboard focus";
    SendMessageA(edit, EM_SETSEL, 1, 4);
    SetFocus(button);

    DWORD start = 0, end = 0;
    LRESULT packed = SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                                  reinterpret_cast<LPARAM>(&end));
    // CB_GETEDITSEL packs the start in the low word and the end in the high word, and also fills
    // the two variables. The selection 1 to 4 must survive the move to the button.
    EXPECT_EQ(MAKELONG(1, 4), packed);
    EXPECT_EQ(1u, start);
    EXPECT_EQ(4u, end);
    // The edit keeps its control id.
    EXPECT_EQ(editId, GetDlgCtrlID(edit));
    EXPECT_EQ(1u, CountNotices(parent, EN_SETFOCUS));
    EXPECT_EQ(1u, CountNotices(parent, EN_KILLFOCUS));
}

TEST(SubclassReadOnly, EditingDoesNothingButCopyingWorks)
{
    RecordingParent parent;
    HWND edit = parent.AddChild("EDIT", 0, 700);
    SetWindowTextA(edit, "Fehler");
    Subclass_Install(edit, Subclass_ReadOnlyEditProc);
    // The selection gives cutting, clearing and deleting something to remove, so an unchanged text
    // proves that they were refused. It is also what WM_COPY must deliver: "Feh".
    SendMessageA(edit, EM_SETSEL, 0, 3);

    SendMessageA(edit, WM_CHAR, 'x', 0);
    SendMessageA(edit, WM_CUT, 0, 0);
    SendMessageA(edit, WM_CLEAR, 0, 0);
    SendMessageA(edit, WM_PASTE, 0, 0);
    SendMessageA(edit, WM_KEYDOWN, VK_BACK, 0);
    SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ("Fehler", WindowTextOf(edit));
    // Only the arrow keys are claimed; Tab and Enter are left to the dialog.
    EXPECT_EQ(DLGC_WANTARROWS, SendMessageA(edit, WM_GETDLGCODE, 0, 0));

    SendMessageA(edit, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(parent.Hwnd()));
    // The handle belongs to the clipboard. It is only locked and copied into a string before the
    // clipboard is closed, and must not be freed here.
    HANDLE data = GetClipboardData(CF_TEXT);
    std::string copied = data ? static_cast<const char *>(GlobalLock(data)) : "";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ("Feh", copied);
}

TEST(SubclassReadOnly, DisabledVariantsKeepTheirLook)
{
    RecordingParent parent;
    HWND look = parent.AddChild("EDIT", 0, 800);
    HWND guarded = parent.AddChild("EDIT", 0, 801, 0, 10, 60);
    Subclass_Install(look, Subclass_EnabledLookProc);
    Subclass_Install(guarded, Subclass_DisabledReadOnlyEditProc);

    EXPECT_EQ(DLGC_WANTARROWS, SendMessageA(guarded, WM_GETDLGCODE, 0, 0));
    // While enabled, the guarded edit accepts typing as usual.
    SendMessageA(guarded, WM_CHAR, 'a', 0);
    EXPECT_EQ("a", WindowTextOf(guarded));

    EnableWindow(look, FALSE);
    EnableWindow(guarded, FALSE);
    EXPECT_EQ(DLGC_STATIC, SendMessageA(look, WM_GETDLGCODE, 0, 0));
    // Disabling a window blocks user input but not sent messages, so the refusal here has to come
    // from the subclass procedure.
    SendMessageA(guarded, WM_CHAR, 'b', 0);
    SendMessageA(guarded, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ("a", WindowTextOf(guarded));
}
