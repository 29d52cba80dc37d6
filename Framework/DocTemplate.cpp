/*
 * Creates, matches, saves and closes a template's documents, and runs the open-or-new sequence
 * when there is a single document. The base class reaches its documents only through the virtual
 * GetFirstDocPosition and GetNextDoc, so its loops do not depend on how a derived class stores
 * them. OpenDocumentFile settles unsaved changes, obtains document and frame, fills the document,
 * and only then runs the frame's initial update. Document and template point at each other, and
 * AddDocument and RemoveDocument keep both links in step.
 */
#include "Framework/DocTemplate.h"

#include "Framework/AfxRes.h"
#include "Framework/FrameWnd.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

namespace {

// Part nIndex of a text split at '\n'; false when there are fewer parts.
bool ExtractPart(CString &rPart, const CString &full, int nIndex)
{
    // For "a\nb\nc" and index 1, start moves from 0 to 2 and end is 3, which gives "b". An empty
    // part still counts as found.
    int start = 0;
    for (int i = 0; i < nIndex; i++) {
        int newline = full.Find('\n', start);
        if (newline < 0) {
            rPart.Empty();
            return false;
        }
        start = newline + 1;
    }
    int end = full.Find('\n', start);
    rPart = full.Mid(start, (end < 0 ? full.GetLength() : end) - start);
    return true;
}

} // namespace

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass *pDocClass, const CRuntimeClass *pFrameClass,
                           const CRuntimeClass *pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    m_strDocStrings.LoadString(nIDResource);
}

CDocTemplate::~CDocTemplate() {}

BOOL CDocTemplate::GetDocString(CString &rString, DocStringIndex index) const
{
    // The enum value is the part number, so the order of DocStringIndex must match the order of
    // the parts in the resource string.
    return ExtractPart(rString, m_strDocStrings, index);
}

void CDocTemplate::AddDocument(CDocument *pDoc)
{
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument *pDoc)
{
    // A document that meanwhile belongs to another template keeps that link.
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

std::vector<CString> CDocTemplate::GetFilterExtensions() const
{
    std::vector<CString> result;
    CString list;
    // A missing part leaves the list empty, so the loop does not run and the result is empty.
    GetDocString(list, filterExt);
    int start = 0;
    while (start < list.GetLength()) {
        int end = list.Find(';', start);
        if (end < 0)
            end = list.GetLength();
        // From "*.txt; text" the first piece loses its star and gives ".txt", the second is
        // trimmed and gains a dot as ".text". Blank pieces are dropped.
        CString one = list.Mid(start, end - start);
        one.Trim();
        if (one.Left(1) == "*")
            one = one.Mid(1);
        if (!one.IsEmpty())
            result.push_back(one.Left(1) == "." ? one : "." + one);
        start = end + 1;
    }
    return result;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const char *pszPathName, CDocument *&rpDocMatch)
{
    rpDocMatch = nullptr;
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument *doc = GetNextDoc(pos);
        // Untitled documents have no path and cannot match. The comparison is of text only, so a
        // relative and a full path to one file count as different.
        if (!doc->GetPathName().IsEmpty() && doc->GetPathName().CompareNoCase(pszPathName) == 0) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    CString path(pszPathName);
    int dot = path.ReverseFind('.');
    int slash = path.ReverseFind('\\');
    // The dot must lie in the file name: in "C:\a.b\file" the dot is at 4 and the last backslash
    // at 6, so there is no extension. Without either, both are -1 and the test fails too.
    if (dot > slash) {
        CString fileExt = path.Mid(dot);
        for (const CString &ext : GetFilterExtensions()) {
            if (fileExt.CompareNoCase(ext) == 0)
                return yesAttemptNative;
        }
    }
    return maybeAttemptForeign;
}

CDocument *CDocTemplate::CreateNewDocument()
{
    CDocument *doc = static_cast<CDocument *>(AfxCreateObjectOfKind(m_pDocClass, RUNTIME_CLASS(CDocument)));
    if (!doc)
        return nullptr;
    // The call is virtual, so a single-document template also records the document as its only
    // one.
    AddDocument(doc);
    return doc;
}

CFrameWnd *CDocTemplate::CreateNewFrame(CDocument *pDoc, CFrameWnd *pOther)
{
    CFrameWnd *frame = static_cast<CFrameWnd *>(AfxCreateObjectOfKind(m_pFrameClass, RUNTIME_CLASS(CFrameWnd)));
    if (!frame)
        return nullptr;
    // The context lives on the stack, so its address is valid only during LoadFrame.
    CCreateContext context = {m_pViewClass, pDoc, this, pOther ? pOther->GetActiveView() : nullptr, pOther};
    // A frame whose window came to life deletes itself when creation fails.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd *pFrame, CDocument *pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument *doc = GetNextDoc(pos);
        // The first refusal stops the walk; documents already dealt with are not rolled back.
        if (!doc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        // The position moves on before the close, which may delete the document.
        CDocument *doc = GetNextDoc(pos);
        doc->OnCloseDocument();
    }
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass *pDocClass,
                                       const CRuntimeClass *pFrameClass, const CRuntimeClass *pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(nullptr)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document stays for its own frame; it just forgets its template.
    if (m_pOnlyDoc)
        CDocTemplate::RemoveDocument(m_pOnlyDoc);
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // The position is only a non-null marker; GetNextDoc tests it but does not convert it back.
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(m_pOnlyDoc) : nullptr;
}

CDocument *CSingleDocTemplate::GetNextDoc(POSITION &rPos) const
{
    CDocument *doc = rPos ? m_pOnlyDoc : nullptr;
    // Clearing the position ends the caller's loop after one document.
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument *pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument *pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument *pDocument)
{
    CString title;
    // An empty name part counts as found, so emptiness needs its own test.
    if (!GetDocString(title, docName) || title.IsEmpty())
        title.LoadString(AFX_IDS_UNTITLED);
    pDocument->SetTitle(title);
}

CDocument *CSingleDocTemplate::OpenDocumentFile(const char *pszPathName, BOOL bMakeVisible)
{
    CDocument *doc = m_pOnlyDoc;
    CFrameWnd *frame = nullptr;
    BOOL createdDoc = FALSE;
    BOOL createdFrame = FALSE;
    if (doc) {
        // The one document is reused: its changes first.
        if (!doc->SaveModified())
            return nullptr;
        // A document without a view leaves frame null, and a new frame is made for it below.
        POSITION pos = doc->GetFirstViewPosition();
        if (pos)
            frame = doc->GetNextView(pos)->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc) {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            return nullptr;
        }
        createdDoc = TRUE;
    }
    if (!frame) {
        // The frame's views keep the document alive from now on.
        BOOL autoDelete = doc->m_bAutoDelete;
        // When frame creation fails, views being torn down would otherwise delete an auto-delete
        // document that is still used below.
        doc->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            // Only a document made by this call is deleted; a reused one stays with the template.
            if (createdDoc)
                delete doc;
            return nullptr;
        }
        createdFrame = TRUE;
    }
    CWinApp *app = AfxGetApp();
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;

    if (!pszPathName) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            if (createdFrame)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        BOOL wasModified = doc->IsModified();
        // The cleared flag serves as a probe: if it is set after a failed load, the contents were
        // touched. For example, a changed document whose load fails early still has it clear, and
        // gets its old TRUE back.
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(pszPathName)) {
            if (createdFrame) {
                // A frame that never showed a document was no main window
                // yet: whether the program ends is its caller's choice.
                if (app && app->m_pMainWnd == frame)
                    app->m_pMainWnd = nullptr;
                // Destroying the frame can take the document with it, so doc is not used after
                // this.
                frame->DestroyWindow();
            } else if (!doc->IsModified()) {
                // Nothing was touched: the old document stays as it was.
                doc->SetModifiedFlag(wasModified);
            } else {
                // The old contents are gone: start a new document instead.
                SetDefaultTitle(doc);
                doc->OnNewDocument();
            }
            return nullptr;
        }
        // The path is set only after a successful load, so a failed one does not attach the new
        // file's name to the document.
        doc->SetPathName(pszPathName);
    }
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
