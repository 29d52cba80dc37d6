// How text that is typed, pasted or dropped into the view goes in when the
// file format of the text cannot hold some of its characters.  The view
// finds those characters; its owner, which knows the format, decides.
#pragma once

#include <string>

enum TextAdmission {
    ADMIT_ALL,            // the text goes in as it is
    ADMIT_WITHOUT_UNHELD, // it goes in without those characters
    ADMIT_NOTHING,        // nothing goes in
};

class ITextAdmission {
public:
    // `unheld`: the characters of the incoming text that the 8-bit code page
    // lacks (UTF-16, each once); never empty.
    virtual TextAdmission AdmitUnheld(const std::wstring &unheld) = 0;

protected:
    ~ITextAdmission() = default;
};
