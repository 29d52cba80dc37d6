// CDocTemplate binds a document class, a frame class and a view class to
// one resource id: the frame's menu, accelerators and icon, and the document
// string "window title\ndocument name\nnew name\nfilter name\nfilter
// extension\nregistry id\nregistry name".  CSingleDocTemplate keeps at most
// one document and reuses it (with its frame and view) for every new or
// opened file.
#pragma once

#include "Framework/Document.h"

#include <vector>

class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };

    ~CDocTemplate() override;

    // One part of the document string; FALSE (and empty) when it is missing.
    virtual BOOL GetDocString(CString &rString, DocStringIndex index) const;
    // The extensions of the filter part, each with its dot (".txt;.text"
    // gives ".txt" and ".text").
    std::vector<CString> GetFilterExtensions() const;

    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument *GetNextDoc(POSITION &rPos) const = 0;
    virtual void AddDocument(CDocument *pDoc);
    virtual void RemoveDocument(CDocument *pDoc);

    // yesAlreadyOpen (with the document) when a document of this template
    // has the file open, yesAttemptNative when the file's extension is the
    // template's, else maybeAttemptForeign.
    virtual Confidence MatchDocType(const char *pszPathName, CDocument *&rpDocMatch);

    virtual CDocument *CreateNewDocument();
    virtual CFrameWnd *CreateNewFrame(CDocument *pDoc, CFrameWnd *pOther);
    virtual void InitialUpdateFrame(CFrameWnd *pFrame, CDocument *pDoc, BOOL bMakeVisible = TRUE);
    // Opens the file, or starts a new document when pszPathName is null.
    virtual CDocument *OpenDocumentFile(const char *pszPathName, BOOL bMakeVisible = TRUE) = 0;
    // Names an untitled document: its document name, "Unbenannt" without one.
    virtual void SetDefaultTitle(CDocument *pDocument) = 0;

    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);

    UINT m_nIDResource;

protected:
    CDocTemplate(UINT nIDResource, const CRuntimeClass *pDocClass, const CRuntimeClass *pFrameClass,
                 const CRuntimeClass *pViewClass);

    const CRuntimeClass *m_pDocClass;
    const CRuntimeClass *m_pFrameClass;
    const CRuntimeClass *m_pViewClass;
    CString m_strDocStrings;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, const CRuntimeClass *pDocClass, const CRuntimeClass *pFrameClass,
                       const CRuntimeClass *pViewClass);
    ~CSingleDocTemplate() override;

    POSITION GetFirstDocPosition() const override;
    CDocument *GetNextDoc(POSITION &rPos) const override;
    void AddDocument(CDocument *pDoc) override;
    void RemoveDocument(CDocument *pDoc) override;
    // The one document is reused: its changes are offered for saving first,
    // then it is emptied and loaded (or started new) in its old frame.
    CDocument *OpenDocumentFile(const char *pszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument *pDocument) override;

protected:
    CDocument *m_pOnlyDoc;
};
