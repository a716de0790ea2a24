// CDaoException and the engine's error texts.
#include "DaoException.h"

#include <cstring>

// Builds the engine's errors and throws them as heap objects. DaoThrowError looks up the text for
// a number through DaoErrorText and passes both to DaoThrowErrorText, which attaches a
// CDaoErrorInfo; AfxThrowDaoException attaches none. GetErrorMessage later reads the description
// back from that object, or gives a general text when there is none. The exception owns its error
// information, and whoever catches the pointer has to release the exception with Delete.
IMPLEMENT_DYNAMIC(CDaoException, CException)

namespace {
struct DaoErrorEntry {
    // The key of the lookup in DaoErrorText, which takes the first entry that matches, so a number
    // entered twice would show only its earlier text.
    LONG code;
    const char* text;  // %s stands for the error's one argument
};

// The table is searched from top to bottom and need not be sorted. A text may hold one %s at most,
// because DaoErrorText passes exactly one argument to Format.
constexpr DaoErrorEntry kTexts[] = {
    {DAOERR_RESERVED, "Reserved error (%s); there is no message for this error."},
    {DAOERR_INVALID_ARGUMENT, "Invalid argument."},
    {DAOERR_TABLE_IN_USE,
     "The table '%s' is already opened exclusively by another user, or it is already open through the user "
     "interface and cannot be manipulated programmatically."},
    {DAOERR_TABLE_EXISTS, "Table '%s' already exists."},
    {DAOERR_NO_CURRENT_INDEX, "Operation invalid without a current index."},
    {DAOERR_UPDATE_WITHOUT_EDIT, "Update or CancelUpdate without AddNew or Edit."},
    {DAOERR_NO_CURRENT_RECORD, "No current record."},
    {DAOERR_DUPLICATE_KEY,
     "The changes you requested to the table were not successful because they would create duplicate values "
     "in the index, primary key, or relationship. Change the data in the field or fields that contain "
     "duplicate data, remove the index, or redefine the index to permit duplicate entries and try again."},
    {DAOERR_FILE_NOT_FOUND, "Could not find file '%s'."},
    {DAOERR_DISK_FULL, "Not enough space on disk."},
    {DAOERR_READ_ONLY, "Cannot update. Database or object is read-only."},
    {DAOERR_DISK_IO, "Disk or network error."},
    {DAOERR_BAD_PATH, "'%s' is not a valid path. Make sure that the path name is spelled correctly and that you are connected to the server on which the file resides."},
    {DAOERR_NOT_A_DATABASE,
     "Cannot open database '%s'. It may not be a database that your application recognizes, or the file may be corrupt."},
    {DAOERR_CANNOT_OPEN,
     "The database engine cannot open the file '%s'. It is already opened exclusively by another user, or you "
     "need permission to view its data."},
    {DAOERR_TOO_FEW_PARAMETERS, "Too few parameters. Expected 1."},
    {DAOERR_EXECUTE_SELECT, "Cannot execute a select query."},
    {DAOERR_SYNTAX, "Syntax error in query expression '%s'."},
    {DAOERR_NO_INPUT_TABLE,
     "The database engine cannot find the input table or query '%s'. Make sure it exists and that its name is "
     "spelled correctly."},
    {DAOERR_INVALID_STATEMENT,
     "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'."},
    {DAOERR_TRAILING_CHARACTERS, "Characters found after end of SQL statement."},
    {DAOERR_FIELD_TOO_SMALL,
     "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data."},
    {DAOERR_RECORD_DELETED, "Record is deleted."},
    {DAOERR_DATABASE_EXISTS, "Database already exists."},
    {DAOERR_NOT_SUPPORTED, "Operation is not supported for this type of object."},
    {DAOERR_ITEM_NOT_FOUND, "Item not found in this collection."},
    {DAOERR_INDEX_EXISTS, "Index already exists."},
    {DAOERR_OPENED_EXCLUSIVELY,
     "You attempted to open a database ('%s') that is already opened exclusively by another user. Try again "
     "when the database is available."},
    {DAOERR_OBJECT_INVALID, "Object invalid or no longer set."},
};
}  // namespace

CDaoException::~CDaoException() { delete m_pErrorInfo; }

// Copies the description into the caller's buffer, cut to fit and always terminated. With
// nMaxError 8, "No current record." becomes "No curr" and the closing zero. A null or zero-sized
// buffer gives FALSE, but the help context is set to 0 even then.
BOOL CDaoException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0)
        return FALSE;
    CString text = m_pErrorInfo ? m_pErrorInfo->m_strDescription : CString("Unknown database error");
    std::strncpy(lpszError, text, nMaxError - 1);
    // strncpy writes no terminator when the text fills the space it was given, so the last byte is
    // set here.
    lpszError[nMaxError - 1] = '\0';
    return TRUE;
}

CString DaoErrorText(LONG nErrorCode, const char* detail)
{
    for (const auto& entry : kTexts) {
        if (entry.code != nErrorCode)
            continue;
        CString text;
        // Only a text with an argument goes through Format; the others are copied as they stand. A
        // null detail becomes an empty string, leaving '' in the message.
        if (std::strstr(entry.text, "%s"))
            text.Format(entry.text, detail ? detail : "");
        else
            text = entry.text;
        return text;
    }
    CString text;
    // A number missing from the table still gives a usable text: 3999 becomes "Reserved error
    // (3999); there is no message for this error."
    text.Format("Reserved error (%d); there is no message for this error.", static_cast<int>(nErrorCode));
    return text;
}

void DaoThrowError(LONG nErrorCode, const char* detail) { DaoThrowErrorText(nErrorCode, DaoErrorText(nErrorCode, detail)); }

// The number is stored twice, in the error information and in m_scode, so a handler can read
// either. The information belongs to the exception from here on and goes with it in the
// destructor.
void DaoThrowErrorText(LONG nErrorCode, const CString& description)
{
    auto* e = new CDaoException;
    e->m_pErrorInfo = new CDaoErrorInfo;
    e->m_pErrorInfo->m_lErrorCode = nErrorCode;
    e->m_pErrorInfo->m_strSource = "DAO.Database";
    e->m_pErrorInfo->m_strDescription = description;
    e->m_scode = nErrorCode;
    throw e;
}

// m_pErrorInfo stays null, so GetErrorCount gives 0 and handlers must test the pointer before they
// read a description or number from it.
void AfxThrowDaoException(int nAfxDaoError, LONG scode)
{
    auto* e = new CDaoException;
    e->m_nAfxDaoError = nAfxDaoError;
    e->m_scode = scode;
    throw e;
}
