// A disk that runs full for real: a memory file system of its own, a few
// hundred kilobytes big, mounted on a folder for the test's lifetime.
// Mounting needs the system administrator's rights (root, as the tests
// run in CI); elsewhere Path() is empty and the test says why it skipped.
#pragma once

#include "tests/Support/TestSupport.h"

#include <string>

namespace qwtest {

class SmallDisk {
public:
    SmallDisk(const TempDir &base, int kilobytes) : m_base(base.Path())
    {
        if (RunUnix(m_base, "mkdir klein && mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k tmpfs klein"))
            m_path = base.File("klein");
    }
    ~SmallDisk()
    {
        if (!m_path.empty())
            RunUnix(m_base, "umount klein");
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // The folder; empty where no disk could be mounted.
    const std::string &Path() const { return m_path; }

private:
    std::string m_base, m_path;
};

} // namespace qwtest
