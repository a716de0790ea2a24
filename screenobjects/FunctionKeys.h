// Key operations: what a function key or a touch area does. CFunctionKey is the
// operation of the codes that need no data (drive out without a point, disabled,
// close software, shut down, transfer mode) and the base of the CFN family: go to
// a screen, process a recipe, run a script, drive a point, launch or switch to an
// application.
#pragma once

#include "OperationObj.h"

class CFunctionKey : public COperationObj {
    DECLARE_SERIAL(CFunctionKey)
public:
    // The 0-based number of the key; captions show it as F1, F2, ...
    enum EKey : LONG { eF1 = 0, eF2, eF3, eF4, eF5, eF6, eF7, eF8, eF9, eF10, eF11, eF12, eF13, eF14, eF15, eF16 };

    explicit CFunctionKey(EOpCode code = eDisabled, EKey key = eF1);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    EKey m_eKey;

protected:
    // The name the operation refers to (screen, recipe, script, point tag or
    // application); null for the operations without one.
    virtual CString* GetRefString() { return nullptr; }

    int KeyNumber() const { return static_cast<int>(m_eKey) + 1; }
    // The caption `captionId` formatted with the referenced name and the key.
    CString KeyCaption(UINT captionId) const;
    // Packs the reference to GetRefString() of record kind `type`; `keysLeft`
    // receives the keys as the callback left them.
    void PackKeyRef(SRecID::EType type, UINT captionId, CKSRecord* owner, CFile& file, PackCallback callback,
                    void* context, CStringList* keysLeft = nullptr);
    // Reads the reference into GetRefString(); false when the callback names none.
    bool UnPackKeyRef(UINT captionId, CKSRecord* owner, CFile& file, PackCallback callback, void* context);
};

// The key number a touch action carries (a graphic object's Touch page, a text
// screen's touch region): no function key of the panel has it.
inline constexpr CFunctionKey::EKey kTouchKey = static_cast<CFunctionKey::EKey>(999);

// The operations whose data is one reference to a record (screen, recipe, point):
// the key, then the reference, announced with the operation's caption.
class CFNReferenceOperation : public CFunctionKey {
public:
    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

protected:
    struct SReference {
        SRecID::EType type;
        UINT captionId;
        const char* dumpFormat;
    };

    CFNReferenceOperation(EOpCode code, EKey key) : CFunctionKey(code, key) {}
    virtual const SReference& Reference() const = 0;
};

class CFNGotoScreen : public CFNReferenceOperation {
    DECLARE_SERIAL(CFNGotoScreen)
public:
    explicit CFNGotoScreen(EKey key = eF1, const char* screen = nullptr);

    CString m_strScreen;

protected:
    CString* GetRefString() override { return &m_strScreen; }
    const SReference& Reference() const override;
};

// Processes a recipe; a key without a recipe packs the reference number 0 and
// asks the callback nothing.
class CFNRecipeActivate : public CFNReferenceOperation {
    DECLARE_SERIAL(CFNRecipeActivate)
public:
    explicit CFNRecipeActivate(EKey key = eF1, const char* recipe = nullptr);

    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;

    CString m_strRecipe;

protected:
    CString* GetRefString() override { return &m_strRecipe; }
    const SReference& Reference() const override;
};

// Runs a script with a parameter-values text (code 14).
class CFNRunScript : public CFunctionKey {
    DECLARE_SERIAL(CFNRunScript)
public:
    explicit CFNRunScript(EKey key = eF1, const char* script = nullptr, const char* parameters = nullptr);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    CString m_strScript;
    CString m_strParameters;

protected:
    CString* GetRefString() override { return &m_strScript; }
};

// Drives out to a named point the value the operator enters at the panel (code 3),
// and the base of the toggle and value operations.
class CFNDriveKnownPoint : public CFNReferenceOperation {
    DECLARE_SERIAL(CFNDriveKnownPoint)
public:
    explicit CFNDriveKnownPoint(EOpCode code = eDriveKnownPoint, EKey key = eF1, const char* pointTag = nullptr);

    CString m_strPointTag;

protected:
    CString* GetRefString() override { return &m_strPointTag; }
    const SReference& Reference() const override;
};

// Toggles a point between two values (code 7).
class CFNDriveToggle : public CFNDriveKnownPoint {
    DECLARE_SERIAL(CFNDriveToggle)
public:
    explicit CFNDriveToggle(EOpCode code = eToggle, EKey key = eF1, const char* pointTag = nullptr,
                            float toggle0 = 0.0f, float toggle1 = 0.0f);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    float m_fToggle0;
    float m_fToggle1;
};

// Drives a fixed value (4), increments (5) or decrements (6) by an amount, or
// drives out continuously with a value and a reset value (15).
class CFNDriveValue : public CFNDriveKnownPoint {
    DECLARE_SERIAL(CFNDriveValue)
public:
    explicit CFNDriveValue(EOpCode code = eDriveValue, EKey key = eF1, const char* pointTag = nullptr,
                           float value = 0.0f, float resetValue = 0.0f);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    float m_fValue;
    float m_fResetValue;

private:
    // The reset value travels only with a continuous drive-out on a screen of the
    // panel types that know it.
    bool PacksResetValue(const CKSRecord* owner) const;
    bool ReadsResetValue(const CKSRecord* owner) const;
};

// The two application operations share their data: the application's name.
class CFNApplicationOperation : public CFunctionKey {
public:
    CFNApplicationOperation(EOpCode code, EKey key, const char* application);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    CString m_strApplication;

protected:
    CString* GetRefString() override { return &m_strApplication; }
};

// Launches an application (code 48): its path.
class CFNApplicationLoad : public CFNApplicationOperation {
    DECLARE_SERIAL(CFNApplicationLoad)
public:
    explicit CFNApplicationLoad(EKey key = eF1, const char* application = nullptr)
        : CFNApplicationOperation(eApplicationLoad, key, application)
    {
    }
};

// Switches to a running application (code 49): its name.
class CFNApplicationActivate : public CFNApplicationOperation {
    DECLARE_SERIAL(CFNApplicationActivate)
public:
    explicit CFNApplicationActivate(EKey key = eF1, const char* application = nullptr)
        : CFNApplicationOperation(eApplicationActivate, key, application)
    {
    }
};
