// Linux shell scripts (for RunUnix) that act on a file as another program
// would, in ways only the file's change time shows: the file system's
// clock runs in ticks, and a change within the tick of the file's last
// change would keep even that time.
#pragma once

#include <string>

namespace qwtest {

// Waits until the file system's clock has passed the file's last change
// time, so that a change made next gets another one.
inline std::string AfterLastChangeOf(const std::string &name)
{
    return "c=$(stat -c %z '" + name + "' | tr ' ' _); "
           "until touch .tick && expr $(stat -c %z .tick | tr ' ' _) \\> $c >/dev/null; do :; done; rm -f .tick; ";
}

// Deletes the file and makes a new one under its name with as many bytes
// ('N') and the same last write time, which the file system gives the
// deleted file's number as it gives it the next new file: files that get
// another number are kept aside meanwhile, so that the number comes free
// again.  Ends with status 0 when the new file has the old number.
inline std::string RemakeWithTheSameNumber(const std::string &name)
{
    const std::string file = "'" + name + "'";
    return AfterLastChangeOf(name) + "n=$(stat -c %i " + file + "); s=$(stat -c %s " + file + "); touch -r " + file +
           " .ref; rm " + file + "; i=0; "
           "while head -c $s /dev/zero | tr '\\000' N > " + file + " && touch -r .ref " + file + " && [ $(stat -c %i " +
           file + ") != $n ] && [ $i -lt 64 ]; do i=$((i+1)); mv " + file + " .spare$i; done; "
           "rm -f .ref .spare*; [ $(stat -c %i " + file + ") = $n ]";
}

// Overwrites the file's bytes with as many others ('o') and gives it back
// its last write time.
inline std::string OverwriteKeepingSizeAndTime(const std::string &name)
{
    const std::string file = "'" + name + "'";
    return AfterLastChangeOf(name) + "touch -r " + file + " .ref && head -c $(stat -c %s " + file +
           ") /dev/zero | tr '\\000' o | dd of=" + file + " conv=notrunc status=none && touch -r .ref " + file +
           " && rm .ref";
}

} // namespace qwtest
