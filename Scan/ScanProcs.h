// The nine exports of the scanner library, one per source language.  Each
// takes the document's request and returns the result of its mode.
#pragma once

#include "Scan/ScanApi.h"

extern "C" {
int32_t __stdcall ScanProcACF(ScanRequest *request);  // ':' labels of ACF files
int32_t __stdcall ScanProcASM(ScanRequest *request);  // 8051 assembler
int32_t __stdcall ScanProcBAT(ScanRequest *request);  // labels of batch files
int32_t __stdcall ScanProcC(ScanRequest *request);    // C and C++
int32_t __stdcall ScanProcCS(ScanRequest *request);   // C#
int32_t __stdcall ScanProcDFM(ScanRequest *request);  // "BLOCK" entries of DFM files
int32_t __stdcall ScanProcGSD(ScanRequest *request);  // "Module" entries of GSD files
int32_t __stdcall ScanProcPY(ScanRequest *request);   // Python functions
int32_t __stdcall ScanProcRC(ScanRequest *request);   // resource scripts
}
