// CCommandLineInfo: what the program's command line asks the framework to
// do.  ParseParam sees every argument in turn: a switch ('-' or '/' before
// it, given without that sign and with bFlag TRUE) or a file name.
#pragma once

#include "Framework/String.h"

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing = -1 };

    CCommandLineInfo();
    virtual ~CCommandLineInfo() {}

    // Switches of the framework: "p" print the file, "pt" print it to the
    // printer, driver and port that follow; others are ignored.  The first
    // file name given makes the command FileOpen.
    virtual void ParseParam(const char *pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    int m_nPrintToArgs; // names still expected after "pt"
};
