// What the Action page of a function key and the Touch page offer and build: the
// choices per page and panel type, the fields each choice shows, the checks of the
// values and the key operation (CFunctionKey or a CFN class) built from them, and
// the function key's property object CFKeyProp1 with its record fkey_data.
#pragma once

#include "PropertyContext.h"
#include "screenobjects/FunctionKeys.h"
#include "sheetwork/KSProperties.h"

#include <memory>
#include <vector>

// One entry of the "Action" list: its text and the operation code it builds (-1:
// none). "Drive out" carries 2, 3 or 4 by its fields.
struct SKeyChoice {
    const char* text;
    int code;
};
enum class EKeyPage { Action, Touch };
std::vector<SKeyChoice> KeyChoices(EKeyPage page, EScreenType panelType);

// The texts of a choice's fields as the page holds them.
struct SKeyFields {
    CString name;
    CString value;
    CString value2;
    CString parameters;
};

// "Drive out": no tag 2, a tag without a value 3, a tag with a value 4.
int DriveOutCode(const SKeyFields& fields);

// Which fields a choice shows, with their captions and the name's limit.
struct SKeyFieldRule {
    const char* nameCaption = nullptr;  // null: name, caption and "..." hidden
    int nameLimit = 255;
    bool browse = false;                // "..." shown
    bool newPoint = false;              // "<" shown
    const char* valueCaption = nullptr; // null: value hidden
    bool valueEditable = true;          // Run Script shows the caption only
    const char* value2Caption = nullptr;
    bool parameters = false;
};
SKeyFieldRule KeyFieldRule(int code, EKeyPage page, EScreenType panelType);

// The defaults a choice puts into the fields when it is chosen.
void KeyChoiceDefaults(int code, SKeyFields& fields);

// The fields of a stored operation, and the code its choice shows (3 and 4 show as
// "Drive out"; a code no entry has gives -1, "Unassigned").
int ShowKeyOperation(const COperationObj* operation, const std::vector<SKeyChoice>& choices, SKeyFields& fields);

// The value checks of a choice (the name and script checks come after them): the
// field at fault (1 value, 2 second value) and its message, or 0.
struct SKeyCheck {
    int field = 0;
    CString message;
};
SKeyCheck CheckKeyValues(int code, const SKeyFields& fields);

// The operation of a choice with the key number; null for "Unassigned".
std::unique_ptr<CFunctionKey> BuildKeyOperation(int code, LONG key, const SKeyFields& fields);

// The function key's property object: the caller fills the members, then adds its
// page; `result` receives the operation built on commit (the caller owns it).
class CFKeyProp1 : public CKSProperties {
    DECLARE_DYNAMIC(CFKeyProp1)
public:
    CFKeyProp1();
    ~CFKeyProp1() override;
    CKSPage* CreatePage() override;

    COperationObj* m_pOperation = nullptr;
    CDaoDatabase* m_pDatabase = nullptr;
    CFunctionKey::EKey m_eKey = CFunctionKey::eF1;
    CString m_strPanel;
    COperationObj* m_pResult = nullptr;
    EScreenType m_eScreenType = EScreenType::eNone;
    CStringList* m_pDevices = nullptr;
    ProtocolInfoCreator m_pCreator = nullptr;
    void* m_pContext = nullptr;
};

// One key action as a record: two whole numbers, two texts, three values.
class fkey_data : public CKSObject {
    DECLARE_SERIAL(fkey_data)
public:
    fkey_data();
    ~fkey_data() override;
    fkey_data& operator=(const fkey_data& other);
    void Serialize(CArchive& ar) override;

    LONG m_nType = 0;
    LONG m_nKey = 0;
    CString m_strName;
    CString m_strText;
    DWORD m_dwValue1 = 0;
    DWORD m_dwValue2 = 0;
    DWORD m_dwValue3 = 0;
};
