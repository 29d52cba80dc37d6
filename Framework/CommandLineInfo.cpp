/*
 * Sorts command line arguments into a command, a file name and printer names; order counts, since
 * each call depends on what earlier calls stored.
 */
#include "Framework/CommandLineInfo.h"

CCommandLineInfo::CCommandLineInfo() : m_nShellCommand(FileNew), m_nPrintToArgs(0) {}

void CCommandLineInfo::ParseParam(const char *pszParam, BOOL bFlag, BOOL)
{
    if (bFlag) {
        // A switch ends any collection of printer names still under way.
        m_nPrintToArgs = 0;
        if (lstrcmpiA(pszParam, "pt") == 0) {
            m_nShellCommand = FilePrintTo;
            m_nPrintToArgs = 3;
        } else if (lstrcmpiA(pszParam, "p") == 0) {
            m_nShellCommand = FilePrint;
        }
        return;
    }
    if (m_nPrintToArgs > 0 && !m_strFileName.IsEmpty()) {
        // After "pt" and the file: printer, driver, port.
        CString *target = m_nPrintToArgs == 3 ? &m_strPrinterName
                          : m_nPrintToArgs == 2 ? &m_strDriverName
                                                : &m_strPortName;
        *target = pszParam;
        m_nPrintToArgs--;
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        // A print command set earlier stays; only the default becomes FileOpen.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}
