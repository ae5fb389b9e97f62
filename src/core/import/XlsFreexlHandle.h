#pragma once

#include <freexl.h>

namespace XlsReader::detail {

// freexl wants its handle closed even when opening failed.
class FreexlHandle
{
public:
    ~FreexlHandle() { close(); }
    void close()
    {
        freexl_close(m_handle);
        m_handle = nullptr;
    }
    const void **out() { return &m_handle; }
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

} // namespace XlsReader::detail
