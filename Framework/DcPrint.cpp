/*
 * Forwards each print-job call to the matching GDI function on m_hDC and hands its result back
 * unchanged.
 */
#include "Framework/Dc.h"

int CDC::StartDoc(const DOCINFOA *lpDocInfo) { return ::StartDocA(m_hDC, lpDocInfo); }
int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }
int CDC::SetAbortProc(ABORTPROC lpfn) { return ::SetAbortProc(m_hDC, lpfn); }
