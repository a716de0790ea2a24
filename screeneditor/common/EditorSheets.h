// How the screen editors run property objects: a modal wizard sheet (copy the
// values back only after Finish) and one modeless sheet per view whose callback
// hands the values back after each OK or Apply. One runner is installed per
// process: the Qt sheets in a program, a scripted runner in tests.
#pragma once

#include "afx/afx.h"
#include "sheetwork/KSProperties.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;

using CEditorPropertyArray = CTypedPtrArray<CObArray, CKSProperties*>;

enum class ESheetResult { Finish, Cancel };

// The callback of a modeless sheet: (context, applied, closed).
using SheetCallback = void (*)(void* context, bool applied, bool closed);

// The one modeless sheet of an editor view.
class CEditorModelessSheet {
public:
    virtual ~CEditorModelessSheet() = default;
    // Opens (or reopens over new objects) the sheet; false when it could not be shown.
    virtual bool Open(const CString& caption, CEditorPropertyArray* objects, SheetCallback callback, void* context,
                      UINT startPage, CWnd* parent) = 0;
    // This sheet is open.
    virtual bool IsOpen() const = 0;
};

class CEditorSheetRunner {
public:
    virtual ~CEditorSheetRunner() = default;
    // A modal wizard over one page per object.
    virtual ESheetResult RunWizard(const CString& caption, CEditorPropertyArray& objects, CWnd* parent) = 0;
    // A new modeless sheet, closed when it is destroyed.
    virtual std::unique_ptr<CEditorModelessSheet> CreateModeless() = 0;
    // Some modeless sheet of the process is open.
    virtual bool IsAnyModelessOpen() const = 0;
};

// The installed runner (the scripted default of a program that installed none
// answers Cancel to every wizard and opens no modeless sheet).
CEditorSheetRunner& EditorSheets();
// Installs a runner; returns the previous one. The caller keeps ownership of both.
CEditorSheetRunner* SetEditorSheets(CEditorSheetRunner* runner);

// A runner that plays a script: each wizard takes the next step, whose setter
// writes the values a person would have entered; with no step left it answers
// Cancel. Every caption is recorded. Modeless sheets stay open until the test
// applies or closes them.
class CScriptedSheetRunner : public CEditorSheetRunner {
public:
    using Setter = std::function<void(CEditorPropertyArray& objects)>;
    struct SStep {
        ESheetResult result = ESheetResult::Cancel;
        Setter set;
    };

    void Expect(ESheetResult result, Setter set = {}) { m_Steps.push_back({result, std::move(set)}); }
    ESheetResult RunWizard(const CString& caption, CEditorPropertyArray& objects, CWnd* parent) override;
    std::unique_ptr<CEditorModelessSheet> CreateModeless() override;
    bool IsAnyModelessOpen() const override;

    // The open modeless sheet: the setter writes into its objects, then its
    // callback hears an apply; Close makes it hear the close.
    bool ApplyModeless(const Setter& set = {});
    bool CloseModeless();

    const std::vector<std::string>& Captions() const { return m_Captions; }
    size_t StepsLeft() const { return m_Steps.size(); }
    // The start page of every modeless opening, in order.
    const std::vector<UINT>& StartPages() const { return m_StartPages; }
    // The objects of the open modeless sheet; null when none is open.
    CEditorPropertyArray* ModelessObjects() const;

private:
    friend class CScriptedModelessSheet;
    std::deque<SStep> m_Steps;
    std::vector<std::string> m_Captions;
    std::vector<UINT> m_StartPages;
    class CScriptedModelessSheet* m_pOpen = nullptr;
};
