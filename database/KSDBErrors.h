// The library's boundary: every exception that can arise inside an operation is
// turned into its status code here, and the texts of DAO and file errors are kept
// for KSDBGetErrCodeMessage.
#pragma once

#include "KSDB.h"

#include <new>

// The code of a class-library exception; deletes it.
UINT KSDBCodeFromException(CException* e);
void KSDBStoreErrorText(UINT code, const CString& text);

// Runs body (which returns a code) and turns whatever it throws into a code.
template <class Body>
UINT KSDBGuard(Body&& body)
{
    try {
        return body();
    } catch (CKSDBException& e) {
        return e.m_nErrorCode;
    } catch (CException* e) {
        return KSDBCodeFromException(e);
    } catch (std::bad_alloc&) {
        return KSDB_NO_MEMORY;
    }
}
