// CDaoException: the DAO error, thrown as a pointer like every class-library
// exception, carrying the engine's error number and description.
#pragma once

#include "DaoTypes.h"

// The engine's error numbers that the stand-in raises.
enum : LONG {
    DAOERR_RESERVED = 3000,
    DAOERR_INVALID_ARGUMENT = 3001,
    DAOERR_TABLE_IN_USE = 3008,
    DAOERR_TABLE_EXISTS = 3010,
    DAOERR_NO_CURRENT_INDEX = 3019,
    DAOERR_UPDATE_WITHOUT_EDIT = 3020,
    DAOERR_NO_CURRENT_RECORD = 3021,
    DAOERR_DUPLICATE_KEY = 3022,
    DAOERR_FILE_NOT_FOUND = 3024,
    DAOERR_DISK_FULL = 3026,
    DAOERR_READ_ONLY = 3027,
    DAOERR_DISK_IO = 3043,
    DAOERR_BAD_PATH = 3044,
    DAOERR_NOT_A_DATABASE = 3049,
    DAOERR_CANNOT_OPEN = 3051,
    DAOERR_TOO_FEW_PARAMETERS = 3061,
    DAOERR_EXECUTE_SELECT = 3065,
    DAOERR_SYNTAX = 3075,
    DAOERR_INVALID_STATEMENT = 3129,
    DAOERR_NO_INPUT_TABLE = 3078,
    DAOERR_TRAILING_CHARACTERS = 3142,
    DAOERR_FIELD_TOO_SMALL = 3163,
    DAOERR_RECORD_DELETED = 3167,
    DAOERR_DATABASE_EXISTS = 3204,
    DAOERR_NOT_SUPPORTED = 3251,
    DAOERR_ITEM_NOT_FOUND = 3265,
    DAOERR_INDEX_EXISTS = 3284,
    DAOERR_OPENED_EXCLUSIVELY = 3356,
    DAOERR_OBJECT_INVALID = 3420
};

class CDaoException : public CException {
    DECLARE_DYNAMIC(CDaoException)
public:
    CDaoException() = default;
    ~CDaoException() override;
    CDaoException(const CDaoException&) = delete;
    CDaoException& operator=(const CDaoException&) = delete;

    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
    short GetErrorCount() const { return m_pErrorInfo ? 1 : 0; }

    // Null when the error carries no engine information.
    CDaoErrorInfo* m_pErrorInfo = nullptr;
    LONG m_scode = 0;
    int m_nAfxDaoError = 0;
};

// Throws a CDaoException with the engine's number; the description is the
// engine's text for that number with `detail` in place of its one argument
// (a file, table or statement name).
[[noreturn]] void DaoThrowError(LONG nErrorCode, const char* detail = nullptr);
// Throws a CDaoException with the engine's number and a description of its own,
// where the engine's text would not say what went wrong.
[[noreturn]] void DaoThrowErrorText(LONG nErrorCode, const CString& description);
// Throws a CDaoException without error information.
[[noreturn]] void AfxThrowDaoException(int nAfxDaoError = 0, LONG scode = 0);
// The engine's text of an error number, with `detail` filled in.
CString DaoErrorText(LONG nErrorCode, const char* detail = nullptr);
